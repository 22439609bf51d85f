#pragma once

#include <QSortFilterProxyModel>

// The server browser's arrangement of the current folder: sorted (names as file names compare, sizes and
// dates by value) and, while a search text is set, only the entries whose name contains it, ignoring case
// and accents.
class VLServerFilesProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setSearchText(const QString &text);
    const QString &searchText() const { return m_searchText; }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_searchText;
    QString m_foldedSearchText;
};
