#pragma once

#include <QVariant>

class QItemSelectionModel;

// What a list's selection stands for.
namespace VLSelectionModelExtensions {

// The object of the first selected row, in row order (the first column's data of the role); an invalid
// QVariant when nothing is selected.
QVariant selectedObject(const QItemSelectionModel &selection, int role = Qt::UserRole);

} // namespace VLSelectionModelExtensions
