/*
 * Keeps a feed's item categories in a sorted, editable table and handles adding, committing and
 * removing them. Categories sit in a source model in the feed's order, and a proxy model sorts
 * them for the table, so table rows must be mapped back to the source before a category is looked
 * up. awakeFromNib has to run before selection or editing can work; until then the selection reads
 * as empty. commitEditing guards adding and closing, while removal runs through a confirming
 * sheet. The sort order is read from the user defaults at the start and written back by
 * windowWillClose.
 */
#include "VLItemCategoriesArrayController.h"

#include "VLCategoryTableModel.h"
#include "VLItemCategoriesController.h"

#include "controls/VLTableView.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSortFilterProxyModel>

const QString VLItemCategoriesArrayController::SortDescriptorsKey =
    QStringLiteral("VLItemCategoriesSortDescriptors");

VLItemCategoriesArrayController::VLItemCategoriesArrayController(const std::shared_ptr<VLFeed> &feed,
                                                                 QObject *parent)
    : QObject(parent), m_feed(feed),
      m_model(new VLCategoryTableModel(feed, VLFeed::ChannelList::ItemCategories,
                                       {QStringLiteral("name"), QStringLiteral("domain")}, this)),
      m_arranged(new QSortFilterProxyModel(this))
{
    m_arranged->setSourceModel(m_model);
    m_arranged->setSortCaseSensitivity(Qt::CaseInsensitive);
    // Rows move by themselves when a category is added or its sorted text changes, so a row number
    // of the table should not be kept across an edit.
    m_arranged->setDynamicSortFilter(true);
}

void VLItemCategoriesArrayController::awakeFromNib(QWidget *window, VLTableView *table, QWidget *nameField)
{
    m_window = window;
    m_table = table;
    m_nameField = nameField;
    table->setModel(m_arranged);
    table->setDelegate(this);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->horizontalHeader()->setSectionsClickable(true);
    // The header reports the user's clicks, and the proxy does the sorting.
    connect(table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, m_arranged,
            [this](int column, Qt::SortOrder order) { m_arranged->sort(column, order); });
    setSortDescriptor(
        sortDescriptorFromJSON(VLUserDefaults::standardUserDefaults().stringForKey(SortDescriptorsKey)));
    // The first row is picked after the stored order is applied, so it is the top one as
    // displayed.
    if (m_arranged->rowCount() > 0)
        table->selectRow(0);
}

// Answers the current row's category if that row is selected, else the topmost selected one, else
// null.
std::shared_ptr<VLCategory> VLItemCategoriesArrayController::selectedObject() const
{
    if (!m_table)
        return {};
    const QModelIndex current = m_table->currentIndex();
    // The current row can be unselected, for example after a Ctrl-click has taken it out of the
    // selection, so being current is not enough.
    if (current.isValid() && m_table->selectionModel()->isRowSelected(current.row(), {}))
        return m_model->categoryAtRow(m_arranged->mapToSource(current).row());
    const QList<std::shared_ptr<VLCategory>> selected = selectedObjects();
    return selected.value(0);
}

QList<std::shared_ptr<VLCategory>> VLItemCategoriesArrayController::selectedObjects() const
{
    QList<std::shared_ptr<VLCategory>> selected;
    if (!m_table)
        return selected;
    QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // The selection model does not promise rows in table order, so they are sorted from top to
    // bottom; selectedObject relies on this for its fallback.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &row : rows)
        selected.append(m_model->categoryAtRow(m_arranged->mapToSource(row).row()));
    return selected;
}

void VLItemCategoriesArrayController::selectCategory(const std::shared_ptr<VLCategory> &category)
{
    // The position in the feed's list serves as the source model's row and is then mapped to the
    // table's. It is -1 for a category the feed does not hold, and the selection then stays as it
    // is.
    const qsizetype row = m_feed->itemCategories().indexOf(category);
    if (!m_table || row < 0)
        return;
    m_table->selectionModel()->setCurrentIndex(m_arranged->mapFromSource(m_model->index(int(row), 0)),
                                               QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
}

void VLItemCategoriesArrayController::add()
{
    // The current row is settled first. An empty one is removed, so pressing Add repeatedly does
    // not pile up blank rows, and one with a domain but no name stops the adding.
    if (!commitEditing())
        return;
    const int row = m_model->addCategory();
    // The new row is selected through its category, as sorting may place it anywhere in the table.
    selectCategory(m_model->categoryAtRow(row));
    if (m_nameField)
        m_nameField->setFocus(Qt::OtherFocusReason);
}

bool VLItemCategoriesArrayController::commitEditing()
{
    // The pending edit is taken before the checks, so that they judge what was just typed and not
    // the old values.
    if (m_pendingEditCommitter && !m_pendingEditCommitter())
        return false;
    const std::shared_ptr<VLCategory> category = selectedObject();
    if (!category)
        return true;
    if (category->isEmpty()) {
        m_model->removeCategory(category);
        return true;
    }
    // A category that is not empty but has no name, such as one with just a domain, is kept and
    // reported. The false answer stops add and keeps the window open.
    if (category->name().isEmpty()) {
        VLAlert(tr("Category has no name."), tr("Enter a name for the category and try again."), {tr("OK")})
            .beginSheetModalForWindow(m_window, [](const VLAlert::Response &) {});
        return false;
    }
    return true;
}

void VLItemCategoriesArrayController::remove()
{
    // The answer is not used, so a category without a name does not block its own removal. The
    // selection is read afterwards because an empty category may just have gone.
    commitEditing();
    const QList<std::shared_ptr<VLCategory>> categories = selectedObjects();
    if (categories.isEmpty())
        return;
    const bool one = categories.size() == 1;
    const VLAlert alert(
        one ? tr("Are you sure you want to remove this category?")
            : tr("Are you sure you want to remove these categories?"),
        one ? tr("Any items that use this category will have it removed. This cannot be undone.")
            : tr("Any items that use these categories will have them removed. This cannot be undone."),
        {tr("Remove"), tr("Cancel")});
    // The answer to the sheet arrives through a callback, by which time this controller may be
    // destroyed. The guard turns null in that case, while the captured list keeps the categories
    // alive.
    QPointer<VLItemCategoriesArrayController> guard(this);
    alert.beginSheetModalForWindow(m_window, [guard, categories](const VLAlert::Response &response) {
        // Button 0 is Remove, the first title in the list given to the alert.
        if (guard && response.button == 0)
            guard->removeCategories(categories);
    });
}

void VLItemCategoriesArrayController::removeCategories(const QList<std::shared_ptr<VLCategory>> &categories)
{
    // Items and list change first and the feed is written once, so that a failed save (which the feed
    // reports itself) leaves no item holding a category the list no longer has.
    for (const std::shared_ptr<VLCategory> &category : categories) {
        for (const std::shared_ptr<VLFeedItem> &item : m_feed->itemsWithCategory(category))
            item->removeCategory(category);
    }
    m_feed->removeItemCategories(categories);
    m_feed->save();
    // Listeners are told once items and list are up to date. They get a bare pointer, which stays
    // valid during the call because the list holds the categories.
    for (const std::shared_ptr<VLCategory> &category : categories)
        VLNotificationCenter::defaultCenter().postNotification(VLItemCategoryRemovedNotification,
                                                               category.get());
    // Earlier undo steps could bring back or edit a removed category, so the whole stack is
    // emptied, including steps that have nothing to do with categories.
    VLLibraryManager::undoManager()->removeAllActions();
}

bool VLItemCategoriesArrayController::tableViewDeleteSelection(VLTableView *)
{
    remove();
    return true;
}

void VLItemCategoriesArrayController::windowWillClose()
{
    VLUserDefaults::standardUserDefaults().setObject(JSONFromSortDescriptor(sortDescriptor()),
                                                     SortDescriptorsKey);
}

VLItemCategoriesArrayController::SortDescriptor VLItemCategoriesArrayController::sortDescriptor() const
{
    // The proxy reports column -1 while it is unsorted; this becomes an empty key, which is stored
    // as an empty array.
    const int column = m_arranged->sortColumn();
    if (column < 0)
        return {};
    return {m_model->headerData(column, Qt::Horizontal, VLCategoryTableModel::KeyRole).toString(),
            m_arranged->sortOrder() == Qt::AscendingOrder};
}

void VLItemCategoriesArrayController::setSortDescriptor(const SortDescriptor &descriptor)
{
    // Column -1 stands for no sorting: the proxy then returns to the source order, which is the
    // feed's own.
    const int column = descriptor.key.isEmpty() ? -1 : m_model->columnForKey(descriptor.key);
    const Qt::SortOrder order = descriptor.ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (m_table)
        m_table->horizontalHeader()->setSortIndicator(column, order);
    // Sorting is also done directly, since the header sends no signal when its indicator already
    // has this column and order, or when there is no table yet.
    m_arranged->sort(column, order);
}

VLItemCategoriesArrayController::SortDescriptor
VLItemCategoriesArrayController::sortDescriptorFromJSON(const QString &text)
{
    // Text that is not JSON parses to a null document, whose array is empty; the key then reads as
    // an empty string and the default descriptor is returned.
    const QJsonArray descriptors = QJsonDocument::fromJson(text.toUtf8()).array();
    const QJsonObject first = descriptors.isEmpty() ? QJsonObject() : descriptors.at(0).toObject();
    const QString key = first.value(QStringLiteral("key")).toString();
    if (key != u"name" && key != u"domain")
        return {};
    // A missing or non-boolean "ascending" counts as true.
    return {key, first.value(QStringLiteral("ascending")).toBool(true)};
}

// For the key "name" in ascending order the text is
// [{"ascending":true,"caseInsensitive":true,"key":"name"}]; for an empty key it is []. Reading
// ignores "caseInsensitive", as the proxy is set to ignore case anyway.
QString VLItemCategoriesArrayController::JSONFromSortDescriptor(const SortDescriptor &descriptor)
{
    QJsonArray array;
    if (!descriptor.key.isEmpty())
        array.append(QJsonObject{{QStringLiteral("key"), descriptor.key},
                                 {QStringLiteral("ascending"), descriptor.ascending},
                                 {QStringLiteral("caseInsensitive"), true}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}
