#pragma once

#include "platform/VLAlert.h"
#include "publishing/VLUploadDictionary.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class VLFeed;
class VLFileUpload;
class VLServer;
class VLWeblog;

// What the publish sheet decides, without its window: the feed's publishing settings as the sheet edits
// them (where the feed, its images and its enclosures go, which weblog gets its posts), the addresses they
// give, the list of files to upload with a tick each, the checks of both steps, and what publishing writes
// back and hands to the job. Nothing reaches the feed before publishing starts, except that listed image and
// enclosure records follow a change of their server at once. Main thread only.
class VLPublishPanelSettings
{
public:
    VLPublishPanelSettings();
    ~VLPublishPanelSettings();
    VLPublishPanelSettings(const VLPublishPanelSettings &) = delete;
    VLPublishPanelSettings &operator=(const VLPublishPanelSettings &) = delete;

    // Told after every change of a setting or of the list, so a window can show the new values.
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }

    // Starts over with the feed's stored settings, each through its setter. Answers whether the user must be
    // asked before publishing: the feed asks for it, or has no server, or no server file name (which is then
    // made from the feed's file name).
    bool openFeed(const std::shared_ptr<VLFeed> &feed);
    // Whether the sheet shows or publishing starts at once: Alt held asks only on a click (or when the feed
    // asks anyway); without Alt only when the feed asks.
    static bool showsSheet(bool askFlag, bool alternateHeld, bool leftButtonRelease);
    // On opening a feed that has a server: images (enclosures) follow the feed when they go to the same server
    // and folder.
    void evaluateUseFeedSettingsFlags();

    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    const std::shared_ptr<VLFileUpload> &feedUpload() const { return m_feedUpload; }
    int currentStep() const { return m_currentStep; }
    void setCurrentStep(int step);

    const std::shared_ptr<VLServer> &server() const { return m_server; }
    void setServer(const std::shared_ptr<VLServer> &server);
    const QString &serverPath() const { return m_serverPath; }
    void setServerPath(const QString &path);
    const QString &serverFilename() const { return m_serverFilename; }
    void setServerFilename(const QString &filename);
    bool imagesUseFeedSettings() const { return m_imagesUseFeedSettings; }
    void setImagesUseFeedSettings(bool useFeedSettings);
    const std::shared_ptr<VLServer> &imagesServer() const { return m_imagesServer; }
    // The feed server chosen here stores none: images then go to the feed server.
    void setImagesServer(std::shared_ptr<VLServer> server);
    const QString &imagesPath() const { return m_imagesPath; }
    void setImagesPath(const QString &path);
    bool enclosuresUseFeedSettings() const { return m_enclosuresUseFeedSettings; }
    void setEnclosuresUseFeedSettings(bool useFeedSettings);
    const std::shared_ptr<VLServer> &enclosuresServer() const { return m_enclosuresServer; }
    void setEnclosuresServer(std::shared_ptr<VLServer> server);
    const QString &enclosuresPath() const { return m_enclosuresPath; }
    void setEnclosuresPath(const QString &path);
    const std::shared_ptr<VLWeblog> &weblog() const { return m_weblog; }
    void setWeblog(const std::shared_ptr<VLWeblog> &weblog);
    bool showPublishConfirmation() const { return m_showPublishConfirmation; }
    void setShowPublishConfirmation(bool show);

    std::shared_ptr<VLServer> defaultImagesServer() const { return m_imagesServer ? m_imagesServer : m_server; }
    std::shared_ptr<VLServer> defaultEnclosuresServer() const
    {
        return m_enclosuresServer ? m_enclosuresServer : m_server;
    }
    // Where the feed will be found; none without a server.
    QUrl feedURLPreview() const;
    // The folders' addresses, ending in "/"; null without a server.
    QString imagesPathURLPreview() const;
    QString enclosuresPathURLPreview() const;

    // The library is about to drop this server: the roles that used it are cleared.
    void serverWillBeRemoved(const VLServer *server);

    // The first problem of the setup step, as the alert that tells it; none when it may go on.
    std::optional<VLAlert> setupStepProblem() const;

    // --- The confirm step's list

    const QList<VLUploadDictionaryPointer> &fileUploads() const { return m_fileUploads; }
    // The feed file first, then the marked files of the due items, the feed's podcast image and its image.
    void updateFileUploads();
    VLUploadDictionaryPointer fileDictionaryForUpload(const std::shared_ptr<VLFileUpload> &upload) const;
    void setUploadNextTime(qsizetype row, bool uploadNextTime);

    // The checks of the confirm step in order: the host can be reached (not asked of local folders, nor with
    // the user default "SkipConnectionCheck"), every ticked file is there, something is ticked, the server
    // record is complete. Answers the alert of the first problem; none when publishing may start.
    std::optional<VLAlert> confirmStepProblem() const;

    // Publishing's first half: the publication date when the feed asks for it, the settings and ticks written
    // back, and the files for the job (the ticked rows in order, generated pictures for image rows, the feed
    // file last). Moves to step 2.
    QList<VLUploadDictionaryPointer> prepareJobFiles();
    // Writes the settings and the rows' folders and ticks into the feed's records, and saves the feed.
    void saveSettings();
    // The servers of the list, in order and once each, whose password must be asked for.
    QList<std::shared_ptr<VLServer>> serversWithoutPassword() const;

private:
    void changed() const;
    void serverDidChange(const std::shared_ptr<VLServer> &oldServer);
    // Points the listed records of the kind that followed the old server at the new one.
    template <typename Upload>
    void repointListedUploads(const std::shared_ptr<VLServer> &oldServer, const std::shared_ptr<VLServer> &newServer);
    // The images or enclosures server: the feed server stores none; the folder becomes the default of the
    // server the role now uses, and listed records that followed the old server follow the new one.
    template <typename Upload>
    void setRoleServer(std::shared_ptr<VLServer> &roleServer, std::shared_ptr<VLServer> server,
                       void (VLPublishPanelSettings::*setRolePath)(const QString &),
                       const QString &(VLServer::*defaultRolePath)() const);

    std::function<void()> m_changeHandler;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLFileUpload> m_feedUpload;
    int m_currentStep = 0;
    std::shared_ptr<VLServer> m_server;
    QString m_serverPath;
    QString m_serverFilename;
    bool m_imagesUseFeedSettings = false;
    std::shared_ptr<VLServer> m_imagesServer;
    QString m_imagesPath;
    bool m_enclosuresUseFeedSettings = false;
    std::shared_ptr<VLServer> m_enclosuresServer;
    QString m_enclosuresPath;
    std::shared_ptr<VLWeblog> m_weblog;
    bool m_showPublishConfirmation = false;
    QList<VLUploadDictionaryPointer> m_fileUploads;
    // While a newly opened feed's settings are copied in, the list still holds the previous feed's rows.
    bool m_listIsForFeed = false;
};
