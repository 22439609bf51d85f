#pragma once

#include "VLFeedInfoViewController.h"
#include "VLSiteFolderBounds.h"

#include <QPointer>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLineEdit;
class VLFeedAttributes;
class VLLibrary;
class VLServer;
class VLServerBrowserController;

// The settings view's Publishing pane: where a publish puts the feed file, its images and its enclosure
// files, the weblog the feed posts to, the script run after publishing, and the two feed-wide commands on
// upload records. Folders are chosen on the server through the server browser, or, for a local-folder
// server, with a folder dialog that cannot leave the server's site folder.
class VLPublishSettingsInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    // The sender tags of the three server rows.
    enum ServerTag { FeedServerTag = 2001, ImagesServerTag = 2002, EnclosuresServerTag = 2003 };

    explicit VLPublishSettingsInfoViewController(QWidget *parent = nullptr);
    ~VLPublishSettingsInfoViewController() override;

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;
    // Takes the text of the path and file name fields into the feed.
    bool commitEditing() override;

    const std::shared_ptr<VLLibrary> &library() const { return m_library; }

    // Actions. The server ones act on the row of the tag.
    void newServer(int tag);
    void editServers(int tag);
    void newWeblog();
    void chooseServerPath();
    void chooseImagesPath();
    void chooseEnclosuresPath();
    void openScriptsFolder();
    // The script popup's entry at the index: none for "No Script".
    void choosePostPublishingScript(int index);
    void uploadAllFilesAgain();
    void removeAllUploads();
    // Lists the scripts afresh and selects the feed's.
    void updateScriptsPopUp();

    QComboBox *serverPopup(int tag) const;
    QLineEdit *pathField(int tag) const;
    QComboBox *weblogPopup() const { return m_weblogPopup; }
    QComboBox *scriptsPopup() const { return m_scriptsPopup; }
    QLineEdit *serverFilenameField() const { return m_serverFilenameField; }
    // The folder dialog of a local-folder server while it is shown.
    QFileDialog *openPanel() const { return m_openPanel; }
    // Made on first use.
    VLServerBrowserController *serverBrowser();

protected:
    void selectedFeedDidChange() override;

private:
    struct Location
    {
        QComboBox *serverPopup = nullptr;
        QLineEdit *pathField = nullptr;
    };

    QWidget *makeOptionsView();
    QWidget *makeLocationView(int tag);
    QWidget *makeAdvancedView();
    Location &location(int tag);
    const Location &location(int tag) const;
    void updateFields();
    void fillServerPopup(int tag);
    void fillWeblogPopup();
    void serverChosen(int tag, int index);
    // Sets the feed, images or enclosures server the tag names, when the feed accepts it there.
    static void setServer(VLFeedAttributes &attributes, int tag, std::shared_ptr<VLServer> server);
    void weblogChosen(int index);
    std::shared_ptr<VLServer> serverForPath(int tag) const;
    QString currentPath(int tag) const;
    void setPath(int tag, const QString &path);
    void choosePath(int tag);
    void chooseRemotePath(int tag, const std::shared_ptr<VLServer> &server);
    void chooseLocalPath(int tag, const std::shared_ptr<VLServer> &server);
    void openPanelDidChangeToDirectory(const QString &path);
    void openPanelDidEnd(int tag, int result);
    void refuseFolderOutsideSite(const QString &siteFolderPath);

    std::shared_ptr<VLLibrary> m_library;
    Location m_feedLocation;
    Location m_imagesLocation;
    Location m_enclosuresLocation;
    QComboBox *m_weblogPopup = nullptr;
    QComboBox *m_scriptsPopup = nullptr;
    QLineEdit *m_serverFilenameField = nullptr;
    QCheckBox *m_confirmationBox = nullptr;
    QCheckBox *m_updateSourceURLBox = nullptr;
    QComboBox *m_futureItemsPopup = nullptr;
    QCheckBox *m_orderTagBox = nullptr;
    VLServerBrowserController *m_serverBrowser = nullptr;
    QPointer<QFileDialog> m_openPanel;
    // The site folder bounding the open panel while it is shown.
    std::optional<VLSiteFolderBounds> m_openPanelBounds;
    bool m_updating = false;
    std::shared_ptr<VLFeedAttributes> m_observedAttributes;
    qint64 m_derivedValueToken = 0;
    QList<VLNotificationCenter::Token> m_publishObservers;
};
