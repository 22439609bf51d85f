#pragma once

#include "platform/VLNotificationCenter.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <memory>

class QTableView;
class VLFeed;
class VLLibrary;
class VLPingService;

// The ping services a feed notifies after publishing: every service of the library, sorted by name
// without regard to case, with a check box per row that says whether the feed pings it. Clicking a box
// adds the service to the feed or removes it (one undo step each); rows are never selected.
class VLPingServicesController : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ActiveColumn = 0, NameColumn = 1 };

    explicit VLPingServicesController(QObject *parent = nullptr);
    ~VLPingServicesController() override;

    // The library's services sorted by name, case-insensitively; computed afresh at every call, since a
    // rename in the Servers window changes the order.
    static QList<std::shared_ptr<VLPingService>> sortedServices(const VLLibrary &library);

    // The list, made on first use; its click on column 0 toggles the row's service.
    QTableView *servicesTable();

    const std::shared_ptr<VLLibrary> &library() const { return m_library; }
    void setLibrary(const std::shared_ptr<VLLibrary> &library);
    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    void setFeed(const std::shared_ptr<VLFeed> &feed);

    // A click at the row and column: in the "Active" column it toggles the service; elsewhere nothing.
    void setFeedUsesService(int row, int column);
    // Shows the shared Servers window, where the services are edited.
    void editServices();

    void reloadData();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool feedUsesService(const VLPingService &service) const;
    void serviceNameDidChange(const VLNotification &notification);

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_feed;
    QPointer<QTableView> m_servicesTable;
    qint64 m_libraryObserver = 0;
    QList<VLNotificationCenter::Token> m_observers;
};
