#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLPropertyListKeeping.h"
#include "servers/VLServerDisplay.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

class VLFeed;

// Posted by setName with the service as object, before the library is marked changed.
inline const QString VLPingServiceNameDidChangeNotification =
    QStringLiteral("VLPingServiceNameDidChangeNotification");

// An update service that feeds ping after publishing. Services live in the library's "pingServices" list
// and are stored inside the library data file; feed records refer to them by libraryObjectIdentifier, and
// the service's own "inverse.feeds" lists those feeds again. Every key a service was read with is written
// back, the ones this class does not know included.
class VLPingService : public VLPropertyListKeeping<VLLibraryObject>, public VLServerDisplay
{
public:
    // "weblogUpdates.ping", the method of a service that names none.
    static const QString DefaultMethodName;
    static const QString InverseFeedsKey;

    // New services made from the "PingServices" resource, in its order, on every call. A built-in service
    // takes its libraryObjectIdentifier from the resource, so it is the same in every library.
    static QList<std::shared_ptr<VLPingService>> builtInPingServices();
    // One entry of the resource: "name", "identifier", "url" (a string, else no URL) and "methodName".
    static std::shared_ptr<VLPingService> initBuiltInServiceWithPropertyList(const QVariantMap &entry);
    // "New Ping Service", the name of a service nobody has named yet.
    static QString defaultPingServiceName();

    // The setters do nothing for an equal value. Otherwise they store it, clear builtIn and mark the
    // library changed; outside a restore only, so that a restored service keeps its stored flag.
    const QString &name() const { return m_name; }
    void setName(const QString &name);
    const QUrl &url() const { return m_url; }
    void setUrl(const QUrl &url);
    // A null method name means none at all; an empty one is a value the editor accepts.
    const QString &methodName() const { return m_methodName; }
    void setMethodName(const QString &methodName);
    bool isBuiltIn() const { return m_builtIn; }
    void setBuiltIn(bool builtIn) { m_builtIn = builtIn; }

    // The same object, or a service of the same class with equal name, method name and URL, whatever the
    // identifiers: the library's membership tests and removals go by it.
    bool isEqual(const VLPingService &other) const;

    // What the Servers window lists: the name; the URL without its scheme and the ":" and "/" around it,
    // or "No Address Set"; the icon's resource name. A service still named and set up as a new one is
    // empty whatever its URL, and the window drops it.
    QString displayName() const override { return m_name; }
    QString displayAddress() const override;
    QString iconImage() const override { return QStringLiteral("PingService"); }
    bool isEmpty() const override;

    // A new service (new identifier) with the same name, URL and method name; never built in.
    std::shared_ptr<VLPingService> copy() const;

    // Posts the ping for the feed and returns at once; what happens is written to the publish log only.
    // Main thread.
    void sendPingForFeed(const std::shared_ptr<VLFeed> &feed);
    // How many pings have ended so far (refused, failed or answered), counted once every line they wrote
    // has reached the publish log; for tests that wait for the outcome. Main thread.
    static quint64 handledPingCount();

    // Marks the library changed; nothing while the service is restored.
    void dataDidChange() override;

    // The kept and known keys, and "inverse.feeds" written afresh from the library's feeds.
    QVariantMap propertyListRepresentation() const override;
    // Applies the values as a restore; "inverse.feeds" links the feeds it names only while the library
    // reads its own data (VLLibraryDataScope), without undo steps and never twice.
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

protected:
    VLPingService() = default;

    void init() override;
    const VLPropertyKeyTable &propertyKeys() const override;

private:
    friend class VLLibraryObject;

    // A field changed by the user (not restored): the service is no longer the built-in one.
    void fieldDidChange();
    void linkInverseFeeds(const QVariant &identifiers);

    QString m_name;
    QUrl m_url;
    QString m_methodName;
    bool m_builtIn = false;
};
