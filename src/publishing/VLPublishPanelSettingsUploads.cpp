// The publish sheet's list of files: which records are listed and where each goes, the confirm step's
// checks, and what publishing writes back and hands to the job.

#include "VLPublishPanelSettings.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLStringFileNames.h"
#include "platform/VLClock.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLConnectionCheck.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLFileUpload.h"
#include "publishing/VLImageUpload.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "publishing/VLPublishJob.h"
#include "servers/VLFTPServer.h"
#include "servers/VLServer.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString publishUploadsText(const char *text)
{
    return QCoreApplication::translate("VLPublishPanel", text);
}

// The first thing missing from the server record; a missing user name outranks a missing address.
std::optional<VLAlert> serverRecordProblem(const VLServer &server)
{
    if (server.webAddress().isEmpty())
        return VLAlert(publishUploadsText("Server web address is empty."),
                       publishUploadsText("Enter the address of the web site for this server and try again."));
    if (server.name().isEmpty())
        return VLAlert(publishUploadsText("Server name is empty."),
                       publishUploadsText("Enter a descriptive name for the server and try again."));
    // User name and address are asked of FTP servers only; for another kind of server the web
    // address and the name are enough. A missing password is no problem here, as
    // serversWithoutPassword collects those.
    const auto *ftpServer = dynamic_cast<const VLFTPServer *>(&server);
    if (!ftpServer)
        return std::nullopt;
    if (ftpServer->userName().isEmpty())
        return VLAlert(publishUploadsText("User name is empty."), publishUploadsText("Enter a user name and try again."));
    if (ftpServer->address().isEmpty())
        return VLAlert(publishUploadsText("Server address is empty."),
                       publishUploadsText("Enter an address for the server and try again."));
    return std::nullopt;
}

} // namespace

void VLPublishPanelSettings::updateFileUploads()
{
    m_fileUploads.clear();
    // From here on a change of a role's server also reaches the listed records. The rows are made
    // afresh from the records, so ticks changed in the old rows are lost unless saveSettings has
    // written them back. Without a server the list stays empty.
    m_listIsForFeed = true;
    if (m_server) {
        VLUploadDictionaryPointer feedRow = fileDictionaryForUpload(m_feedUpload);
        feedRow->isFeed = true;
        m_fileUploads.append(feedRow);
        for (const std::shared_ptr<VLFileUpload> &record : VLPublishJob::markedUploadsOfFeed(*m_feed)) {
            if (record->localFileExists())
                m_fileUploads.append(fileDictionaryForUpload(record));
        }
    }
    changed();
}

VLUploadDictionaryPointer VLPublishPanelSettings::fileDictionaryForUpload(const std::shared_ptr<VLFileUpload> &upload) const
{
    // A server the record answers itself wins, together with the record's folder. Otherwise the
    // role decides: an image without a server, with the images flag off, images server B and
    // folder "pics", goes to "pics" on B. With the flag on it goes to the feed's server and
    // folder.
    std::shared_ptr<VLServer> server = upload->actualServer();
    QString folder = upload->serverPath();
    if (!server) {
        const auto followRole = [&](bool useFeedSettings, const std::shared_ptr<VLServer> &roleServer,
                                    const QString &rolePath) {
            if (useFeedSettings) {
                server = m_server;
                folder = m_serverPath;
            } else if (roleServer) {
                server = roleServer;
                folder = rolePath;
            }
        };
        if (dynamic_cast<const VLImageUpload *>(upload.get()))
            followRole(m_imagesUseFeedSettings, m_imagesServer, m_imagesPath);
        else if (dynamic_cast<const VLEnclosureUpload *>(upload.get()))
            followRole(m_enclosuresUseFeedSettings, m_enclosuresServer, m_enclosuresPath);
        // This catches records that are neither images nor enclosures, and roles with neither the
        // flag nor a server. It also catches the flag being on without a feed server, in which
        // case server and folder both end up null.
        if (!server) {
            server = m_server;
            folder = server ? upload->defaultPathForServer(*server) : QString();
        }
    }
    auto row = std::make_shared<VLUploadDictionary>();
    row->fileUpload = upload;
    // filePath leaves out the server's own path, which goes into serverFilePath only. saveSettings
    // cuts the record's folder out of filePath, so adding the server's path here would store it in
    // the record as part of the folder.
    row->filePath = VLString::stringByAppendingPathComponents(folder, {upload->serverFilename()});
    const QString sitePath = server ? server->path() : QString();
    row->serverFilePath =
        sitePath.isEmpty() ? row->filePath : VLString::stringByAppendingPathComponents(sitePath, {row->filePath});
    row->localFilename = upload->localFilename();
    // The tick is a copy: changing it in the row does not touch the record until saveSettings
    // runs.
    row->uploadNextTime = upload->uploadNextTime();
    row->server = server;
    return row;
}

void VLPublishPanelSettings::setUploadNextTime(qsizetype row, bool uploadNextTime)
{
    // An index outside the list is ignored and does not count as a change.
    if (row < 0 || row >= m_fileUploads.size())
        return;
    m_fileUploads.at(row)->uploadNextTime = uploadNextTime;
    changed();
}

std::optional<VLAlert> VLPublishPanelSettings::confirmStepProblem() const
{
    // The rest of the method dereferences m_server, so a missing server has to be answered here.
    if (!m_server)
        return setupStepProblem();
    const QUrl serverURL = m_server->URL();
    const VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    if (!serverURL.isLocalFile() && !defaults.boolForKey(QStringLiteral("SkipConnectionCheck"))) {
        if (defaults.boolForKey(QStringLiteral("ServerDebug")))
            VLLog::log("Checking connection to: %@", serverURL.toString());
        if (std::optional<VLAlert> unreachable = VLConnectionCheck::alertForConnectionToURL(serverURL))
            return unreachable;
    }
    // Worked out here but returned last, so problems with the files are told first. If the server
    // has no name and a ticked file is missing, the user hears about the file, and about the name
    // only on the next try.
    const std::optional<VLAlert> serverProblem = serverRecordProblem(*m_server);
    qsizetype ticked = 0;
    for (const VLUploadDictionaryPointer &row : m_fileUploads) {
        // A missing file blocks publishing only while its row is ticked, which is why unchecking
        // it is offered as a way out. A folder at that path counts as missing too.
        if (!row->uploadNextTime)
            continue;
        ++ticked;
        if (!QFileInfo(row->localFilename).isFile())
            return VLAlert(publishUploadsText("A file to be uploaded could not be found."),
                           publishUploadsText("File \"%1\" could not be found. Move the file back to its original "
                                              "location, or uncheck the file.")
                               .arg(row->localFilename));
    }
    if (ticked == 0)
        return VLAlert(publishUploadsText("No files to publish."),
                       publishUploadsText("No files are selected to be published. Choose to publish the feed or an "
                                          "enclosure upload and try again."));
    return serverProblem;
}

QList<VLUploadDictionaryPointer> VLPublishPanelSettings::prepareJobFiles()
{
    setCurrentStep(2);
    const std::shared_ptr<VLFeedAttributes> &attributes = m_feed->feedAttributes();
    // The date has to be set before saveSettings below, which saves the feed.
    if (attributes->autoUpdatePubDate())
        m_feed->setPubDate(VLClock::now());

    QList<VLUploadDictionaryPointer> jobFiles;
    VLUploadDictionaryPointer feedRow;
    for (const VLUploadDictionaryPointer &row : std::as_const(m_fileUploads)) {
        // The feed's row is known by its record and held back even when it is unticked, so that it
        // never lands among the other files. From a ticked feed, a ticked image, an unticked
        // enclosure and a ticked one, the job gets the image, the second enclosure and then the
        // feed.
        if (row->fileUpload == m_feedUpload) {
            feedRow = row;
            continue;
        }
        if (!row->uploadNextTime)
            continue;
        VLUploadDictionaryPointer file = row;
        // The job sends the picture as the feed shows it; the list keeps pointing at the record's own file.
        if (const auto *image = dynamic_cast<const VLImageUpload *>(row->fileUpload.get())) {
            file = std::make_shared<VLUploadDictionary>(*row);
            file->localFilename = image->generatedImageFilename();
        }
        jobFiles.append(file);
    }
    saveSettings();
    // The feed file keeps the feed's own path: the job writes the feed for its published address when it
    // starts, after the settings above are stored.
    if (feedRow && feedRow->uploadNextTime) {
        auto file = std::make_shared<VLUploadDictionary>(*feedRow);
        file->isFeed = true;
        jobFiles.append(file);
    }
    attributes->setShowPublishConfirmation(m_showPublishConfirmation);
    return jobFiles;
}

void VLPublishPanelSettings::saveSettings()
{
    VLFeedAttributes &attributes = *m_feed->feedAttributes();
    attributes.setServer(m_server);
    attributes.setServerFilename(m_serverFilename);
    attributes.setServerPath(m_serverPath);
    attributes.setEnclosuresServer(m_enclosuresServer);
    attributes.setEnclosuresPath(m_enclosuresPath);
    attributes.setImagesServer(m_imagesServer);
    attributes.setImagesPath(m_imagesPath);
    attributes.setWeblog(m_weblog);
    // Unticked rows are written back as well, otherwise their records would keep the old tick.
    for (const VLUploadDictionaryPointer &row : std::as_const(m_fileUploads)) {
        VLFileUpload &record = *row->fileUpload;
        // The folder is what stands before the last slash: "pics/a.png" gives "pics", while
        // "a.png" has no slash and gives a null string.
        const qsizetype slash = row->filePath.lastIndexOf(u'/');
        record.setServerPath(slash < 0 ? QString() : row->filePath.left(slash));
        record.setUploadNextTime(row->uploadNextTime);
        // The URLs are updated after the folder is set, so that they can take the new one into
        // account.
        if (auto *enclosure = dynamic_cast<VLEnclosureUpload *>(&record))
            enclosure->updateEnclosureURL();
        else if (auto *thumbnail = dynamic_cast<VLMediaThumbnailImageUpload *>(&record))
            thumbnail->updateThumbnailURL();
    }
    m_feed->save();
}

QList<std::shared_ptr<VLServer>> VLPublishPanelSettings::serversWithoutPassword() const
{
    QList<std::shared_ptr<VLServer>> servers;
    for (const VLUploadDictionaryPointer &row : m_fileUploads) {
        const std::shared_ptr<VLServer> &server = row->server;
        // The servers are compared by pointer, so one server shared by five rows is listed once,
        // while two separate records with equal contents would both be listed. Rows count whether
        // they are ticked or not, and rows without a server are passed over.
        if (server && server->isPasswordRequired() && server->password().isEmpty() && !servers.contains(server))
            servers.append(server);
    }
    return servers;
}
