/*
 * Presents a flat list of errors as a read-only two-column table, in which a column other than
 * ErrorDescription is treated as the reason column throughout.
 */
#include "VLErrorListModel.h"

QString VLErrorListModel::columnIdentifier(int column)
{
    return column == ErrorDescription ? QStringLiteral("ErrorDescription") : QStringLiteral("ErrorReason");
}

void VLErrorListModel::setErrors(const QList<VLError> &errors)
{
    // The reset brackets the swap, so attached views drop their old indexes and read the rows
    // afresh.
    beginResetModel();
    m_errors = errors;
    endResetModel();
}

int VLErrorListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is one of its cells, and cells have no children.
    return parent.isValid() ? 0 : int(m_errors.size());
}

int VLErrorListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant VLErrorListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_errors.size())
        return {};
    const VLError &error = m_errors.at(index.row());
    return index.column() == ErrorDescription ? error.localizedDescription() : error.localizedFailureReason();
}

QVariant VLErrorListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == ErrorDescription ? tr("Error") : tr("Reason");
}
