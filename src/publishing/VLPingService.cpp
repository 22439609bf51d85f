#include "VLPingService.h"

#include "model/VLApplicationResources.h"
#include "platform/VLLog.h"

#include <QCoreApplication>
#include <typeinfo>

const QString VLPingService::DefaultMethodName = QStringLiteral("weblogUpdates.ping");

QList<std::shared_ptr<VLPingService>> VLPingService::builtInPingServices()
{
    VLError error;
    const QVariant resource =
        VLApplicationResources::propertyListResource(QStringLiteral("PingServices"), &error);
    if (!resource.isValid())
        VLLog::log("Cannot read the built-in ping services: %@", error);

    QList<std::shared_ptr<VLPingService>> services;
    for (const QVariant &element : resource.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = element.toMap();
        auto service = VLLibraryObject::create<VLPingService>();
        const QString identifier = entry.value(QStringLiteral("identifier")).toString();
        if (!identifier.isEmpty())
            service->setLibraryObjectIdentifier(identifier);
        service->setName(entry.value(QStringLiteral("name")).toString());
        const QVariant url = entry.value(QStringLiteral("url"));
        if (url.typeId() == QMetaType::QString)
            service->setUrl(QUrl(url.toString()));
        const QVariant methodName = entry.value(QStringLiteral("methodName"));
        if (methodName.isValid())
            service->setMethodName(methodName.toString());
        service->setBuiltIn(true);
        services.append(std::move(service));
    }
    return services;
}

void VLPingService::init()
{
    VLPropertyListKeeping::init();
    m_name = QCoreApplication::translate("VLPingService", "New Ping Service");
    m_methodName = DefaultMethodName;
}

bool VLPingService::isEqual(const VLPingService &other) const
{
    return this == &other || (typeid(*this) == typeid(other) && m_name == other.m_name &&
                              m_methodName == other.m_methodName && m_url == other.m_url);
}

const VLPropertyKeyTable &VLPingService::propertyKeys() const
{
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            vlProperty("name", &VLPingService::name, &VLPingService::setName),
            vlProperty("url", &VLPingService::url, &VLPingService::setUrl),
            vlProperty("methodName", &VLPingService::methodName, &VLPingService::setMethodName),
            // Stored as the number 1 or 0, not as a boolean.
            VLPropertyKey{
                QStringLiteral("builtIn"),
                VLValueType::Integer,
                [](const VLLibraryObject &object) {
                    const auto &service = static_cast<const VLPingService &>(object);
                    return QVariant(qint64(service.m_builtIn ? 1 : 0));
                },
                [](VLLibraryObject &object, const QVariant &value) {
                    static_cast<VLPingService &>(object).m_builtIn = value.toLongLong() != 0;
                },
            },
        });
    return table;
}
