#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>

#include <functional>
#include <optional>

class VLLibraryController;

// The program's scripting interface on the session bus, as "com.kestrevane.Velmor": the application at
// /com/kestrevane/Velmor, folders at …/folder/<identifier>, feeds at …/feed/<identifier> and their items at
// …/feed/<feed>/item/<record identifier> ("-" written "_"). Objects are found through the library's
// identifiers on each call; nothing is registered per object. Without a loaded library every call fails.
// Only the user's session bus is used, and every change a script makes is logged.
class VLScriptingService : public QDBusVirtualObject
{
public:
    static inline const QString ServiceName = QStringLiteral("com.kestrevane.Velmor");
    static inline const QString ApplicationPath = QStringLiteral("/com/kestrevane/Velmor");

    using LibraryControllerSource = std::function<VLLibraryController *()>;
    explicit VLScriptingService(LibraryControllerSource libraryController);
    ~VLScriptingService() override;

    // Takes the bus name and serves the tree on the connection; false with a log line when either fails.
    bool registerOn(QDBusConnection connection);
    void unregister();

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    LibraryControllerSource m_libraryController;
    std::optional<QDBusConnection> m_connection;
};
