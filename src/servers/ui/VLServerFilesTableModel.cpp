/*
 * Serves a folder's entries from parallel lists of files, sort keys, folded names and icons, all
 * indexed by row. setFiles fills them within one model reset, which keeps them equally long, and
 * data relies on the range check in fileAtRow before it reads the others. The choosable test is
 * not cached: data and flags run it when asked, so it must stay callable and quick.
 */
#include "VLServerFilesTableModel.h"

#include "platform/VLSearchFolding.h"
#include "servers/VLServerFile.h"
#include "servers/ui/VLServerIcons.h"

#include <QApplication>
#include <QCollator>
#include <QLocale>
#include <QPalette>

namespace {

QCollator serverFileNameCollator()
{
    // The order of file names: numbers by value, case ignored. The C locale's collation knows neither, so
    // it gives way to English there.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

VLServerFilesTableModel::VLServerFilesTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void VLServerFilesTableModel::setChoosableTest(std::function<bool(const VLServerFile &)> isChoosable)
{
    // A new test can change the colour and flags of any row, so the views are made to ask for
    // everything again.
    beginResetModel();
    m_isChoosable = std::move(isChoosable);
    endResetModel();
}

void VLServerFilesTableModel::setFiles(const QList<std::shared_ptr<VLServerFile>> &files)
{
    beginResetModel();
    m_files = files;
    const QCollator collator = serverFileNameCollator();
    m_sortKeys.clear();
    m_sortKeys.reserve(files.size());
    m_searchTexts.clear();
    m_searchTexts.reserve(files.size());
    for (const auto &file : files) {
        const QString name = file->displayName();
        m_sortKeys.push_back(collator.sortKey(name));
        m_searchTexts.append(VLSearchFolding::foldedText(name));
    }
    // Icons are looked up when a row is first drawn.
    m_icons = QList<QIcon>(files.size());
    endResetModel();
}

std::shared_ptr<VLServerFile> VLServerFilesTableModel::fileAtRow(int row) const
{
    return row >= 0 && row < m_files.size() ? m_files.at(row) : nullptr;
}

// Negative, zero or positive, as the left name sorts before, with or after the right one. Both
// rows must exist, for the vector's at throws when out of range. By the collator's numeric mode
// "page2" comes before "page10".
int VLServerFilesTableModel::compareNamesAtRows(int left, int right) const
{
    return m_sortKeys.at(size_t(left)).compare(m_sortKeys.at(size_t(right)));
}

int VLServerFilesTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: the cells themselves have no children.
    return parent.isValid() ? 0 : int(m_files.size());
}

int VLServerFilesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant VLServerFilesTableModel::data(const QModelIndex &index, int role) const
{
    const std::shared_ptr<VLServerFile> file = fileAtRow(index.row());
    if (!file)
        return {};
    // Without a test, every entry may be chosen.
    const bool choosable = !m_isChoosable || m_isChoosable(*file);
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == NameColumn)
            return file->displayName();
        // Folders show no size. The units are powers of 1000 with one decimal: 1500 bytes read
        // "1.5 kB" in an English locale.
        if (index.column() == SizeColumn)
            return file->isDirectory() ? QString() : QLocale().formattedDataSize(file->fileSize(), 1, QLocale::DataSizeSIFormat);
        // The remaining column is the date, left blank when the entry has no valid one and
        // otherwise shown in the user's time zone.
        return file->dateModified().isValid()
                   ? QLocale().toString(file->dateModified().toLocalTime(), QLocale::ShortFormat)
                   : QString();
    case Qt::DecorationRole:
        if (index.column() != NameColumn)
            return {};
        // The icon list is mutable so that this const method can fill it. A null icon means not
        // looked up yet.
        if (m_icons[index.row()].isNull())
            m_icons[index.row()] = VLServerIcons::iconForServerFile(*file);
        return m_icons.at(index.row());
    case Qt::ForegroundRole:
        if (choosable)
            return {};
        return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    case SearchTextRole:
        return m_searchTexts.at(index.row());
    case ChoosableRole:
        return choosable;
    default:
        return {};
    }
}

QVariant VLServerFilesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return tr("Name");
    case SizeColumn:
        return tr("Size");
    default:
        return tr("Date Modified");
    }
}

Qt::ItemFlags VLServerFilesTableModel::flags(const QModelIndex &index) const
{
    const std::shared_ptr<VLServerFile> file = fileAtRow(index.row());
    if (!file)
        return Qt::NoItemFlags;
    // Unchoosable rows stay enabled, so that folders can still be opened by a double click.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (!m_isChoosable || m_isChoosable(*file))
        flags |= Qt::ItemIsSelectable;
    return flags;
}
