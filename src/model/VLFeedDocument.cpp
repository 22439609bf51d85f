// VLFeed as a feed document: a folder that carries the feed out of the library with everything it
// publishes with, and back into a library.

#include "VLFeed.h"

#include "feedxml/VLFeedXMLWriter.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedDocumentImport.h"
#include "model/VLTemplate.h"
#include "publishing/VLPingService.h"
#include "servers/VLServer.h"

#include <QDir>
#include <QFileInfo>

// The import looks for these same names and extensions. Changing one would make it pass over that
// part of documents written before.
const QString VLFeed::DocumentXMLFilename = QStringLiteral("feed.xml");
const QString VLFeed::DocumentServersFolderName = QStringLiteral("Servers");
const QString VLFeed::DocumentServerExtension = QStringLiteral("vlserver");
const QString VLFeed::DocumentPingServiceExtension = QStringLiteral("vlping");

namespace {

bool writeDocumentRecord(VLLibraryObject &record, const QString &folder, const QString &extension,
                         VLError *error)
{
    // The name has to be the record's identifier, because the import ignores a record file whose
    // name differs from the identifier inside.
    const QString name = record.libraryObjectIdentifier() + u'.' + extension;
    return record.writeToURL(QUrl::fromLocalFile(folder + u'/' + name), error);
}

} // namespace

// Stops at the first failure and leaves what has been written so far in place. writeToURL comes
// first, as the later files go into the document folder.
bool VLFeed::writeSelfContainedFeedToURL(const QUrl &url, VLError *error)
{
    const QString document = url.toLocalFile();
    if (!writeToURL(url, error))
        return false;
    // The feed file gets this fixed name whatever the feed calls it in its library, since the
    // import copies from that name.
    if (!VLFeedXMLWriter::writeXMLToFile(*this, document + u'/' + DocumentXMLFilename, error))
        return false;

    const QString servers = document + u'/' + DocumentServersFolderName;
    // A folder that is already there is used as it is; mkdir alone would fail on it.
    if (!QFileInfo(servers).isDir() && !QDir().mkdir(servers)) {
        VLError::set(error, VLError::fromErrno(errno, QStringLiteral("The folder “%1” couldn't be created.")
                                                          .arg(DocumentServersFolderName)));
        return false;
    }
    // A server used in two of the three roles is written to the same file name twice, so the
    // document holds one record for it. Roles without a server are skipped.
    for (const auto &server : {m_feedAttributes->server(), m_feedAttributes->imagesServer(),
                               m_feedAttributes->enclosuresServer()}) {
        if (server && !writeDocumentRecord(*server, servers, DocumentServerExtension, error))
            return false;
    }
    for (const auto &service : m_feedAttributes->pingServices()) {
        if (!writeDocumentRecord(*service, servers, DocumentPingServiceExtension, error))
            return false;
    }

    // A template of the feed's own travels inside "Feed Attributes"; a library template needs its own file.
    const std::shared_ptr<VLTemplate> &itemTemplate = m_feedAttributes->itemTemplate();
    // Goes beside the feed file and not into the servers folder, because the import searches only
    // the top level for templates.
    if (itemTemplate && itemTemplate->templateType() != VLTemplate::FeedTemplateType &&
        !writeDocumentRecord(*itemTemplate, document, VLTemplate::PathExtension, error))
        return false;
    return true;
}

std::shared_ptr<VLFeed> VLFeed::importSelfContainedFeedFromURL(const QUrl &url,
                                                               const std::shared_ptr<VLFolder> &folder,
                                                               VLError *error)
{
    return VLFeedDocumentImport(url, folder).run(error);
}
