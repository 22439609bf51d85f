#include "VLSelectionModelExtensions.h"

#include <QItemSelectionModel>

QVariant VLSelectionModelExtensions::selectedObject(const QItemSelectionModel &selection, int role)
{
    // The selection keeps its ranges in the order they were made, not in row order.
    QModelIndex first;
    for (const QItemSelectionRange &range : selection.selection()) {
        if (range.isValid() && (!first.isValid() || range.top() < first.row()))
            first = range.topLeft();
    }
    return first.isValid() ? first.siblingAtColumn(0).data(role) : QVariant();
}
