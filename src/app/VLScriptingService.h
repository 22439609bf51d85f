#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class VLFeed;
class VLFeedItem;
class VLLibraryController;

// The program's scripting interface on the session bus, as "com.kestrevane.Velmor": the application at
// /com/kestrevane/Velmor, folders at …/folder/<identifier>, feeds at …/feed/<identifier> and their items at
// …/feed/<feed>/item/<record identifier> ("-" written "_"). Objects are found through the library's
// identifiers on each call; nothing is registered per object. Without a loaded library every call fails.
// Only the user's session bus is used, and every change a script makes is logged; a changed feed is written
// once its burst of changes has passed, and at the latest when the service ends.
class VLScriptingService : public QDBusVirtualObject
{
public:
    static inline const QString ServiceName = QStringLiteral("com.kestrevane.Velmor");
    static inline const QString ApplicationPath = QStringLiteral("/com/kestrevane/Velmor");
    static constexpr int SaveDelayMilliseconds = 500;

    using LibraryControllerSource = std::function<VLLibraryController *()>;
    explicit VLScriptingService(LibraryControllerSource libraryController);
    ~VLScriptingService() override;

    // Takes the bus name and serves the tree on the connection; false with a log line when either fails.
    bool registerOn(QDBusConnection connection);
    // Writes the feeds scripts changed, then leaves the bus.
    void unregister();

    // Writes the feeds scripts changed now, as before their library closes.
    void saveChangedFeeds();

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    // False for a property that cannot be set to the value; with a failure text for one that is refused.
    static bool setItemProperty(const std::shared_ptr<VLFeedItem> &item, const QString &name, const QVariant &value,
                                QString *failure);
    // What a new item's properties may hold: the settable item properties, and other keys that are XML
    // element names, which become elements of the item.
    static bool setNewItemProperty(const std::shared_ptr<VLFeedItem> &item, const QString &name,
                                   const QVariant &value, QString *failure);
    void scheduleSave(const std::shared_ptr<VLFeed> &feed);

    LibraryControllerSource m_libraryController;
    std::optional<QDBusConnection> m_connection;
    std::set<std::shared_ptr<VLFeed>> m_feedsToSave;
    QTimer m_saveTimer;
};
