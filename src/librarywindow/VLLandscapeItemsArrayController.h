#pragma once

#include "VLItemsArrayController.h"
#include "VLItemsListModel.h"

#include <QPointer>

class QMenu;

// The landscape list: a table of columns above the preview. Its order comes from
// "ItemTableSortDescriptors" (which it alone stores, when the program ends) and follows clicks on the
// column headers. The user shows and hides the columns other than the status and the title from the
// header's "Columns" menu; each column's visibility is kept under "Show<identifier>Column", the order and
// widths of the columns under "LandscapeItemsTable". It offers no swipe action.
class VLLandscapeItemsArrayController : public VLItemsArrayController
{
    Q_OBJECT

public:
    explicit VLLandscapeItemsArrayController(QObject *parent = nullptr);

    // Without a stored order: item number, then title ignoring case, then date, all ascending.
    static QList<SortDescriptor> defaultSortDescriptors();
    // The stored order without the keys the list cannot sort by; the defaults when none is left.
    static QList<SortDescriptor> storedSortDescriptors();
    // The columns in table order, all but the status and the title showable and hideable.
    static QList<VLItemsListModel::Column> tableColumns();
    static bool isHideableColumn(const QString &identifier);
    static QString showColumnKey(const QString &identifier);
    // The sort key behind a column's header; empty for a column the list cannot sort by.
    static QString sortKeyForColumn(const QString &identifier);

    // Sets up the table: the Columns menu as its header's context menu, the status column's header image,
    // the sort indicator and the stored column layout. Call once, with the controller's model set.
    void setUpTable(VLItemsTableView *table);
    QMenu *columnsMenu() const { return m_columnsMenu; }
    // Shows a shown column's header hidden and a hidden one shown, flipping its default and check mark.
    void toggleColumnVisibility(const QString &identifier);
    // The header's click: that column's key comes first, ascending, or reversed when it was already first;
    // the other descriptors stay behind it.
    void sortByColumn(int column);

private:
    void updateSortIndicator() const;

    QPointer<QMenu> m_columnsMenu;
};
