// VLLibrary: libraries kept in the old single-file layout, a keyed archive, read and brought up to the
// package layout in memory.

#include "VLLibrary.h"

#include "feedxml/VLSparkleSettings.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLArchivedLibraryRecord.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFolder.h"
#include "model/VLLibraryDevice.h"
#include "model/VLLibraryUpdateScope.h"
#include "model/VLTemplate.h"
#include "platform/VLAlert.h"
#include "platform/VLApplication.h"
#include "platform/VLKeyedUnarchiver.h"
#include "publishing/VLPingService.h"
#include "publishing/VLScheduledPublishJob.h"
#include "servers/VLServer.h"
#include "weblogs/VLTwitterSettings.h"
#include "weblogs/VLWeblog.h"

#include <QCoreApplication>

#include <algorithm>
#include <mutex>

namespace {

// Reads a library from the bytes of a keyed archive and brings an older one up to date in memory.
// libraryWithArchiveData tells the unarchiver which maker serves which class name and then decodes
// the root object; the maker for the library looks at the version first and may ask the user
// instead of decoding. decodeValues fills the lists, stops at a failure, and only then applies the
// steps the version calls for. archivedClasses names the classes that nested decoding accepts. A
// null result comes with an error set.
const QString ArchivedLibraryClassName = QStringLiteral("VLLibrary");
const QString ArchivedFolderClassName = QStringLiteral("VLFolder");
const QString ArchivedFeedClassName = QStringLiteral("VLFeed");
const QString ArchivedFeedAttributesClassName = QStringLiteral("VLFeedAttributes");
const QString ArchivedTemplateClassName = QStringLiteral("VLTemplate");
const QString ArchivedTwitterSettingsClassName = QStringLiteral("VLTwitterSettings");
const QString ArchivedSharingSettingsClassName = QStringLiteral("VLFeedSharingSettings");

// Versions 1 to this one cannot be upgraded here: they lack what the upgrade below builds on.
constexpr qint64 LastUnupgradableVersion = 139;
// Up to this version libraries had weblogs of an old kind and no default upload paths.
constexpr qint64 LastVersionWithoutUploadPaths = 199;
// Up to this version libraries had no devices.
constexpr qint64 LastSingleFileVersion = 299;

// The context is the name of the class, so this free function finds the translations listed under
// VLLibrary. Without a translation the English text comes back.
QString archiveUpgradeTr(const char *text)
{
    return QCoreApplication::translate("VLLibrary", text);
}

// The objects an old library archive makes itself, by class name. Classes that are keyed-archive objects of
// their own (item records, uploads, categories, Sparkle and iTunes settings, weblogs) decode as drafts do.
QHash<QString, VLCodingRegistry::Factory> archivedLibraryFactories()
{
    // Starts from the server makers and adds the others to them. Inserting a name that is already
    // there replaces its maker.
    QHash<QString, VLCodingRegistry::Factory> factories = VLServer::archivedLibraryFactories();
    factories.insert(VLPingService::ArchivedClassName, VLPingService::archivedLibraryFactory());
    factories.insert(ArchivedFolderClassName,
                     VLArchivedLibraryRecord::factoryForNewObject<VLFolder>(ArchivedFolderClassName));
    factories.insert(ArchivedFeedClassName,
                     VLArchivedLibraryRecord::factoryForNewObject<VLFeed>(ArchivedFeedClassName));
    factories.insert(
        ArchivedFeedAttributesClassName,
        VLArchivedLibraryRecord::factoryForNewObject<VLFeedAttributes>(ArchivedFeedAttributesClassName));
    factories.insert(ArchivedTemplateClassName,
                     VLArchivedLibraryRecord::factoryForClassName<VLTemplate>(ArchivedTemplateClassName));
    // Two archived names lead to one class, each through a maker that carries its own name.
    for (const QString &name : {ArchivedTwitterSettingsClassName, ArchivedSharingSettingsClassName})
        factories.insert(name, VLArchivedLibraryRecord::factoryForNewObject<VLTwitterSettings>(name));
    factories.insert(VLFeedImage::ArchivedClassName, VLFeedImage::archivedLibraryFactory());
    factories.insert(VLScheduledPublishJob::ArchivedClassName,
                     VLScheduledPublishJob::archivedLibraryFactory());
    return factories;
}

void registerArchivedLibraryCodingClasses()
{
    // The flag lets the registration happen once per run, however many archives are read; a second
    // thread arriving meanwhile waits until it is done.
    static std::once_flag once;
    std::call_once(once, [] {
        VLFeedItem::registerArchivedClasses();
        VLSparkleSettings::registerCodingClass();
        VLiTunesChannelAttributes::registerCodingClass();
        VLWeblog::archivedClasses();
    });
}

// For a library too old to upgrade: answers whether the user chose a new library over quitting.
bool userChoosesNewLibrary()
{
    const VLAlert alert{
        archiveUpgradeTr("Velmor cannot upgrade your current library."),
        archiveUpgradeTr("Your current library was saved with a version prior to Velmor 1.4. To "
                         "upgrade the library, run Velmor 1.4 or later and then run this "
                         "version."),
        {archiveUpgradeTr("Create New Library"), archiveUpgradeTr("Quit")}};
    // The result is a position in the button list, where 0 is Create New Library. Reordering the
    // buttons means changing this test.
    return alert.runModal() == 0;
}

} // namespace

const QSet<QString> &VLLibrary::archivedClasses()
{
    // Built at the first call and shared afterwards. A class given a maker above is accepted
    // through the factory keys; one that decodes without such a maker has to come in through the
    // sets united below.
    static const QSet<QString> classes = [] {
        // keys() returns a temporary list, held here so that both iterators below belong to the
        // same one.
        const auto names = archivedLibraryFactories().keys();
        // Item records and what they hold; the items themselves live in the feed files.
        QSet<QString> itemRecordClasses = VLFeedItem::archivedClasses();
        itemRecordClasses.remove(VLFeedItem::ClassName);
        return QSet<QString>(names.cbegin(), names.cend())
            .unite(itemRecordClasses)
            .unite(VLWeblog::archivedClasses())
            .unite({ArchivedLibraryClassName, VLSparkleSettings::ClassName,
                    VLiTunesChannelAttributes::ClassName, VLCategory::ClassName});
    }();
    return classes;
}

std::shared_ptr<VLLibrary> VLLibrary::libraryWithArchiveData(const QByteArray &data, VLError *error)
{
    // Has to come before decoding, which relies on this registration for classes that get no maker
    // below.
    registerArchivedLibraryCodingClasses();
    VLKeyedUnarchiver unarchiver(data);
    // An archive may hold these classes under another name, which is mapped to the name used here.
    // Without the second mapping, VLFeedAnnouncementSettings would match no maker, as theirs is
    // set under VLFeedSharingSettings.
    unarchiver.setClassNameForArchivedName(QStringLiteral("VLMobileMeServer"),
                                           QStringLiteral("VLDotMacServer"));
    unarchiver.setClassNameForArchivedName(ArchivedSharingSettingsClassName,
                                           QStringLiteral("VLFeedAnnouncementSettings"));
    // Servers here are the library's own records, not references to the open library's (as in drafts).
    const auto factories = archivedLibraryFactories();
    for (auto it = factories.cbegin(); it != factories.cend(); ++it)
        unarchiver.setFactoryForClassName(it.key(), it.value());

    // Set by the maker below through a reference, which holds because the decoding happens within
    // this method.
    bool declined = false;
    unarchiver.setFactoryForClassName(
        ArchivedLibraryClassName,
        VLArchivedLibraryRecord::factoryWithMaker(
            ArchivedLibraryClassName, [&declined](VLKeyedUnarchiver &coder) -> std::shared_ptr<VLLibrary> {
                // The version is read before anything else because it decides whether the library
                // is decoded at all. Versions 1 to 139 lead to the question; 140 and up are
                // decoded, and so is 0.
                const qint64 version = coder.decodeInt64ForKey(LibraryVersionKey);
                if (version < 1 || version > LastUnupgradableVersion)
                    return VLLibraryObject::initWithCoder<VLLibrary>(coder);
                // The new library takes the place of the root object, so the method goes on as it
                // would for a library that was read.
                if (userChoosesNewLibrary())
                    return VLLibraryObject::create<VLLibrary>();
                // Nothing of the archive is used, whether or not the program ends at once.
                declined = true;
                VLApplication::terminate();
                return nullptr;
            }));

    const auto library = VLArchivedLibraryRecord::decodeRecordForKey<VLLibrary>(
        unarchiver, QStringLiteral("root"), {ArchivedLibraryClassName});
    // Tested before the failure checks: the maker gave null here too, and the user's refusal would
    // otherwise be reported as an archive without a library.
    if (declined) {
        VLError::set(error, VLError::withDescription(VLLibraryErrorDomain, UpgradeDeclinedError,
                                                     archiveUpgradeTr("The library was not upgraded.")));
        return nullptr;
    }
    // A null root need not count as a failure for the unarchiver. Making it one gives the caller a
    // reason along with the null result.
    if (!library && !unarchiver.hasFailed())
        unarchiver.failWithReason(QStringLiteral("The archive holds no library."));
    if (unarchiver.hasFailed()) {
        VLError::set(error, unarchiver.error());
        return nullptr;
    }
    return library;
}

// Reads the records first and upgrades afterwards, since the steps work on lists and feeds that
// must already be there. Version 150 goes through both upgrade blocks, 250 through the second
// only, and 300 through neither.
void VLLibrary::decodeValues(VLKeyedUnarchiver &coder)
{
    // Lasts until the method returns, early returns included, so the inserts made by the upgrade
    // steps fall inside it.
    const UpdateScope scope(*this);
    const QSet<QString> &classes = archivedClasses();
    m_libraryVersion = coder.decodeInt64ForKey(LibraryVersionKey);
    m_templates = VLArchivedLibraryRecord::decodeRecordsForKey<VLTemplate>(coder, TemplatesKey, classes);
    // Runs whatever the version, at a point where the templates are read but the folder tree and
    // the default template are not.
    upgradeTemplates();
    m_rootFolder = VLArchivedLibraryRecord::decodeRecordForKey<VLFolder>(coder, RootFolderKey, classes);
    m_selectedFeed =
        VLArchivedLibraryRecord::decodeRecordForKey<VLFeed>(coder, QStringLiteral("selectedFeed"), classes);
    m_servers = VLArchivedLibraryRecord::decodeRecordsForKey<VLServer>(coder, ServersKey, classes);
    m_weblogs.clear();
    for (const QVariant &value : coder.decodeArrayForKey(WeblogsKey, classes)) {
        // The array holds plain variants, so the type of an entry is checked here. One that is no
        // weblog fails the whole load instead of being skipped.
        const auto weblog = std::dynamic_pointer_cast<VLWeblog>(value.value<VLCodingPointer>());
        if (!weblog) {
            coder.failWithReason(QStringLiteral("A weblog of the library is no weblog."));
            return;
        }
        m_weblogs.append(weblog);
    }
    m_defaultTemplate =
        VLArchivedLibraryRecord::decodeRecordForKey<VLTemplate>(coder, DefaultTemplateKey, classes);
    m_pingServices =
        VLArchivedLibraryRecord::decodeRecordsForKey<VLPingService>(coder, PingServicesKey, classes);
    m_scheduledJobs = VLArchivedObject<VLScheduledPublishJob>::decodeRecordsForKey<VLScheduledPublishJob>(
        coder, ScheduledJobsKey, classes);
    // One check serves the reads above. The steps past it change records and must not start from a
    // partly read library.
    if (coder.hasFailed())
        return;
    // The upgrade and the feed lookups call allFeeds on the root folder without testing it, so a
    // library that has none is refused here.
    if (!m_rootFolder) {
        coder.failWithReason(QStringLiteral("The library has no folder tree."));
        return;
    }

    // The lower bound keeps version 0 out of this block; the next block has no such bound and
    // takes it in.
    if (m_libraryVersion >= 1 && m_libraryVersion <= LastVersionWithoutUploadPaths) {
        // With the list emptied, the Movable Type step further down has nothing to do for versions
        // up to 199 and matters for 200 to 299.
        m_weblogs.clear();
        for (const auto &feed : m_rootFolder->allFeeds())
            feed->feedAttributes()->storeDefaultUploadPaths();
        upgradeTemplatesForVersion2();
        upgradePingServices();
    }
    if (m_libraryVersion <= LastSingleFileVersion) {
        // Replaces the whole list, which afterwards holds this computer alone.
        m_devices = {VLLibraryDevice::currentDevice()};
        for (const auto &weblog : std::as_const(m_weblogs)) {
            if (weblog->weblogSoftware() == VLWeblog::MovableTypeSoftware)
                weblog->storeDecodedUserName(QString());
        }
        // remove_if moves the servers to keep to the front, in their order, and erase drops the
        // rest. The list is edited directly, so no undo is registered and no list observer is
        // called.
        m_servers.erase(
            std::remove_if(m_servers.begin(), m_servers.end(),
                           [](const auto &server) { return server->protocol() == VLServerProtocolMobileMe; }),
            m_servers.end());
    }
}

// Appends the built-in services the library lacks. A listed service counts as present if it is
// equal or merely has the same identifier, so one whose details differ keeps its place and gets no
// double.
void VLLibrary::upgradePingServices()
{
    for (const auto &builtIn : VLPingService::builtInPingServices()) {
        const bool present =
            std::any_of(m_pingServices.cbegin(), m_pingServices.cend(), [&builtIn](const auto &service) {
                // A second record with an identifier already listed would stay hidden from
                // pingServiceWithIdentifier, which returns the first match.
                return service->isEqual(*builtIn) ||
                       service->libraryObjectIdentifier() == builtIn->libraryObjectIdentifier();
            });
        // The size is read anew for each insertion, so the added services keep the built-in order.
        if (!present)
            insertObjectInPingServicesAtIndex(builtIn, m_pingServices.size());
    }
}
