/*
 * Translates between a tree view's selection and the model items behind it, using column 0 to
 * stand for a row. selectItem relies on isItemShown to refuse items of another model, outside the
 * root, hidden or in a collapsed branch before it touches the selection.
 */
#include "VLOutlineViewExtensions.h"

#include <QItemSelectionModel>
#include <QTreeView>

namespace VLOutlineViewExtensions {

QModelIndex selectedItem(const QTreeView &view)
{
    const QItemSelectionModel *selection = view.selectionModel();
    if (!selection)
        return {};
    // Qt keeps the current index apart from the selection, so the current row may be deselected
    // and has to be checked.
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), current.parent()))
        return current.siblingAtColumn(0);
    const QModelIndexList rows = selection->selectedRows(0);
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

bool isItemShown(const QTreeView &view, const QModelIndex &item)
{
    if (!item.isValid() || item.model() != view.model())
        return false;
    const QModelIndex root = view.rootIndex();
    // For an item C in folder B at the top level, the first pass checks that C is not hidden and B
    // is expanded, the second that B is not hidden. The root has no row of its own, so its
    // expansion is not asked about.
    for (QModelIndex index = item.siblingAtColumn(0); index != root; index = index.parent()) {
        if (!index.isValid())
            return false; // not below the view's root
        const QModelIndex parent = index.parent();
        if (view.isRowHidden(index.row(), parent) || (parent != root && !view.isExpanded(parent)))
            return false;
    }
    return true;
}

bool selectItem(QTreeView &view, const QModelIndex &item)
{
    if (!isItemShown(view, item))
        return false;
    // Making column 0 current lets selectedItem answer this same index afterwards.
    const QModelIndex row = item.siblingAtColumn(0);
    view.selectionModel()->setCurrentIndex(row,
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.scrollTo(row);
    return true;
}

} // namespace VLOutlineViewExtensions
