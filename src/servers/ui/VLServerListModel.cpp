/*
 * Flattens the library's servers, ping services and weblogs into one list in which header rows and
 * record rows alternate by section. The rows are a snapshot taken by reload: later changes to the
 * library's lists appear after the next reload, and until then the shared pointers keep the listed
 * records alive.
 */
#include "VLServerListModel.h"

#include "model/VLLibrary.h"
#include "publishing/VLPingService.h"
#include "servers/VLServer.h"
#include "servers/VLServerDisplay.h"
#include "servers/ui/VLServerIcons.h"
#include "weblogs/VLWeblog.h"

#include <QSize>

#include <algorithm>

namespace {

// Works for any record type whose shared pointer converts to one of VLServerDisplay, which gives
// the three lists a common row type.
template <typename T>
void appendServerListSection(QList<VLServerListModel::Row> &rows, const QString &marker,
                             const QList<std::shared_ptr<T>> &records)
{
    if (records.isEmpty())
        return;
    QList<std::shared_ptr<VLServerDisplay>> sorted(records.cbegin(), records.cend());
    // The stable sort keeps records whose names differ just in case in the library's order:
    // "Beta", "alpha", "ALPHA" become "alpha", "ALPHA", "Beta".
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &left, const auto &right) {
        return left->displayName().compare(right->displayName(), Qt::CaseInsensitive) < 0;
    });
    // A header has a marker and no record, a record row the reverse. isHeader looks at the marker
    // alone, and data uses the record of any row that is not a header.
    rows.append({marker, nullptr});
    for (const auto &record : sorted)
        rows.append({QString(), record});
}

} // namespace

QList<VLServerListModel::Row> VLServerListModel::arrangedObjects(const VLLibrary &library)
{
    QList<Row> rows;
    appendServerListSection(rows, ServersHeaderMarker, library.servers());
    appendServerListSection(rows, PingsHeaderMarker, library.pingServices());
    appendServerListSection(rows, WeblogsHeaderMarker, library.weblogs());
    return rows;
}

QString VLServerListModel::headerTitle(const QString &marker)
{
    if (marker == ServersHeaderMarker)
        return tr("Publishing Servers");
    if (marker == PingsHeaderMarker)
        return tr("Ping Services");
    if (marker == WeblogsHeaderMarker)
        return tr("Blogs");
    return {};
}

VLServerListModel::VLServerListModel(QObject *parent) : QAbstractListModel(parent) {}

void VLServerListModel::reload(const VLLibrary *library)
{
    beginResetModel();
    // Without a library the list becomes empty.
    m_rows = library ? arrangedObjects(*library) : QList<Row>();
    endResetModel();
}

int VLServerListModel::rowOfRecord(const VLServerDisplay *record) const
{
    // Header rows hold a null record, so without this test a null argument would match the first
    // header.
    if (!record)
        return -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        // Compares identity, not names, so two records with the same name are told apart.
        if (m_rows.at(row).record.get() == record)
            return row;
    }
    return -1;
}

std::shared_ptr<VLServerDisplay> VLServerListModel::recordAtRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).record : nullptr;
}

int VLServerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant VLServerListModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.isHeader() ? headerTitle(row.headerMarker) : row.record->displayName();
    case AddressRole:
        return row.isHeader() ? QString() : row.record->displayAddress();
    case Qt::DecorationRole:
        return row.isHeader() ? QVariant() : QVariant(VLServerIcons::iconNamed(row.record->iconImage()));
    case IsHeaderRole:
        return row.isHeader();
    case Qt::SizeHintRole:
        // Record rows are twice as tall as headers, to fit the address under the name.
        return QSize(0, row.isHeader() ? 20 : 40);
    default:
        return {};
    }
}

Qt::ItemFlags VLServerListModel::flags(const QModelIndex &index) const
{
    if (index.row() < 0 || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    return m_rows.at(index.row()).isHeader() ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
