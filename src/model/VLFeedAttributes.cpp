#include "VLFeedAttributes.h"

#include "model/VLFeed.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "platform/VLPropertyList.h"
#include "publishing/VLPingService.h"
#include "servers/VLServer.h"
#include "weblogs/VLWeblog.h"

namespace {

const QString ServerKey = QStringLiteral("server");
const QString ImagesServerKey = QStringLiteral("imagesServer");
const QString EnclosuresServerKey = QStringLiteral("enclosuresServer");
const QString WeblogKey = QStringLiteral("weblog");
const QString PingServicesKey = QStringLiteral("pingServices");
const QString ItemTemplateKey = QStringLiteral("itemTemplate");

// A record of the library as the per-feed record stores it: its identifier, or null.
QVariant identifierValue(const std::shared_ptr<VLLibraryObject> &object)
{
    return object ? QVariant(object->libraryObjectIdentifier()) : VLPropertyList::null();
}

} // namespace

void VLFeedAttributes::addPingService(const std::shared_ptr<VLPingService> &service)
{
    m_pingServices.append(service);
}

void VLFeedAttributes::removePingService(const VLPingService &service)
{
    m_pingServices.removeIf(
        [&service](const std::shared_ptr<VLPingService> &listed) { return listed->isEqual(service); });
}

QUrl VLFeedAttributes::libraryFileURL() const
{
    const QUrl folder = m_feed ? m_feed->libraryFileURL() : QUrl();
    if (folder.isEmpty())
        return {};
    return QUrl::fromLocalFile(folder.toLocalFile() + u'/' + VLFeed::FeedAttributesFilename);
}

QVariantMap VLFeedAttributes::propertyListRepresentation() const
{
    QVariantMap dictionary = VLPropertyListKeeping::propertyListRepresentation();
    dictionary.insert(ServerKey, identifierValue(m_server));
    dictionary.insert(ImagesServerKey, identifierValue(m_imagesServer));
    dictionary.insert(EnclosuresServerKey, identifierValue(m_enclosuresServer));
    dictionary.insert(WeblogKey, identifierValue(m_weblog));

    // The feed's own template lives only here, so it is stored whole; a library template by identifier.
    if (m_itemTemplate && m_itemTemplate->templateType() == VLTemplate::FeedTemplateType)
        dictionary.insert(ItemTemplateKey, m_itemTemplate->propertyListRepresentation());
    else
        dictionary.insert(ItemTemplateKey, identifierValue(m_itemTemplate));

    if (m_pingServices.isEmpty()) {
        dictionary.remove(PingServicesKey);
    } else {
        QVariantList identifiers;
        identifiers.reserve(m_pingServices.size());
        for (const auto &service : m_pingServices)
            identifiers.append(service->libraryObjectIdentifier());
        dictionary.insert(PingServicesKey, identifiers);
    }
    return dictionary;
}

void VLFeedAttributes::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    VLPropertyListKeeping::setValuesFromPropertyListRepresentation(dictionary);

    // The records referred to are found in the open library; without one, or when a record is not
    // there, the reference is none.
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    const auto identifier = [&dictionary](const QString &key) {
        const QVariant value = dictionary.value(key);
        return value.typeId() == QMetaType::QString ? value.toString() : QString();
    };
    const auto serverFor = [&](const QString &key) -> std::shared_ptr<VLServer> {
        const QString found = identifier(key);
        return library && !found.isEmpty() ? library->serverWithIdentifier(found) : nullptr;
    };
    if (dictionary.contains(ServerKey))
        m_server = serverFor(ServerKey);
    if (dictionary.contains(ImagesServerKey))
        m_imagesServer = serverFor(ImagesServerKey);
    if (dictionary.contains(EnclosuresServerKey))
        m_enclosuresServer = serverFor(EnclosuresServerKey);
    if (dictionary.contains(WeblogKey)) {
        const QString found = identifier(WeblogKey);
        m_weblog = library && !found.isEmpty() ? library->weblogWithIdentifier(found) : nullptr;
    }

    if (dictionary.contains(ItemTemplateKey)) {
        const QVariant value = dictionary.value(ItemTemplateKey);
        if (value.typeId() == QMetaType::QVariantMap)
            m_itemTemplate = VLLibraryObject::initWithPropertyListRepresentation<VLTemplate>(value.toMap());
        else if (library && value.typeId() == QMetaType::QString)
            m_itemTemplate = library->templateWithLibraryObjectIdentifier(value.toString());
        else
            m_itemTemplate.reset();
    }

    if (dictionary.contains(PingServicesKey)) {
        m_pingServices.clear();
        for (const QVariant &element : dictionary.value(PingServicesKey).toList()) {
            if (element.typeId() != QMetaType::QString || !library)
                continue;
            if (auto service = library->pingServiceWithIdentifier(element.toString()))
                m_pingServices.append(std::move(service));
        }
    }
}

const VLPropertyKeyTable &VLFeedAttributes::propertyKeys() const
{
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            vlProperty("name", &VLFeedAttributes::name, &VLFeedAttributes::setName),
            vlProperty("filename", &VLFeedAttributes::filename, &VLFeedAttributes::setFilename),
            vlProperty("lastReloaded", &VLFeedAttributes::lastReloaded, &VLFeedAttributes::setLastReloaded),
        });
    return table;
}
