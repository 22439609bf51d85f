/*
 * Brings a feed document into the open library, or takes its additions out again when a step
 * fails. run goes through a fixed order: refuse links, add servers and ping services, add
 * templates, make the feed, copy its XML file and load it. The records come before the feed
 * because the feed refers to them by identifier. Each step notes in the members what it added, and
 * rollBack works from these notes in the opposite order. A record the library already has is kept,
 * except that a server with another protocol is added under a new identifier, which remapServers
 * then puts into the feed.
 */
#include "VLFeedDocumentImport.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringFileNames.h"
#include "model/VLStringText.h"
#include "model/VLTemplate.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLPingService.h"
#include "servers/VLServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>

namespace {

QString feedDocumentTr(const char *text)
{
    return QCoreApplication::translate("VLFeedDocumentImport", text);
}

VLError feedDocumentError(const QString &description, const QString &reason = {})
{
    return VLError::withDescription(VLErrorDomain::Cocoa, 259, description, reason);
}

// Entries sorted by name, so that a document is always read in the same order; none when it cannot be
// listed.
QStringList feedDocumentEntries(const QString &folder, bool *listed = nullptr)
{
    const QDir directory(folder);
    // An empty list means either an empty folder or a missing one; this flag lets a caller tell
    // them apart.
    if (listed)
        *listed = directory.exists();
    return directory.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                               QDir::Name);
}

// A record file counts only when it is named by the identifier it holds: the name decides which library
// record it is matched with, so a file that claims another identifier inside could slip in under a
// name the import trusted. An unreadable file passes, for the reader to report.
bool isRecordFileNamedByIdentifier(const QString &path, const QString &identifier)
{
    // An ignored file is not a failure: the callers pass over it and go on with the next entry.
    if (!VLString::isUUIDString(identifier)) {
        VLLog::log("Ignoring record file whose name is no identifier: %@", path);
        return false;
    }
    const std::optional<QVariantMap> dictionary =
        VLLibraryObject::dictionaryFromPropertyListFileAtURL(QUrl::fromLocalFile(path), nullptr);
    if (!dictionary)
        return true;
    // The comparison is exact, so a name that differs from the identifier only in letter case is
    // ignored too.
    if (dictionary->value(VLLibraryObject::LibraryObjectIdentifierKey).toString() == identifier)
        return true;
    VLLog::log("Ignoring record file whose name is not its identifier: %@", path);
    return false;
}

// A feed file name from a document must stay one name inside the folder's directory.
bool isPlainFilename(const QString &name)
{
    // "feed.xml" passes, while "../feed.xml" fails for its slash and ".." by name. A null
    // character is refused because it would end the path early in system calls.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(QChar(0));
}

// Takes out the last added object first. Callers have to name T themselves, since it cannot be
// deduced from a lambda passed as a std::function.
template <typename T> void removeAddedObjects(const QList<std::shared_ptr<T>> &objects,
                                              const std::function<void(const std::shared_ptr<T> &)> &remove)
{
    for (auto it = objects.crbegin(); it != objects.crend(); ++it)
        remove(*it);
}

} // namespace

// cleanPath drops a trailing slash, so that the names appended later give plain paths. The library
// is taken once here and may be null, which run tests before using it.
VLFeedDocumentImport::VLFeedDocumentImport(const QUrl &url, std::shared_ptr<VLFolder> folder)
    : m_documentPath(QDir::cleanPath(url.toLocalFile())), m_folder(std::move(folder)),
      m_library(VLLibraryManager::sharedManager().library())
{
}

std::shared_ptr<VLFeed> VLFeedDocumentImport::run(VLError *error)
{
    // Both early checks come before anything is added, so they return without a rollback.
    if (!m_library || !m_folder) {
        VLError::set(error, feedDocumentError(feedDocumentTr("The feed couldn't be imported."),
                                              feedDocumentTr("No library is open.")));
        return nullptr;
    }
    if (!QFileInfo(m_documentPath).isDir()) {
        VLError::set(error, feedDocumentError(feedDocumentTr("The feed couldn't be imported."),
                                              feedDocumentTr("The feed document is not a folder.")));
        return nullptr;
    }
    // The && chain fixes the order and stops at the first failure. The link check has to stay in
    // front, as the later steps open files of the document.
    const bool imported = refuseLinkedEntries(error) && importServers(error) && importTemplates(error) &&
                          makeFeed(error) && copyFeedFile(error);
    if (!imported) {
        rollBack();
        return nullptr;
    }
    // Loading waits until the feed file has been copied into the folder. A failure here still
    // undoes the whole import.
    if (!m_feed->isLoaded() && !m_feed->loadData(error)) {
        rollBack();
        return nullptr;
    }
    return m_feed;
}

bool VLFeedDocumentImport::refuseLinkedEntries(VLError *error) const
{
    // A link inside a document would have the import read (or the copy take) a file anywhere on the
    // computer. QDirIterator does not descend through links without FollowSymlinks.
    QDirIterator it(m_documentPath, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    // Hidden entries are walked as well, and QDir::System makes links with a missing target show
    // up. The first link found ends the import.
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink()) {
            VLLog::log("Refusing feed document with a symbolic link: %@", info.filePath());
            VLError::set(error, feedDocumentError(
                                    feedDocumentTr("The feed couldn't be imported."),
                                    feedDocumentTr("The feed document contains the symbolic link “%1”.")
                                        .arg(QDir(m_documentPath).relativeFilePath(info.filePath()))));
            return false;
        }
    }
    return true;
}

bool VLFeedDocumentImport::importServers(VLError *error)
{
    // A document without records is no error.
    const QString folder = m_documentPath + u'/' + VLFeed::DocumentServersFolderName;
    // A missing folder gives an empty list, so the loop does not run.
    for (const QString &name : feedDocumentEntries(folder)) {
        const QFileInfo info(folder + u'/' + name);
        const QString identifier = info.completeBaseName();
        // Stays true for files with other extensions and for ignored records; only a record that
        // was tried and failed ends the import.
        bool imported = true;
        if (info.suffix() == VLFeed::DocumentServerExtension) {
            if (isRecordFileNamedByIdentifier(info.filePath(), identifier))
                imported = importServer(info.filePath(), identifier, error);
        } else if (info.suffix() == VLFeed::DocumentPingServiceExtension) {
            if (isRecordFileNamedByIdentifier(info.filePath(), identifier))
                imported = importPingService(info.filePath(), identifier, error);
        }
        if (!imported)
            return false;
    }
    return true;
}

// Four cases. A server unknown to the library is added under its own identifier. A known one with
// the same protocol is left as the library has it, and so is one whose protocol cannot be read
// from the document. A known one with another protocol is added beside it under a new identifier.
bool VLFeedDocumentImport::importServer(const QString &path, const QString &identifier, VLError *error)
{
    const QUrl url = QUrl::fromLocalFile(path);
    const std::shared_ptr<VLServer> existing = m_library->serverWithIdentifier(identifier);
    if (existing) {
        qint32 protocol = 0;
        VLError protocolError;
        // Not a failure of the import, since the library has a server of this identifier that the
        // feed can use.
        if (!VLServer::getProtocolForServerFileAtURL(&protocol, url, &protocolError)) {
            VLLog::log("Cannot get protocol for new server, keeping library version: %@", protocolError);
            return true;
        }
        if (protocol == existing->protocol())
            return true;
    }
    VLError readError;
    const std::shared_ptr<VLServer> server = VLServer::serverWithFileAtURL(url, &readError);
    if (!server) {
        // No server and no error together are reported as an unknown protocol, so that the caller
        // does not get a failure without a reason.
        if (readError.isNull())
            readError = feedDocumentError(feedDocumentTr("The server “%1” couldn't be read.").arg(identifier),
                                          feedDocumentTr("The server's protocol is unknown."));
        if (existing)
            VLLog::log("Cannot create new server: %@", readError);
        VLError::set(error, readError);
        return false;
    }
    // Say the library holds server A with protocol 1 and the document's A has protocol 2. The new
    // server gets identifier B and the map records A to B. The identifier changes before
    // addServer, so the library does not get two servers called A.
    if (existing) {
        const QString newIdentifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        server->setLibraryObjectIdentifier(newIdentifier);
        m_identifierMap.insert(identifier, newIdentifier);
    }
    m_library->addServer(server);
    // Only servers added here are noted. A kept library server must not be in this list, or a
    // rollback would remove it.
    m_addedServers.append(server);
    return true;
}

bool VLFeedDocumentImport::importPingService(const QString &path, const QString &identifier, VLError *error)
{
    // A known ping service is kept without comparing its contents, and it is not noted for the
    // rollback.
    if (m_library->pingServiceWithIdentifier(identifier))
        return true;
    const auto service = VLLibraryObject::initWithFileAtURL<VLPingService>(QUrl::fromLocalFile(path), error);
    if (!service)
        return false;
    m_library->addPingService(service);
    m_addedPingServices.append(service);
    return true;
}

bool VLFeedDocumentImport::importTemplates(VLError *error)
{
    bool listed = false;
    const QStringList entries = feedDocumentEntries(m_documentPath, &listed);
    // Unlike the servers folder, the document itself has to exist, so this is an error.
    if (!listed) {
        VLError::set(error, VLError::fromErrno(ENOENT, feedDocumentTr("The feed document couldn't be read.")));
        return false;
    }
    for (const QString &name : entries) {
        const QFileInfo info(m_documentPath + u'/' + name);
        const QString identifier = info.completeBaseName();
        // The suffix is tested first, so that only template files are opened. isFile leaves out a
        // folder that has the extension, and a template the library already has is kept.
        if (info.suffix() != VLTemplate::PathExtension || !info.isFile() ||
            !isRecordFileNamedByIdentifier(info.filePath(), identifier) ||
            m_library->templateWithLibraryObjectIdentifier(identifier))
            continue;
        const auto itemTemplate =
            VLLibraryObject::initWithFileAtURL<VLTemplate>(QUrl::fromLocalFile(info.filePath()), error);
        // An unreadable template passes the name check above and ends the import here, with the
        // reader's error.
        if (!itemTemplate)
            return false;
        m_library->addTemplate(itemTemplate);
        m_addedTemplates.append(itemTemplate);
    }
    return true;
}

bool VLFeedDocumentImport::makeFeed(VLError *error)
{
    // The feed's reader keeps a new feed's record when the document's cannot be read; a document
    // without a readable record holds no feed.
    const QUrl recordURL = QUrl::fromLocalFile(m_documentPath + u'/' + VLFeed::FeedAttributesFilename);
    if (!VLLibraryObject::dictionaryFromPropertyListFileAtURL(recordURL, error))
        return false;
    VLError readError;
    m_feed = VLFeed::initWithFileAtURL(QUrl::fromLocalFile(m_documentPath), &readError);
    // A feed without its attributes or iTunes attributes counts as no feed, because later steps
    // use them without a test.
    if (!m_feed || !m_feed->feedAttributes() || !m_feed->iTunesAttributes()) {
        if (readError.isNull())
            readError = feedDocumentError(feedDocumentTr("The feed couldn't be imported."),
                                          feedDocumentTr("The feed document holds no feed."));
        VLError::set(error, readError);
        m_feed.reset();
        return false;
    }
    if (!isPlainFilename(m_feed->filename())) {
        VLLog::log("Feed document names no plain feed file, using feed.xml: %@", m_feed->filename());
        m_feed->setFilenameWithoutRename(VLFeed::DocumentXMLFilename);
    }

    m_folder->addFeed(m_feed);
    m_feed->setParentFolder(m_folder);
    // Set before saving, so that a failed save also has the feed taken out of the folder again.
    m_feedAdded = true;
    if (!m_feed->saveInLibrary(error))
        return false;
    remapServers();
    return true;
}

void VLFeedDocumentImport::remapServers()
{
    // Without renamed servers, the identifiers in the record already lead to the right library
    // entries.
    if (m_identifierMap.isEmpty())
        return;
    // The old identifiers are read from the document's record and not from the feed, because in
    // the library they belong to the servers with the other protocol.
    const QUrl recordURL = QUrl::fromLocalFile(m_documentPath + u'/' + VLFeed::FeedAttributesFilename);
    const std::optional<QVariantMap> dictionary =
        VLLibraryObject::dictionaryFromPropertyListFileAtURL(recordURL, nullptr);
    if (!dictionary)
        return;
    VLFeedAttributes &record = *m_feed->feedAttributes();
    // Ties each server role to its key in the record, its path's key and the two setters, so that
    // one loop handles the three roles.
    struct ServerSetting
    {
        const char *serverKey;
        void (VLFeedAttributes::*setServer)(std::shared_ptr<VLServer>);
        const char *pathKey;
        void (VLFeedAttributes::*setPath)(const QString &);
    };
    static const ServerSetting settings[] = {
        {"server", &VLFeedAttributes::setServer, "serverPath", &VLFeedAttributes::setServerPath},
        {"imagesServer", &VLFeedAttributes::setImagesServer, "imagesPath", &VLFeedAttributes::setImagesPath},
        {"enclosuresServer", &VLFeedAttributes::setEnclosuresServer, "enclosuresPath",
         &VLFeedAttributes::setEnclosuresPath},
    };
    for (const ServerSetting &setting : settings) {
        // With A mapped to B and "imagesServer" holding A, the images server becomes B and its
        // path is set again. A role without a server, or with one that kept its identifier, finds
        // no entry in the map and is skipped.
        const QString oldIdentifier = dictionary->value(QLatin1String(setting.serverKey)).toString();
        const QString newIdentifier = m_identifierMap.value(oldIdentifier);
        if (newIdentifier.isEmpty())
            continue;
        // The path again after the server, since setting a server may change it.
        (record.*setting.setServer)(m_library->serverWithIdentifier(newIdentifier));
        (record.*setting.setPath)(dictionary->value(QLatin1String(setting.pathKey)).toString());
    }
}

bool VLFeedDocumentImport::copyFeedFile(VLError *error)
{
    const QString directory = m_folder->absoluteFilename();
    // The folder may already hold a file of this name. The feed is given the unique name before
    // the copy, so both agree. QFile::copy does not overwrite, so a taken name would make the copy
    // fail.
    const QString name = VLString::makeFilenameUniqueInDirectory(m_feed->filename(), directory);
    m_feed->setFilenameWithoutRename(name);
    const QUrl source = QUrl::fromLocalFile(m_documentPath + u'/' + VLFeed::DocumentXMLFilename);
    const QUrl destination = QUrl::fromLocalFile(directory + u'/' + name);

    VLFileCoordinator coordinator;
    // The copy runs inside a coordinated write, which runs inside a coordinated read. The inner
    // result is returned outwards, so a failed copy makes the whole method false.
    return coordinator.coordinateReadingItemAtURL(source, error, [&](const QUrl &from, VLError *readError) {
        return coordinator.coordinateWritingItemAtURL(
            destination, VLFileCoordinator::WritingNormally, readError,
            [&](const QUrl &to, VLError *writeError) {
                QFile file(from.toLocalFile());
                if (!QFileInfo(file).isFile() || !file.copy(to.toLocalFile())) {
                    // QFile::copy gives only true or false, so the error code is chosen here:
                    // ENOENT when the source does not exist, EIO for anything else.
                    VLError::set(writeError,
                                 VLError::fromErrno(QFileInfo::exists(from.toLocalFile()) ? EIO : ENOENT,
                                                    feedDocumentTr("The file “%1” couldn't be copied.")
                                                        .arg(VLFeed::DocumentXMLFilename)));
                    return false;
                }
                // Noted only after a successful copy, so that the rollback deletes the file made
                // here and not one that was in the way.
                m_copiedFilePath = to.toLocalFile();
                return true;
            });
    });
}

void VLFeedDocumentImport::rollBack()
{
    // The user did not make these changes one by one: none of them may be undone or redone.
    const VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
    // An empty path means that the import did not get as far as the copy. The rollback can start
    // from any step, so each part tests what was really done.
    if (!m_copiedFilePath.isEmpty())
        QFile::remove(m_copiedFilePath);
    // The feed goes before the templates and servers it refers to. If its library folder cannot be
    // removed, this is only logged and the rest is still taken back.
    if (m_feed && m_feedAdded) {
        VLError removeError;
        if (!m_feed->removeFromLibrary(&removeError))
            VLLog::log("Cannot remove library folder of failed import: %@", removeError);
        m_folder->removeFeed(m_feed);
    }
    removeAddedObjects<VLTemplate>(m_addedTemplates,
                                   [this](const auto &itemTemplate) { m_library->removeTemplate(itemTemplate); });
    removeAddedObjects<VLPingService>(m_addedPingServices, [this](const auto &service) {
        // Ping services are removed by index, so the position is looked up at this moment; one
        // that is no longer listed is skipped.
        const qsizetype index = m_library->pingServices().indexOf(service);
        if (index >= 0)
            m_library->removeObjectFromPingServicesAtIndex(index);
    });
    // The servers were added first and so go last.
    removeAddedObjects<VLServer>(m_addedServers,
                                 [this](const auto &server) { m_library->removeServer(server); });
}
