#pragma once

#include <QModelIndex>

class QTreeView;

// Selection helpers for every tree view, whose rows stand for the model's items.
namespace VLOutlineViewExtensions {

// The item (column 0) of the selected row: the current row when it is selected, else the first selected
// one; invalid when no row is selected.
QModelIndex selectedItem(const QTreeView &view);

// Whether the item has a row: it belongs to the view's model below its root, and it and its ancestors are
// not hidden nor inside a collapsed parent.
bool isItemShown(const QTreeView &view, const QModelIndex &item);

// Selects the item's row alone and scrolls it into view; answers false and changes nothing when the item
// is not shown.
bool selectItem(QTreeView &view, const QModelIndex &item);

} // namespace VLOutlineViewExtensions
