/*
 * Holds a ping service's name, address and method, pings it for a feed and converts it to and from
 * its stored forms. A changed field goes through fieldDidChange, which clears the built-in mark
 * and tells the open library, unless the service is being updated, as it is while its values are
 * restored. A ping's body comes from VLPingRequest and leaves through VLPingSender, whose outcome
 * ends in the publish log. Which feeds use the service is known from the feeds' attributes: the
 * list is gathered from them for saving and linked back into them on loading.
 */
#include "VLPingService.h"

#include "VLPingRequest.h"
#include "VLPingSender.h"
#include "VLPublishLogController.h"
#include "model/VLApplicationResources.h"
#include "model/VLArchivedLibraryRecord.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryDataScope.h"
#include "model/VLLibraryManager.h"
#include "model/VLURLExtensions.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QCoreApplication>

#include <algorithm>
#include <typeinfo>

// These texts reach beyond this code: isEmpty takes DefaultMethodName as not filled in, and with
// another InverseFeedsKey the lists in libraries already saved would no longer be found.
const QString VLPingService::DefaultMethodName = QStringLiteral("weblogUpdates.ping");
const QString VLPingService::InverseFeedsKey = QStringLiteral("inverse.feeds");
const QString VLPingService::ArchivedClassName = QStringLiteral("VLPingService");

namespace {

// Grows only in the blocks countHandledPing posts to the main queue.
quint64 handledPings = 0;

QString pingServiceTr(const char *text)
{
    return QCoreApplication::translate("VLPingService", text);
}

// The format is translated before its placeholders are filled, so it must be the untranslated
// text, with the arguments in the order of its %@ marks.
void writeLineToLog(const char *format, const QStringList &arguments)
{
    VLPublishLogController::sharedLogController().writeLineToLog(
        VLLog::format(pingServiceTr(format), arguments));
}

// Posted after the ping's log lines, which travel through the main queue too: once counted, they are in.
void countHandledPing()
{
    VLMainQueue::post([] { ++handledPings; });
}

// A null string (no value at all) differs from an empty one.
bool isSameString(const QString &a, const QString &b)
{
    // QString's == takes null and empty as equal; without the second test, a change from null to
    // "" would be dropped by the setters.
    return a == b && a.isNull() == b.isNull();
}

} // namespace

// --- Built-in services ---

QList<std::shared_ptr<VLPingService>> VLPingService::builtInPingServices()
{
    VLError error;
    const QVariant resource =
        VLApplicationResources::propertyListResource(QStringLiteral("PingServices"), &error);
    if (!resource.isValid())
        VLLog::log("Cannot read the built-in ping services: %@", error);

    QList<std::shared_ptr<VLPingService>> services;
    // An unreadable resource is an invalid variant, whose list is empty, so the caller then gets
    // no services rather than an error.
    for (const QVariant &element : resource.toList()) {
        if (element.typeId() == QMetaType::QVariantMap)
            services.append(initBuiltInServiceWithPropertyList(element.toMap()));
    }
    return services;
}

std::shared_ptr<VLPingService> VLPingService::initBuiltInServiceWithPropertyList(const QVariantMap &entry)
{
    auto service = VLLibraryObject::create<VLPingService>();
    // Made, not edited: the library it will join is not necessarily the open one.
    service->setIsBeingUpdated(true);
    const QString identifier = entry.value(QStringLiteral("identifier")).toString();
    if (!identifier.isEmpty())
        service->setLibraryObjectIdentifier(identifier);
    // A missing name replaces the default from init() with a null string, whereas a missing
    // methodName below leaves DefaultMethodName in place.
    service->setName(entry.value(QStringLiteral("name")).toString());
    const QVariant url = entry.value(QStringLiteral("url"));
    if (url.typeId() == QMetaType::QString)
        service->setUrl(QUrl(url.toString()));
    const QVariant methodName = entry.value(QStringLiteral("methodName"));
    if (methodName.isValid())
        service->setMethodName(methodName.toString());
    service->setIsBeingUpdated(false);
    // Marked once the fields are filled; from here on, a setter that changes a field takes the
    // mark away again.
    service->setBuiltIn(true);
    return service;
}

QString VLPingService::defaultPingServiceName()
{
    return pingServiceTr("New Ping Service");
}

void VLPingService::init()
{
    VLPropertyListKeeping::init();
    // Assigned directly, so that a new service posts no notification and does not mark the library
    // as changed.
    m_name = defaultPingServiceName();
    m_methodName = DefaultMethodName;
}

// --- Fields ---

void VLPingService::setName(const QString &name)
{
    if (isSameString(name, m_name))
        return;
    m_name = name;
    // Posted during an update too, since the check for that comes later, in fieldDidChange.
    VLNotificationCenter::defaultCenter().postNotification(VLPingServiceNameDidChangeNotification, this);
    fieldDidChange();
}

void VLPingService::setUrl(const QUrl &url)
{
    if (url == m_url)
        return;
    m_url = url;
    fieldDidChange();
}

void VLPingService::setMethodName(const QString &methodName)
{
    if (isSameString(methodName, m_methodName))
        return;
    m_methodName = methodName;
    fieldDidChange();
}

void VLPingService::fieldDidChange()
{
    if (isBeingUpdated())
        return;
    // An edited service no longer counts as built in. Setting the value a field already has does
    // not get this far, because the setters return first.
    m_builtIn = false;
    dataDidChange();
}

void VLPingService::dataDidChange()
{
    // Checked again for calls that do not come through fieldDidChange.
    if (isBeingUpdated())
        return;
    // A service has no file of its own: it is stored in the library data.
    if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library())
        library->dataDidChange();
}

bool VLPingService::isEqual(const VLPingService &other) const
{
    // Compares the exact class and the three fields, leaving out the identifier and the built-in
    // mark. Unlike in the setters, a null string equals an empty one here.
    return this == &other || (typeid(*this) == typeid(other) && m_name == other.m_name &&
                              m_methodName == other.m_methodName && m_url == other.m_url);
}

QString VLPingService::displayAddress() const
{
    if (m_url.isEmpty())
        return pingServiceTr("No Address Set");
    return VLURLExtensions::displayStringWithoutScheme(m_url);
}

bool VLPingService::isEmpty() const
{
    // The default name is compared in its translated form, the same text that init() assigns. The
    // address is not part of the test.
    const bool unnamed = m_name.isEmpty() || m_name == defaultPingServiceName();
    const bool defaultMethod = m_methodName.isEmpty() || m_methodName == DefaultMethodName;
    return unnamed && defaultMethod;
}

std::shared_ptr<VLPingService> VLPingService::copy() const
{
    // Only the three fields are taken over, not the identifier or the built-in mark.
    auto copy = VLLibraryObject::create<VLPingService>();
    copy->setName(m_name);
    copy->setUrl(m_url);
    copy->setMethodName(m_methodName);
    return copy;
}

// --- Sending ---

void VLPingService::sendPingForFeed(const std::shared_ptr<VLFeed> &feed)
{
    // Read once and handed to the completion, so that a ping's request and answer are logged in
    // the same detail even if the setting changes in between.
    const bool debug = VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("ServerDebug"));
    // parametersForFeed dereferences the feed's attributes, so a feed without them must stop here.
    // It is logged and still counted as handled.
    if (!feed || feed->title().isEmpty() || !feed->feedAttributes() ||
        feed->feedAttributes()->sourceURL().isEmpty()) {
        writeLineToLog("Unable to send Ping to %@ because the feed doesn't have a title or feed URL",
                       {m_name});
        countHandledPing();
        return;
    }

    const QByteArray body =
        VLPingRequest::bodyForMethod(m_methodName, VLPingRequest::parametersForFeed(m_methodName, *feed));
    if (debug)
        writeLineToLog(
            "Sending Ping to %@: %@ %@:\n%@",
            {m_name, QStringLiteral("POST"), m_url.toString(QUrl::FullyEncoded), QString::fromUtf8(body)});
    else
        writeLineToLog("Sending Ping to %@", {m_name});

    // The service may be gone when the answer comes: the handler keeps what it logs.
    VLPingSender::post(m_url, body, [name = m_name, debug](const VLPingSender::Outcome &outcome) {
        if (debug && outcome.answered)
            writeLineToLog("Ping: %@ XML-RPC Response:\n%@", {name, QString::fromUtf8(outcome.answer)});
        // In debug mode a refused ping logs both its answer and this reason. A ping that was taken
        // adds no line here.
        if (!outcome.failureReason.isEmpty())
            writeLineToLog("Ping Service %@ Failed. Error:%@", {name, outcome.failureReason});
        countHandledPing();
    });
}

// Counts pings that are over and done with, whether taken, failed or never sent, so it says
// nothing about success.
quint64 VLPingService::handledPingCount()
{
    return handledPings;
}

// --- Property list ---

QVariantMap VLPingService::propertyListRepresentation() const
{
    QVariantMap dictionary = VLPropertyListKeeping::propertyListRepresentation();
    // By identity: the feed records store the identifiers of the very services they list.
    QVariantList feedIdentifiers;
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    if (library && library->rootFolder()) {
        // isEqual would not do for this search: it would also match another service with the same
        // name, URL and method. With no library open, the list stays empty.
        for (const std::shared_ptr<VLFeed> &feed : library->rootFolder()->allFeeds()) {
            const std::shared_ptr<VLFeedAttributes> &attributes = feed->feedAttributes();
            if (attributes &&
                std::any_of(attributes->pingServices().cbegin(), attributes->pingServices().cend(),
                            [this](const auto &listed) { return listed.get() == this; }))
                feedIdentifiers.append(feed->libraryObjectIdentifier());
        }
    }
    dictionary.insert(InverseFeedsKey, feedIdentifiers);
    return dictionary;
}

void VLPingService::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    // The list describes the library's feeds, not the service: written afresh, never kept.
    QVariantMap values = dictionary;
    const QVariant inverseFeeds = values.take(InverseFeedsKey);
    // The earlier state is put back afterwards, so that a restore made inside a larger update does
    // not end that update too soon.
    const bool wasBeingUpdated = isBeingUpdated();
    setIsBeingUpdated(true);
    VLPropertyListKeeping::setValuesFromPropertyListRepresentation(values);
    setIsBeingUpdated(wasBeingUpdated);
    // Outside an active data scope the list is dropped and the feeds are left as they are.
    if (VLLibraryDataScope::isActive())
        linkInverseFeeds(inverseFeeds);
}

void VLPingService::linkInverseFeeds(const QVariant &identifiers)
{
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    if (!library || identifiers.typeId() != QMetaType::QVariantList)
        return;
    // The feeds share ownership of the service, so it must already be held by a shared_ptr;
    // shared_from_this() throws otherwise.
    const auto self = std::static_pointer_cast<VLPingService>(shared_from_this());
    // Restoring is no step of the user's.
    const VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
    for (const QVariant &identifier : identifiers.toList()) {
        if (identifier.typeId() != QMetaType::QString)
            continue;
        // An identifier that leads to no feed, or to a feed without attributes, is passed over.
        const std::shared_ptr<VLFeed> feed = library->feedWithIdentifier(identifier.toString());
        const std::shared_ptr<VLFeedAttributes> attributes = feed ? feed->feedAttributes() : nullptr;
        // The feed's own record lists its services too; the pair is linked once.
        if (attributes && !attributes->pingServices().contains(self))
            attributes->addPingService(self);
    }
}

const VLPropertyKeyTable &VLPingService::propertyKeys() const
{
    // Built on the first call and shared by all services. Name, URL and method are restored
    // through their setters, which is why setValuesFromPropertyListRepresentation turns on the
    // updating state first.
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
                    // Written straight to the field. A number other than 0 counts as true, and a
                    // value that cannot be read as a number gives 0, so false.
                    static_cast<VLPingService &>(object).m_builtIn = value.toLongLong() != 0;
                },
            },
        });
    return table;
}

VLCodingRegistry::Factory VLPingService::archivedLibraryFactory()
{
    return VLArchivedLibraryRecord::factoryForClassName<VLPingService>(ArchivedClassName);
}

void VLPingService::decodeValues(VLKeyedUnarchiver &coder)
{
    // Decoding fills the fields directly, so it posts no notification, does not touch the built-in
    // mark and does not report a change to the library.
    m_name = coder.decodeStringForKey(QStringLiteral("name"));
    m_url = coder.decodeURLForKey(QStringLiteral("url"));
    m_methodName = coder.decodeStringForKey(QStringLiteral("methodName"));
}
