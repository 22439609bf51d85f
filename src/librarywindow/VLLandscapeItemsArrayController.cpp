/*
 * Runs an item list shown as a table with several columns, and connects its header to the sort
 * order and the user defaults. The constructor gives the model its columns and loads the sort
 * order; setUpTable() then prepares the header, restores the column layout and builds the menu of
 * hideable columns. A header click goes to sortByColumn(), which changes the descriptors,
 * rearranges the rows and updates the arrow. A menu click goes to toggleColumnVisibility(), which
 * keeps the stored flag, the header section and the check mark in step.
 */
#include "VLLandscapeItemsArrayController.h"

#include "VLItemsListModel.h"
#include "VLItemsTableView.h"
#include "VLLandscapeItemStatusCellDelegate.h"
#include "VLLandscapeSecondaryCellDelegate.h"

#include "platform/VLUserDefaults.h"

#include <QHeaderView>
#include <QMenu>

#include <algorithm>

namespace {

const QString LandscapeItemsTableAutosaveName = QStringLiteral("LandscapeItemsTable");
constexpr int LandscapeStatusColumnWidth = 28;
constexpr int LandscapeTitleColumnWidth = 320;

} // namespace

VLLandscapeItemsArrayController::VLLandscapeItemsArrayController(QObject *parent)
    : VLItemsArrayController(parent)
{
    // setUpTable() walks these columns, so they must be in the model before it runs.
    model()->setColumns(tableColumns());
    setSortDescriptors(storedSortDescriptors());
    setWritesSortDescriptors(true);
}

QList<VLItemsArrayController::SortDescriptor> VLLandscapeItemsArrayController::defaultSortDescriptors()
{
    // The two flags are ascending and ignoring case. Later entries settle ties: two items numbered
    // 3 go by title, then by date if the titles match too.
    return {{QStringLiteral("itemNumber"), true, false},
            {QStringLiteral("title"), true, true},
            {QStringLiteral("pubDate"), true, false}};
}

QList<VLItemsArrayController::SortDescriptor> VLLandscapeItemsArrayController::storedSortDescriptors()
{
    QList<SortDescriptor> stored = VLItemsArrangement::sortDescriptorsFromJSON(
        VLUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("ItemTableSortDescriptors")));
    // One usable key is enough to keep the stored order: an unknown key followed by "pubDate"
    // leaves "pubDate" alone, with no defaults added.
    stored.removeIf(
        [](const SortDescriptor &descriptor) { return !VLItemsArrangement::isSortableKey(descriptor.key); });
    return !stored.isEmpty() ? stored : defaultSortDescriptors();
}

QList<VLItemsListModel::Column> VLLandscapeItemsArrayController::tableColumns()
{
    // setUpTable() sizes sections 0 and 1 by number, so the status and the title must stay first
    // and second.
    return {
        {VLItemsListModel::ItemStatusColumnIdentifier, tr("Status"), QStringLiteral("StatusColumnHeader")},
        {VLItemsListModel::TitleColumnIdentifier, tr("Title"), {}},
        {VLItemsTableView::DatePublishedColumnIdentifier, tr("Date Published"), {}},
        {VLItemsListModel::AuthorColumnIdentifier, tr("Author"), {}}};
}

bool VLLandscapeItemsArrayController::isHideableColumn(const QString &identifier)
{
    return identifier != VLItemsListModel::ItemStatusColumnIdentifier &&
           identifier != VLItemsListModel::TitleColumnIdentifier;
}

QString VLLandscapeItemsArrayController::showColumnKey(const QString &identifier)
{
    // "DatePublished" gives "ShowDatePublishedColumn". Identifiers are thus part of the stored
    // keys, and renaming one loses the user's choice for that column.
    return QStringLiteral("Show%1Column").arg(identifier);
}

QString VLLandscapeItemsArrayController::sortKeyForColumn(const QString &identifier)
{
    if (identifier == VLItemsListModel::TitleColumnIdentifier)
        return QStringLiteral("title");
    if (identifier == VLItemsTableView::DatePublishedColumnIdentifier)
        return QStringLiteral("pubDate");
    return {};
}

void VLLandscapeItemsArrayController::setUpTable(VLItemsTableView *table)
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    QHeaderView *header = table->horizontalHeader();
    // The view controller hides the header when it creates the table, so this list has to bring it
    // back.
    header->show();
    header->setSectionsMovable(true);
    // Only clickable sections emit sectionClicked, which drives the sorting.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // The status and the title (the first two columns) get their widths before the stored layout, if any,
    // sets its own.
    header->resizeSection(0, LandscapeStatusColumnWidth);
    header->resizeSection(1, LandscapeTitleColumnWidth);
    // The order and widths first, so that the stored visibility below has the last word.
    table->setAutosaveName(LandscapeItemsTableAutosaveName);

    m_columnsMenu = new QMenu(tr("Columns"), table);
    const QList<VLItemsListModel::Column> &columns = model()->columns();
    for (int column = 0; column < columns.size(); ++column) {
        const QString &identifier = columns.at(column).identifier;
        // Each column paints with the cell named after it; the title takes the table's own.
        QAbstractItemDelegate *delegate = nullptr;
        if (identifier == VLItemsListModel::ItemStatusColumnIdentifier)
            delegate = new VLLandscapeItemStatusCellDelegate(table);
        else if (identifier != VLItemsListModel::TitleColumnIdentifier)
            delegate = new VLLandscapeSecondaryCellDelegate(table);
        // A view does not take ownership of its delegates; these are freed with the table because
        // it is their parent.
        if (delegate) {
            delegate->setObjectName(identifier + QStringLiteral("CellView"));
            table->setItemDelegateForColumn(column, delegate);
        }
        // The menu has no entry for such a column, so it is shown whatever the restored layout
        // says; otherwise the user could not get it back.
        if (!isHideableColumn(identifier)) {
            header->setSectionHidden(column, false);
            continue;
        }
        const QString key = showColumnKey(identifier);
        // A column without a stored choice starts out shown. Writing that down gives
        // toggleColumnVisibility() a real value to flip.
        if (!defaults.objectForKey(key).isValid())
            defaults.setObject(true, key);
        const bool shown = defaults.boolForKey(key);
        header->setSectionHidden(column, !shown);
        QAction *action = m_columnsMenu->addAction(columns.at(column).title);
        action->setCheckable(true);
        action->setChecked(shown);
        action->setData(identifier);
        // Unlike toggled, triggered is not emitted by setChecked(), so toggleColumnVisibility()
        // can set the check mark without being called again.
        connect(action, &QAction::triggered, this,
                [this, identifier] { toggleColumnVisibility(identifier); });
    }
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // With the menu as context object, the connection ends when the menu is destroyed, and the
    // captured pointer is not used after that.
    connect(header, &QWidget::customContextMenuRequested, m_columnsMenu,
            [header, menu = m_columnsMenu](const QPoint &position) {
                menu->popup(header->mapToGlobal(position));
            });
    connect(header, &QHeaderView::sectionClicked, this, &VLLandscapeItemsArrayController::sortByColumn);
    // Works on itemsTable(), not on the table passed in, so the controller must have been given
    // its table before for the arrow to appear here.
    updateSortIndicator();
}

void VLLandscapeItemsArrayController::toggleColumnVisibility(const QString &identifier)
{
    // The distance from the start is the column's index in the model; an unknown identifier gives
    // the column count, which the check below rejects.
    const qsizetype column = std::find_if(model()->columns().cbegin(), model()->columns().cend(),
                                          [&identifier](const VLItemsListModel::Column &candidate) {
                                              return candidate.identifier == identifier;
                                          }) -
                             model()->columns().cbegin();
    if (column >= model()->columns().size() || !isHideableColumn(identifier))
        return;
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    const QString key = showColumnKey(identifier);
    const bool shown = !defaults.boolForKey(key);
    defaults.setObject(shown, key);
    // Without a table the choice is still stored, and setUpTable() applies it later.
    if (VLItemsTableView *table = itemsTable())
        table->horizontalHeader()->setSectionHidden(int(column), !shown);
    if (m_columnsMenu) {
        // A menu click has already flipped the check mark, a direct call has not; setting it from
        // the stored flag suits both.
        for (QAction *action : m_columnsMenu->actions()) {
            if (action->data().toString() == identifier)
                action->setChecked(shown);
        }
    }
}

void VLLandscapeItemsArrayController::sortByColumn(int column)
{
    const QString key = sortKeyForColumn(model()->columnIdentifier(column));
    if (key.isEmpty()) {
        // Qt moves the arrow to the clicked section by itself, so a click on a column without a
        // sort key must put it back.
        updateSortIndicator();
        return;
    }
    QList<SortDescriptor> descriptors = sortDescriptors();
    const auto existing =
        std::find_if(descriptors.cbegin(), descriptors.cend(),
                     [&key](const SortDescriptor &descriptor) { return descriptor.key == key; });
    SortDescriptor first =
        existing != descriptors.cend() ? *existing : SortDescriptor{key, true, key == u"title"};
    // From item number, title, date, a click on the title gives title, item number, date, all
    // ascending. A second click makes the title descending. A click on the date then puts it
    // first, ascending, with the title still descending behind it.
    first.ascending = existing == descriptors.cbegin() ? !first.ascending : true;
    // Removing the old entry keeps each key in the list once. It also invalidates the iterator
    // above, which must not be used from here on.
    descriptors.removeIf([&key](const SortDescriptor &descriptor) { return descriptor.key == key; });
    descriptors.prepend(first);
    setSortDescriptors(descriptors);
    rearrangeObjects();
    updateSortIndicator();
}

void VLLandscapeItemsArrayController::updateSortIndicator() const
{
    VLItemsTableView *table = itemsTable();
    if (!table)
        return;
    QHeaderView *header = table->horizontalHeader();
    const QList<SortDescriptor> &descriptors = sortDescriptors();
    // Holds a model column, which the header takes as a logical index, so the arrow stays with its
    // column after the user moves it.
    int section = -1;
    for (int column = 0; column < model()->columns().size() && !descriptors.isEmpty(); ++column) {
        if (sortKeyForColumn(model()->columnIdentifier(column)) == descriptors.first().key)
            section = column;
    }
    // No column shows the item number: no indicator then.
    header->setSortIndicator(section, !descriptors.isEmpty() && !descriptors.first().ascending
                                          ? Qt::DescendingOrder
                                          : Qt::AscendingOrder);
}
