#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLPropertyListKeeping.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

// An update service that feeds ping after publishing. Services live in the library's "pingServices" list
// and are stored inside the library data file; feed records refer to them by libraryObjectIdentifier.
// Every key a service was read with is written back, the ones this class does not know included.
class VLPingService : public VLPropertyListKeeping<VLLibraryObject>
{
public:
    // "weblogUpdates.ping", the method of a service that names none.
    static const QString DefaultMethodName;

    // New services made from the "PingServices" resource, in its order, on every call. A built-in service
    // takes its libraryObjectIdentifier from the resource, so it is the same in every library.
    static QList<std::shared_ptr<VLPingService>> builtInPingServices();

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QUrl &url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }
    const QString &methodName() const { return m_methodName; }
    void setMethodName(const QString &methodName) { m_methodName = methodName; }
    bool isBuiltIn() const { return m_builtIn; }
    void setBuiltIn(bool builtIn) { m_builtIn = builtIn; }

    // The same object, or a service of the same class with equal name, method name and URL, whatever the
    // identifiers: the library's membership tests and removals go by it.
    bool isEqual(const VLPingService &other) const;

protected:
    VLPingService() = default;

    void init() override;
    const VLPropertyKeyTable &propertyKeys() const override;

private:
    friend class VLLibraryObject;

    QString m_name;
    QUrl m_url;
    QString m_methodName;
    bool m_builtIn = false;
};
