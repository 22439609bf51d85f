/*
 * Connects a table over one of a feed's channel lists to its model, error cells and keyboard and
 * mouse actions. Subclasses supply the removal and the errors of a row; the painted cell and the
 * click handler both ask errorsForRow, so they agree on which rows have errors. The table is held
 * weakly, and the destructor takes out everything that points back here.
 */
#include "VLChannelListArrayController.h"

#include "VLChannelListTableModel.h"
#include "VLRowErrorCell.h"

#include "controls/VLErrorMessagePopupPanel.h"
#include "controls/VLTableView.h"
#include "model/VLFeed.h"
#include "platform/VLNotificationCenter.h"

#include <QHeaderView>
#include <QTimer>

VLChannelListArrayController::VLChannelListArrayController(const std::shared_ptr<VLFeed> &feed,
                                                           VLTableView *table, VLChannelListTableModel *model,
                                                           int editedColumn, int errorColumn, QObject *parent)
    : QObject(parent), m_feed(feed), m_table(table), m_editedColumn(editedColumn), m_errorColumn(errorColumn)
{
    // The model goes in first: the header has no sections to size until the table has columns.
    m_table->setModel(model);
    m_table->setDelegate(this);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The view does not own a column's delegate, so the table is made its parent. The callback
    // runs only when a cell asks, after the subclass that implements errorsForRow has been
    // constructed.
    m_table->setItemDelegateForColumn(
        errorColumn, new VLRowErrorCell([this](int row) { return !errorsForRow(row).isEmpty(); }, m_table));
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(errorColumn, QHeaderView::Fixed);
    header->resizeSection(errorColumn, 22);
    header->setSectionResizeMode(editedColumn, QHeaderView::Stretch);
    connect(m_table, &QAbstractItemView::clicked, this, &VLChannelListArrayController::tableClicked);
    m_validationObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLFeedDidCheckValidationNotification, m_feed.get(), [this](const VLNotification &) {
            // A repaint is enough, since the error cells ask for their row's errors as they paint.
            if (m_table)
                m_table->viewport()->update();
        });
}

VLChannelListArrayController::~VLChannelListArrayController()
{
    VLNotificationCenter::defaultCenter().removeObserver(m_validationObserver);
    // The table may have been destroyed first, taking the cells with it.
    if (!m_table)
        return;
    // The cells may ask this controller about their rows: they go with it, and so does the model.
    for (int column = 0; column < m_table->model()->columnCount(); ++column) {
        if (QAbstractItemDelegate *cell = m_table->itemDelegateForColumn(column)) {
            m_table->setItemDelegateForColumn(column, nullptr);
            delete cell;
        }
    }
    // The table's delegate is cleared only if it is still this controller, not one set since.
    if (m_table->delegate() == this)
        m_table->setDelegate(nullptr);
    m_table->setModel(nullptr);
}

QList<int> VLChannelListArrayController::selectedRows() const
{
    QList<int> rows;
    if (m_table) {
        // Qt lists only rows selected in full here, which the SelectRows behaviour set in the
        // constructor ensures.
        for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
            rows.append(index.row());
    }
    return rows;
}

int VLChannelListArrayController::selectedRow() const
{
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void VLChannelListArrayController::didAddRow(int row)
{
    m_table->selectRow(row);
    // The timer is tied to this object and lapses if the controller goes first. When it fires, it
    // edits the row selected at that moment, which need not be the one added.
    QTimer::singleShot(EditInsertedRowDelay, this, &VLChannelListArrayController::editSelectedRow);
}

void VLChannelListArrayController::editSelectedRow()
{
    // The view selects the whole text of a line editor it opens.
    if (const int row = selectedRow(); row >= 0)
        m_table->edit(m_table->model()->index(row, m_editedColumn));
}

bool VLChannelListArrayController::tableViewEnterKeyPressed(VLTableView *)
{
    editSelectedRow();
    return true;
}

bool VLChannelListArrayController::tableViewDeleteSelection(VLTableView *)
{
    remove();
    return true;
}

void VLChannelListArrayController::tableClicked(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != m_errorColumn)
        return;
    // The errors are read at the time of the click, and first() needs a list that is not empty.
    const VLValidationErrors errors = errorsForRow(index.row());
    if (errors.isEmpty())
        return;
    VLErrorMessagePopupPanel::sharedPanel().showPanelToPopupFromTableView(
        m_table, index.row(), index.column(), errors.first().value<VLError>());
}
