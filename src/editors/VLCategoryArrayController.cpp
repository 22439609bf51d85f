#include "VLCategoryArrayController.h"

#include "VLCategoryErrorCell.h"
#include "VLCategoryTableModel.h"

#include "controls/VLErrorMessagePopupPanel.h"
#include "controls/VLTableView.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLLibraryManager.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"

#include <QHeaderView>
#include <QTimer>

VLCategoryArrayController::VLCategoryArrayController(const std::shared_ptr<VLFeed> &feed,
                                                     VLTableView *categoriesTable, QObject *parent)
    : QObject(parent), m_feed(feed),
      m_model(new VLCategoryTableModel(feed, VLFeed::ChannelList::Categories,
                                       {QStringLiteral("name"), QStringLiteral("error")}, this)),
      m_table(categoriesTable)
{
    m_table->setModel(m_model);
    m_table->setDelegate(this);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    const int errorColumn = m_model->columnForKey(QStringLiteral("error"));
    m_table->setItemDelegateForColumn(
        errorColumn,
        new VLCategoryErrorCell([this](int row) { return !errorsForRow(row).isEmpty(); }, m_table));
    m_table->horizontalHeader()->setSectionResizeMode(errorColumn, QHeaderView::Fixed);
    m_table->horizontalHeader()->resizeSection(errorColumn, 22);
    m_table->horizontalHeader()->setSectionResizeMode(m_model->columnForKey(QStringLiteral("name")),
                                                      QHeaderView::Stretch);
    connect(m_table, &QAbstractItemView::clicked, this, &VLCategoryArrayController::tableClicked);
    m_validationObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLFeedDidCheckValidationNotification, m_feed.get(), [this](const VLNotification &) {
            if (m_table)
                m_table->viewport()->update();
        });
}

VLCategoryArrayController::~VLCategoryArrayController()
{
    VLNotificationCenter::defaultCenter().removeObserver(m_validationObserver);
}

std::shared_ptr<VLCategory> VLCategoryArrayController::selectedObject() const
{
    const QModelIndexList rows = m_table ? m_table->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? nullptr : m_model->categoryAtRow(rows.first().row());
}

void VLCategoryArrayController::add()
{
    const int row = m_model->addCategory();
    // Named with the change itself: once its undo group has closed, a name would no longer reach it.
    VLLibraryManager::undoManager()->setActionName(tr("Add Category"));
    m_table->selectRow(row);
    QTimer::singleShot(EditInsertedRowDelay, this, &VLCategoryArrayController::editInsertedRow);
}

void VLCategoryArrayController::editInsertedRow()
{
    editSelectedName();
}

void VLCategoryArrayController::editSelectedName()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    // The view selects the whole text of a line editor it opens.
    m_table->edit(m_model->index(rows.first().row(), m_model->columnForKey(QStringLiteral("name"))));
}

void VLCategoryArrayController::remove()
{
    QList<std::shared_ptr<VLCategory>> selected;
    for (const QModelIndex &row : m_table->selectionModel()->selectedRows())
        selected.append(m_model->categoryAtRow(row.row()));
    for (const std::shared_ptr<VLCategory> &category : selected)
        m_model->removeCategory(category);
    VLLibraryManager::undoManager()->setActionName(tr("Remove Category"));
}

bool VLCategoryArrayController::commitEditing()
{
    m_table->commitEditingCell();
    if (const std::shared_ptr<VLCategory> category = selectedObject(); category && category->name().isEmpty())
        m_model->removeCategory(category);
    return true;
}

bool VLCategoryArrayController::tableViewEnterKeyPressed(VLTableView *)
{
    editSelectedName();
    return true;
}

bool VLCategoryArrayController::tableViewDeleteSelection(VLTableView *)
{
    remove();
    return true;
}

VLValidationErrors VLCategoryArrayController::errorsForRow(int row) const
{
    const std::shared_ptr<VLCategory> category = m_model->categoryAtRow(row);
    if (!category || category->isEmpty())
        return {};
    using namespace VLValidation;
    return errorsForKey(errorsForKey(m_feed->channelErrors(), QStringLiteral("categories")),
                        category->identifier());
}

void VLCategoryArrayController::tableClicked(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != m_model->columnForKey(QStringLiteral("error")))
        return;
    const VLValidationErrors errors = errorsForRow(index.row());
    if (errors.isEmpty())
        return;
    VLErrorMessagePopupPanel::sharedPanel().showPanelToPopupFromTableView(
        m_table, index.row(), index.column(), errors.first().value<VLError>());
}
