#pragma once

#include "controls/VLTableViewDelegate.h"
#include "platform/VLNotificationCenter.h"
#include "publishing/VLPublishPanelSettings.h"
#include "publishing/ui/VLServerFolderChooser.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class VLFeed;
class VLPublishDisclosureView;
class VLPublishFileUploadsController;
class VLServer;
class VLServerPasswordPanel;
class VLTableView;

// The sheet through which the user publishes one feed from the library window. It publishes at once when
// nothing needs asking, or opens on the setup step (where the feed, its images and its enclosures go, which
// weblog gets its posts) or on the confirm step (the files to upload, each with a tick). Publish checks,
// writes the settings back and queues the job; Cancel ends with 0 and keeps nothing. Made once per window.
class VLPublishPanel : public QDialog, private VLTableViewDelegate
{
    Q_OBJECT

public:
    using CompletionHandler = std::function<void(int returnCode)>;

    explicit VLPublishPanel(QWidget *parent = nullptr);
    ~VLPublishPanel() override;

    // Copies the feed's settings, then publishes at once or shows the sheet on the window. The handler hears
    // the return code when the sheet ends (1: publishing started; 0: cancelled); publishing at once calls it
    // never.
    void showSheetForFeed(const std::shared_ptr<VLFeed> &feed, QWidget *parentWindow, CompletionHandler handler);

    VLPublishPanelSettings &settings() { return m_settings; }
    int currentStep() const { return m_settings.currentStep(); }
    QString nextButtonTitle() const;
    bool canGoPrevious() const { return currentStep() != 0; }

    QWidget *setupView() const { return m_setupView; }
    QWidget *confirmView() const { return m_confirmView; }
    // The view the sheet shows now.
    QWidget *currentView() const;
    QPushButton *nextButton() const { return m_nextButton; }
    QPushButton *previousButton() const { return m_previousButton; }
    QPushButton *quickPublishButton() const { return m_quickPublishButton; }
    QPushButton *settingsButton() const { return m_settingsButton; }
    // The row of buttons shown: the setup row or the quick-publish row.
    QWidget *currentButtonsView() const;
    QWidget *setupButtonsView() const { return m_setupButtonsView; }
    QWidget *publishButtonsView() const { return m_publishButtonsView; }
    QComboBox *serverPopup() const { return m_serverPopup; }
    QLineEdit *serverPathField() const { return m_serverPathField; }
    QLineEdit *serverFilenameField() const { return m_serverFilenameField; }
    VLTableView *uploadsTable() const { return m_uploadsTable; }
    VLPublishFileUploadsController *uploadsController() const { return m_uploadsController; }
    VLPublishDisclosureView *imagesDisclosureView() const { return m_imagesDisclosureView; }
    VLPublishDisclosureView *enclosuresDisclosureView() const { return m_enclosuresDisclosureView; }

public slots:
    void next();
    void previous();
    void cancelSetup();
    void editSettings();
    void showPublishHelp();
    void chooseServerPath();
    void chooseImagesPath();
    void chooseEnclosuresPath();

protected:
    void reject() override;

private:
    // Space in the uploads list turns the current file's upload on or off.
    bool tableViewSpaceKeyPressed(VLTableView *table, bool shiftKeyDown) override;

    // One folder role of the sheet: the feed's, the images' or the enclosures'.
    enum class FolderRole { Feed, Images, Enclosures };

    QWidget *makeSetupView();
    QWidget *makeConfirmView();
    QWidget *makeButtonsRow(bool quickPublish);
    QComboBox *makeServerPopup(FolderRole role);
    QWidget *makeFolderRow(FolderRole role, QLineEdit **field);
    QWidget *makeSectionDetail(FolderRole role);

    void showSetupView();
    void showConfirmView();
    void showView(QWidget *view);
    void showButtons(QWidget *buttonsView);
    bool validateSetupStep();
    bool validateConfirmStep();
    void publish();
    void endSheet(int returnCode);

    void chooseFolder(FolderRole role);
    std::shared_ptr<VLServer> serverOfRole(FolderRole role) const;
    QString folderOfRole(FolderRole role) const;
    void setFolderOfRole(FolderRole role, const QString &folder);
    void serverPopupActivated(FolderRole role, int index);
    void setServerOfRole(FolderRole role, const std::shared_ptr<VLServer> &server);
    static std::shared_ptr<VLServer> serverWithIdentity(const void *record);
    // The pop-ups' commands: the new-server sheet (its server takes the role), the Servers window on the
    // role's server.
    void newServer(FolderRole role);
    void editServers(FolderRole role);

    // Puts the settings' values into the fields, leaving a field alone while it already says the same.
    void showSettings();
    void fillServerPopups();
    void fillWeblogPopup();
    VLServerPasswordPanel &serverPasswordPanel();

    VLPublishPanelSettings m_settings;
    QPointer<QWidget> m_parentWindow;
    CompletionHandler m_completionHandler;
    bool m_isShowingSheet = false;
    QList<VLNotificationCenter::Token> m_observers;

    QWidget *m_viewArea = nullptr;
    QWidget *m_setupView = nullptr;
    QWidget *m_confirmView = nullptr;
    QStackedWidget *m_buttonsBox = nullptr;
    QWidget *m_setupButtonsView = nullptr;
    QWidget *m_publishButtonsView = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_previousButton = nullptr;
    QPushButton *m_quickPublishButton = nullptr;
    QPushButton *m_settingsButton = nullptr;
    QComboBox *m_serverPopup = nullptr;
    QComboBox *m_imagesServerPopup = nullptr;
    QComboBox *m_enclosuresServerPopup = nullptr;
    QComboBox *m_weblogPopup = nullptr;
    QLineEdit *m_serverPathField = nullptr;
    QLineEdit *m_serverFilenameField = nullptr;
    QLineEdit *m_imagesPathField = nullptr;
    QLineEdit *m_enclosuresPathField = nullptr;
    QCheckBox *m_imagesUseFeedSettingsBox = nullptr;
    QCheckBox *m_enclosuresUseFeedSettingsBox = nullptr;
    QCheckBox *m_showPublishConfirmationBox = nullptr;
    QLabel *m_feedURLPreviewLabel = nullptr;
    QLabel *m_imagesPreviewLabel = nullptr;
    QLabel *m_enclosuresPreviewLabel = nullptr;
    VLPublishDisclosureView *m_imagesDisclosureView = nullptr;
    VLPublishDisclosureView *m_enclosuresDisclosureView = nullptr;
    VLTableView *m_uploadsTable = nullptr;
    VLPublishFileUploadsController *m_uploadsController = nullptr;
    VLServerPasswordPanel *m_serverPasswordPanel = nullptr;
    VLServerFolderChooser m_folderChooser;
    bool m_showingSettings = false;
};
