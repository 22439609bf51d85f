// The publish sheet's settings: opening a feed, the setters and what each one sets in turn, the addresses
// the settings give, and the setup step's check.

#include "VLPublishPanelSettings.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLStringFileNames.h"
#include "model/VLURLExtensions.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLFileUpload.h"
#include "publishing/VLImageUpload.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "servers/VLServer.h"

#include <QCoreApplication>

namespace {

QString publishPanelText(const char *text)
{
    // The context name is part of the key Qt looks a text up by, so a text asked for under another
    // context comes out untranslated.
    return QCoreApplication::translate("VLPublishPanel", text);
}

} // namespace

VLPublishPanelSettings::VLPublishPanelSettings() = default;
VLPublishPanelSettings::~VLPublishPanelSettings() = default;

void VLPublishPanelSettings::changed() const
{
    // Calling an empty std::function throws, so the handler is optional only because of this test.
    // One setter can fire it several times: setServer runs through other setters before its own
    // changed(), so the handler can see settings that are only partly updated.
    if (m_changeHandler)
        m_changeHandler();
}

bool VLPublishPanelSettings::openFeed(const std::shared_ptr<VLFeed> &feed)
{
    m_listIsForFeed = false;
    m_feed = feed;
    // The record has to exist before the setters below run, because setServer, setServerPath and
    // setServerFilename each pass their value on to it.
    m_feedUpload = VLFileUpload::fileUploadWithPath(feed->absoluteFilename());
    m_feedUpload->setServer(m_server);
    m_feedUpload->setServerPath(m_serverPath);
    m_feedUpload->setServerFilename(m_serverFilename);
    m_feedUpload->setUploadNextTime(true);

    const VLFeedAttributes &attributes = *feed->feedAttributes();
    // Each server goes in before its folder, because the server setters replace folders with the
    // server's defaults. A stored images folder copied in before setImagesServer could be
    // overwritten.
    setServer(attributes.server());
    setServerPath(attributes.serverPath());
    setServerFilename(attributes.serverFilename());
    setImagesServer(attributes.imagesServer());
    setImagesPath(attributes.imagesPath());
    setEnclosuresServer(attributes.enclosuresServer());
    setEnclosuresPath(attributes.enclosuresPath());
    setWeblog(attributes.weblog());
    setShowPublishConfirmation(attributes.showPublishConfirmation());

    bool ask = m_showPublishConfirmation;
    if (m_serverFilename.isEmpty()) {
        setServerFilename(VLString::stringSanitizedForOnlineFileName(feed->filename()));
        ask = true;
    }
    if (!m_server)
        ask = true;
    return ask;
}

bool VLPublishPanelSettings::showsSheet(bool askFlag, bool alternateHeld, bool leftButtonRelease)
{
    if (alternateHeld)
        return askFlag || leftButtonRelease;
    return askFlag;
}

void VLPublishPanelSettings::evaluateUseFeedSettingsFlags()
{
    // Two empty folders are the same folder; an empty one and a named one are not.
    const auto samePath = [](const QString &path, const QString &other) {
        // For QString, == treats a null string and an empty one as equal, so isNull is what tells
        // them apart: two null strings match, while a null one against "" does not.
        return path.isNull() == other.isNull() && path == other;
    };
    // Without an images server of its own defaultImagesServer answers m_server, so the folder
    // alone decides: "feeds" against "feeds" sets the flag, "pics" against "feeds" clears it. The
    // flags are assigned directly, because switching them on through their setters would also
    // overwrite the role's server and folder.
    m_imagesUseFeedSettings = defaultImagesServer() == m_server && samePath(m_imagesPath, m_serverPath);
    m_enclosuresUseFeedSettings = defaultEnclosuresServer() == m_server && samePath(m_enclosuresPath, m_serverPath);
    changed();
}

void VLPublishPanelSettings::setCurrentStep(int step)
{
    m_currentStep = step;
    changed();
}

void VLPublishPanelSettings::setServer(const std::shared_ptr<VLServer> &server)
{
    const std::shared_ptr<VLServer> oldServer = m_server;
    // The new server must be in place before the roles are cleared, since setRoleServer takes the
    // default folder from m_server when a role has none.
    m_server = server;
    m_feedUpload->setServer(server);
    if (m_imagesUseFeedSettings)
        setImagesServer(nullptr);
    if (m_enclosuresUseFeedSettings)
        setEnclosuresServer(nullptr);
    serverDidChange(oldServer);
    changed();
}

void VLPublishPanelSettings::serverDidChange(const std::shared_ptr<VLServer> &oldServer)
{
    // The feed still holds its stored server here, which decides the folder. With A stored under
    // "blog", choosing B gives B's default feeds folder, and going back to A brings "blog" back.
    // Choosing A while it is already set leaves an edited folder alone.
    const std::shared_ptr<VLServer> &storedServer = m_feed->feedAttributes()->server();
    if (oldServer != m_server && m_server == storedServer)
        setServerPath(m_feed->feedAttributes()->serverPath());
    else if (m_server != storedServer)
        setServerPath(m_server ? m_server->defaultFeedsPath() : QString());
    if (!m_enclosuresServer)
        setEnclosuresPath(m_server ? m_server->defaultEnclosuresPath() : QString());
    if (!m_imagesServer)
        setImagesPath(m_server ? m_server->defaultImagesPath() : QString());
}

void VLPublishPanelSettings::setServerPath(const QString &path)
{
    m_serverPath = path;
    m_feedUpload->setServerPath(path);
    if (m_imagesUseFeedSettings)
        setImagesPath(path);
    if (m_enclosuresUseFeedSettings)
        setEnclosuresPath(path);
    changed();
}

void VLPublishPanelSettings::setServerFilename(const QString &filename)
{
    m_serverFilename = filename;
    // fileDictionaryForUpload reads the file name from this record, not from m_serverFilename, so
    // both have to change together.
    m_feedUpload->setServerFilename(filename);
    changed();
}

void VLPublishPanelSettings::setImagesUseFeedSettings(bool useFeedSettings)
{
    m_imagesUseFeedSettings = useFeedSettings;
    if (useFeedSettings) {
        // The order matters: setImagesServer puts in the server's default images folder, which the
        // feed's folder then replaces. Switching the flag off leaves server and folder as they
        // are.
        setImagesServer(nullptr);
        setImagesPath(m_serverPath);
    }
    changed();
}

void VLPublishPanelSettings::setEnclosuresUseFeedSettings(bool useFeedSettings)
{
    m_enclosuresUseFeedSettings = useFeedSettings;
    if (useFeedSettings) {
        setEnclosuresServer(nullptr);
        setEnclosuresPath(m_serverPath);
    }
    changed();
}

template <typename Upload>
void VLPublishPanelSettings::repointListedUploads(const std::shared_ptr<VLServer> &oldServer,
                                                  const std::shared_ptr<VLServer> &newServer)
{
    // Rows still listed for the feed shown before belong to that feed: they are left alone.
    if (!m_listIsForFeed)
        return;
    for (const VLUploadDictionaryPointer &row : std::as_const(m_fileUploads)) {
        auto *upload = dynamic_cast<Upload *>(row->fileUpload.get());
        // oldServer is null when the role was following the feed server; then the records without
        // a server of their own are moved. Records that were given a different server keep it.
        if (!upload || upload->server() != oldServer)
            continue;
        // Only the record changes. The row's server and filePath stay as they were built until
        // updateFileUploads makes new rows.
        upload->setServer(newServer);
        if constexpr (std::is_same_v<Upload, VLEnclosureUpload>) {
            upload->updateEnclosureURL();
        } else if (auto *thumbnail = dynamic_cast<VLMediaThumbnailImageUpload *>(upload)) {
            thumbnail->updateThumbnailURL();
        }
    }
}

template <typename Upload>
void VLPublishPanelSettings::setRoleServer(std::shared_ptr<VLServer> &roleServer, std::shared_ptr<VLServer> server,
                                           void (VLPublishPanelSettings::*setRolePath)(const QString &),
                                           const QString &(VLServer::*defaultRolePath)() const)
{
    // This comes before the comparison so that choosing the feed server is stored as none and the
    // role goes on following it. With the feed on A and images on B, choosing A stores null, takes
    // A's default images folder and moves listed image records from B to null.
    if (server && server == m_server)
        server = nullptr;
    // A current value of none never equals the new one: setting none over none still counts as a change.
    if (roleServer && roleServer == server)
        return;
    const std::shared_ptr<VLServer> oldServer = std::exchange(roleServer, server);
    const std::shared_ptr<VLServer> target = roleServer ? roleServer : m_server;
    (this->*setRolePath)(target ? (target.get()->*defaultRolePath)() : QString());
    // The records get the role's stored server, which may be null, and not the target, so that
    // they follow the feed server as the role does.
    repointListedUploads<Upload>(oldServer, roleServer);
    changed();
}

void VLPublishPanelSettings::setImagesServer(std::shared_ptr<VLServer> server)
{
    setRoleServer<VLImageUpload>(m_imagesServer, std::move(server), &VLPublishPanelSettings::setImagesPath,
                                 &VLServer::defaultImagesPath);
}

void VLPublishPanelSettings::setImagesPath(const QString &path)
{
    m_imagesPath = path;
    changed();
}

void VLPublishPanelSettings::setEnclosuresServer(std::shared_ptr<VLServer> server)
{
    setRoleServer<VLEnclosureUpload>(m_enclosuresServer, std::move(server), &VLPublishPanelSettings::setEnclosuresPath,
                                     &VLServer::defaultEnclosuresPath);
}

void VLPublishPanelSettings::setEnclosuresPath(const QString &path)
{
    m_enclosuresPath = path;
    changed();
}

void VLPublishPanelSettings::setWeblog(const std::shared_ptr<VLWeblog> &weblog)
{
    m_weblog = weblog;
    changed();
}

void VLPublishPanelSettings::setShowPublishConfirmation(bool show)
{
    m_showPublishConfirmation = show;
    changed();
}

QUrl VLPublishPanelSettings::feedURLPreview() const
{
    if (!m_server)
        return {};
    QUrl url = VLURLExtensions::URLByAppendingPathComponents(m_server->webAddress(), {m_serverPath, m_serverFilename});
    QString path = url.path();
    // Only the path is cleaned, which keeps the "//" after the scheme. One pass is not enough for
    // longer runs: "a////b" becomes "a//b" first and "a/b" in the second round.
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    url.setPath(path);
    return url;
}

QString VLPublishPanelSettings::imagesPathURLPreview() const
{
    return VLFeedAttributes::folderURLPreview(defaultImagesServer(), m_imagesPath);
}

QString VLPublishPanelSettings::enclosuresPathURLPreview() const
{
    return VLFeedAttributes::folderURLPreview(defaultEnclosuresServer(), m_enclosuresPath);
}

void VLPublishPanelSettings::serverWillBeRemoved(const VLServer *server)
{
    if (!server || !m_feed)
        return;
    // Clearing the feed server clears the folders of the roles that follow it.
    if (m_server.get() == server)
        setServer(nullptr);
    // The feed server is dealt with first so that the default folder set here does not come from
    // the server being removed. If the feed uses another server, the enclosures fall back to that
    // one and its default folder.
    if (m_enclosuresServer.get() == server)
        setEnclosuresServer(nullptr);
    if (m_imagesServer.get() == server)
        setImagesServer(nullptr);
}

std::optional<VLAlert> VLPublishPanelSettings::setupStepProblem() const
{
    // confirmStepProblem calls this when there is no server and counts on getting an alert back,
    // so this check has to stay.
    if (!m_server)
        return VLAlert(publishPanelText("No server selected."), publishPanelText("Choose a server and try again."));
    if (m_serverFilename.isEmpty())
        return VLAlert(publishPanelText("No server file name entered."),
                       publishPanelText("Enter a file name for this feed when it is published."));
    return std::nullopt;
}
