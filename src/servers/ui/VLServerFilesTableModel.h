#pragma once

#include <QAbstractTableModel>
#include <QCollatorSortKey>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

class VLServerFile;

// The entries of the server browser's current folder as table rows: name (with its icon), size and date.
// Each row's sort key and search text are made once when the entries are set, so that sorting and
// searching a folder of many thousand entries stays quick.
class VLServerFilesTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, SizeColumn, DateColumn, ColumnCount };
    // The display name folded for searching: lower case, accents removed.
    static constexpr int SearchTextRole = Qt::UserRole + 1;
    // Whether the row may be chosen (bool).
    static constexpr int ChoosableRole = Qt::UserRole + 2;

    explicit VLServerFilesTableModel(QObject *parent = nullptr);

    // Which entries may be chosen; unchoosable rows draw in the disabled text colour.
    void setChoosableTest(std::function<bool(const VLServerFile &)> isChoosable);
    void setFiles(const QList<std::shared_ptr<VLServerFile>> &files);
    const QList<std::shared_ptr<VLServerFile>> &files() const { return m_files; }
    std::shared_ptr<VLServerFile> fileAtRow(int row) const;
    // The entries' name order, as file names are compared (numbers by value, case ignored).
    int compareNamesAtRows(int left, int right) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<std::shared_ptr<VLServerFile>> m_files;
    std::vector<QCollatorSortKey> m_sortKeys;
    QStringList m_searchTexts;
    mutable QList<QIcon> m_icons;
    std::function<bool(const VLServerFile &)> m_isChoosable;
};
