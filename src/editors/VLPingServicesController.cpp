/*
 * Shows a library's ping services as a two-column table and toggles which of them a feed uses. The
 * model keeps no rows: every cell is read live from the library and the feed, and a row number
 * means a position in sortedServices. Changes to either, undo, redo and renames all end in
 * reloadData, which makes the view read again. Without a library, a feed or its attributes the
 * table has no rows, and the other methods rely on that.
 */
#include "VLPingServicesController.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLPingService.h"
#include "servers/ui/VLServerController.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

// The callbacks capture this, so their tokens are kept for the destructor to remove.
VLPingServicesController::VLPingServicesController(QObject *parent) : QAbstractTableModel(parent)
{
    auto &center = VLNotificationCenter::defaultCenter();
    const auto reload = [this](const VLNotification &) { reloadData(); };
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    m_observers << center.addObserver(VLUndoManagerDidUndoChangeNotification, undoManager, reload)
                << center.addObserver(VLUndoManagerDidRedoChangeNotification, undoManager, reload)
                << center.addObserver(VLLibraryDidUpdateNotification, nullptr, reload)
                << center.addObserver(VLPingServiceNameDidChangeNotification, nullptr,
                                      [this](const VLNotification &note) { serviceNameDidChange(note); });
}

VLPingServicesController::~VLPingServicesController()
{
    for (const auto token : std::as_const(m_observers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
    // The library can outlive this model, and its callback would then reach a destroyed object.
    if (m_library)
        m_library->removeRecordListObserver(m_libraryObserver);
}

QList<std::shared_ptr<VLPingService>> VLPingServicesController::sortedServices(const VLLibrary &library)
{
    QList<std::shared_ptr<VLPingService>> services = library.pingServices();
    // Ignoring case puts "beta" before "Zeta". The sort is stable, so names that differ only in
    // case keep the library's order and a row means the same service in data() as in
    // setFeedUsesService().
    std::stable_sort(services.begin(), services.end(), [](const auto &left, const auto &right) {
        return left->name().compare(right->name(), Qt::CaseInsensitive) < 0;
    });
    return services;
}

QTableView *VLPingServicesController::servicesTable()
{
    if (m_servicesTable)
        return m_servicesTable;
    // Made without a parent: whoever places it in a layout takes it over. The QPointer turns null
    // if that owner deletes it, and the next call makes a new table.
    m_servicesTable = new QTableView;
    m_servicesTable->setModel(this);
    m_servicesTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_servicesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_servicesTable->verticalHeader()->hide();
    m_servicesTable->setShowGrid(false);
    // A single section's mode can be set only once the section exists, so this follows setModel;
    // columnCount gives two columns even with no feed.
    m_servicesTable->horizontalHeader()->setSectionResizeMode(ActiveColumn, QHeaderView::ResizeToContents);
    m_servicesTable->horizontalHeader()->setStretchLastSection(true);
    connect(m_servicesTable, &QTableView::clicked, this,
            [this](const QModelIndex &index) { setFeedUsesService(index.row(), index.column()); });
    return m_servicesTable;
}

void VLPingServicesController::setLibrary(const std::shared_ptr<VLLibrary> &library)
{
    // The token belongs to the old library, so it is given back before m_library is replaced. A
    // null library is accepted and leaves the table empty.
    if (m_library)
        m_library->removeRecordListObserver(m_libraryObserver);
    m_library = library;
    m_libraryObserver = m_library ? m_library->addRecordListObserver(
                                        VLLibrary::RecordList::PingServices,
                                        [this](VLLibrary::RecordListChange, qsizetype) { reloadData(); })
                                  : 0;
    reloadData();
}

void VLPingServicesController::setFeed(const std::shared_ptr<VLFeed> &feed)
{
    m_feed = feed;
    reloadData();
    if (m_servicesTable)
        m_servicesTable->clearSelection();
}

// Compares by identity, not by name, so two services with the same name are told apart. The caller
// must have made sure that a feed with attributes is set.
bool VLPingServicesController::feedUsesService(const VLPingService &service) const
{
    const auto &services = m_feed->feedAttributes()->pingServices();
    return std::any_of(services.cbegin(), services.cend(),
                       [&service](const auto &used) { return used.get() == &service; });
}

void VLPingServicesController::setFeedUsesService(int row, int column)
{
    // rowCount() is 0 when the library, the feed or its attributes are missing, so this test also
    // guards the dereferences below.
    if (column != ActiveColumn || row < 0 || row >= rowCount())
        return;
    const std::shared_ptr<VLPingService> service = sortedServices(*m_library).at(row);
    const auto &attributes = m_feed->feedAttributes();
    if (feedUsesService(*service))
        attributes->removePingService(*service);
    else
        attributes->addPingService(service);
    reloadData();
}

void VLPingServicesController::editServices()
{
    VLServerController::sharedController().showWindowToEditServer(nullptr);
}

void VLPingServicesController::serviceNameDidChange(const VLNotification &notification)
{
    // A notification without a ping service, or about one that reports itself empty, causes no
    // reload.
    const auto *service = notification.objectAs<VLPingService>();
    if (service && !service->isEmpty())
        reloadData();
}

void VLPingServicesController::reloadData()
{
    // A full reset rather than row signals, because a rename can move rows. Nothing happens
    // between the two calls since there is no cached copy to rebuild.
    beginResetModel();
    endResetModel();
}

int VLPingServicesController::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell, and cells of a flat table have no children.
    if (parent.isValid() || !m_feed || !m_library || !m_feed->feedAttributes())
        return 0;
    return int(m_library->countOfPingServices());
}

int VLPingServicesController::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant VLPingServicesController::data(const QModelIndex &index, int role) const
{
    // An index may be older than the last change to the list, so its row is checked against the
    // present count before at() is called.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::shared_ptr<VLPingService> service = sortedServices(*m_library).at(index.row());
    // The active column answers only for the check state, so its box stands without text.
    if (index.column() == ActiveColumn && role == Qt::CheckStateRole)
        return feedUsesService(*service) ? Qt::Checked : Qt::Unchecked;
    if (index.column() == NameColumn && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
        return service->name();
    return {};
}

QVariant VLPingServicesController::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == ActiveColumn ? tr("Active") : tr("Name");
}

Qt::ItemFlags VLPingServicesController::flags(const QModelIndex &index) const
{
    // Not user-checkable: the table's click toggles, so that the whole cell answers, not only the box.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
