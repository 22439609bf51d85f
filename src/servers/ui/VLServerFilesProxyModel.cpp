/*
 * Orders and filters the rows of a VLServerFilesTableModel by the sort keys and folded names that
 * model made beforehand, so a comparison or filter test need not prepare a name again. lessThan
 * casts the source model without a check, so it must be of that class.
 */
#include "VLServerFilesProxyModel.h"

#include "platform/VLSearchFolding.h"
#include "servers/VLServerFile.h"
#include "servers/ui/VLServerFilesTableModel.h"

void VLServerFilesProxyModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    // Folded once here, the same way as the rows' search texts, so that filterAcceptsRow needs no
    // more than a plain contains.
    m_foldedSearchText = VLSearchFolding::foldedText(text);
    invalidateFilter();
}

bool VLServerFilesProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *files = static_cast<const VLServerFilesTableModel *>(sourceModel());
    const auto leftFile = files->fileAtRow(left.row());
    const auto rightFile = files->fileAtRow(right.row());
    switch (left.column()) {
    case VLServerFilesTableModel::SizeColumn:
        // Equal sizes leave the switch and are ordered by name.
        if (leftFile->fileSize() != rightFile->fileSize())
            return leftFile->fileSize() < rightFile->fileSize();
        break;
    case VLServerFilesTableModel::DateColumn:
        if (leftFile->dateModified() != rightFile->dateModified())
            return leftFile->dateModified() < rightFile->dateModified();
        break;
    default:
        break;
    }
    return files->compareNamesAtRows(left.row(), right.row()) < 0;
}

bool VLServerFilesProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_foldedSearchText.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return index.data(VLServerFilesTableModel::SearchTextRole).toString().contains(m_foldedSearchText);
}
