#pragma once

#include "VLNewFeedValidation.h"

#include "controls/VLAutoCompleteFieldDelegate.h"
#include "controls/VLDisclosureViewDataSource.h"
#include "controls/VLSheetDialog.h"
#include "controls/VLUploadImageViewDelegate.h"
#include "editors/VLChooseTemplateControllerDelegate.h"
#include "model/VLValidationErrors.h"

#include <QPointer>
#include <QUrl>

#include <memory>

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class VLAddressBook;
class VLAutoCompleteField;
class VLChooseTemplateController;
class VLDisclosureItemView;
class VLDisclosureView;
class VLFeed;
class VLFolder;
class VLLibrary;
class VLNewFeedPanelErrorController;
class VLSparkleSettings;
class VLTemplate;
class VLUploadImageView;
class VLiTunesChannelAttributes;

// The sheet in which the user creates a feed: a template first, then the channel of a standard feed, an
// appcast or a podcast with the name and place of its file. Create writes the file and adds the feed to the
// folder selected when the sheet opened. The caller makes a new sheet for every showing.
class VLNewFeedPanel : public VLSheetDialog,
                       public VLChooseTemplateControllerDelegate,
                       public VLDisclosureViewDataSource,
                       public VLAutoCompleteFieldDelegate,
                       private VLUploadImageViewDelegate
{
    Q_OBJECT

public:
    enum ReturnCode {
        Cancelled = 0,
        Created = 1,
        ImportFileChosen = 1000,
        DownloadFeedChosen = 1001,
    };

    explicit VLNewFeedPanel(QWidget *parent = nullptr);
    ~VLNewFeedPanel() override;

    // Shows the template step on the window with the fields reset. The first-run form quits from its
    // template step; the handler gets the return code.
    void showNewFeedSheetForWindow(QWidget *window, bool quitOnClose, const std::shared_ptr<VLFolder> &selectedFolder,
                                   CompletionHandler handler);

    // Where the user's own card comes from; the shared book unless set. Not owned.
    void setAddressBook(const VLAddressBook *addressBook) { m_addressBook = addressBook; }

    const std::shared_ptr<VLLibrary> &library() const { return m_library; }
    int currentStep() const { return m_currentStep; }
    bool shouldQuitOnClose() const { return m_shouldQuitOnClose; }

    const std::shared_ptr<VLTemplate> &selectedTemplate() const { return m_selectedTemplate; }
    void setSelectedTemplate(const std::shared_ptr<VLTemplate> &itemTemplate);
    const QString &title() const { return m_title; }
    // Also proposes the file name while the user has typed none.
    void setTitle(const QString &title);
    const QUrl &link() const { return m_link; }
    void setLink(const QUrl &link);
    const QString &descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &descriptionText);
    const QString &filename() const { return m_filename; }
    // A name the user gives: kept to one path component, and left alone by later titles.
    void setFilename(const QString &filename);
    bool useCustomLocation() const { return m_useCustomLocation; }
    void setUseCustomLocation(bool use);
    const QString &customLocation() const { return m_customLocation; }
    void setCustomLocation(const QString &location);
    const std::shared_ptr<VLFolder> &selectedFolder() const { return m_selectedFolder; }
    void setSelectedFolder(const std::shared_ptr<VLFolder> &folder);
    QString filePath() const;
    // The folder that receives the file.
    QString targetDirectory() const;
    const std::shared_ptr<VLFeed> &newFeed() const { return m_newFeed; }
    const std::shared_ptr<VLiTunesChannelAttributes> &iTunesAttributes() const { return m_iTunesAttributes; }
    const std::shared_ptr<VLSparkleSettings> &sparkleSettings() const { return m_sparkleSettings; }
    // The errors of the last validation, by field key.
    const VLValidationErrors &errors() const { return m_errors; }

    QString nextButtonTitle() const;
    QString prevButtonTitle() const;
    QString instructionText() const;

    VLChooseTemplateController *chooseTemplateController() const { return m_chooser; }
    VLNewFeedPanelErrorController *errorController() const { return m_errorController; }
    VLDisclosureView *disclosureView() const { return m_disclosureView; }
    QPushButton *nextButton() const { return m_nextButton; }
    QPushButton *prevButton() const { return m_prevButton; }
    QToolButton *importButton() const { return m_importButton; }
    QComboBox *locationPopup() const { return m_locationPopup; }
    QComboBox *categoryPopup() const { return m_categoryPopup; }
    QMenu *artworkMenu() const { return m_artworkMenu; }
    VLUploadImageView *artworkView() const { return m_artworkView; }

    // The artwork's image size mode, read when a file is taken and when the feed is made.
    int imageSizeMode() const;

public slots:
    void next();
    void previous();
    void cancel();
    void showNewFeedHelp();
    void importFile();
    void importURL();
    void storeFeedInVelmorLibrary();
    void chooseCustomLocation();
    void chooseFeedLocation();
    void chooseImage();
    void openImageURL();
    void chooseCategory(const QString &value);
    void chooseSparkleFrameworkVersion(int version);
    void choosePrivateDSASignatureFile();

public:
    // The artwork well's reports.
    void uploadImageViewDidAcceptFile(const QString &path);
    void uploadImageViewDidChooseURL(const QUrl &url);
    void uploadImageViewDidRemoveImage();
    void menuNeedsUpdate(QMenu *menu);
    void chooseTemplateControllerDidChooseTemplate(VLChooseTemplateController &controller,
                                                   const std::shared_ptr<VLTemplate> &chosen) override;
    QList<VLDisclosureItemView *> visibleItemViewsForDisclosureView(VLDisclosureView *disclosureView) override;
    QList<VLDisclosureItemView *> allItemViewsForDisclosureView(VLDisclosureView *disclosureView) const;
    bool fieldShouldAutoComplete(VLAutoCompleteField *field) override;
    QStringList completionsForField(VLAutoCompleteField *field) override;

signals:
    void currentStepChanged();

protected:
    void reject() override;

private:
    // Set-up, in VLNewFeedPanelSections.cpp.
    void buildWindow();
    void makeSections();
    QWidget *makeStandardDetail();
    QWidget *makeiTunesRequiredDetail();
    QWidget *makeOwnerDetail();
    QWidget *makeSparkleDetail();
    QWidget *makeFilenameDetail();
    VLDisclosureItemView *addSection(const QString &identifier, const QString &title, QWidget *detail);
    void addErrorButton(QWidget *detail, const QString &outletName, QWidget *besideField);
    void showFieldValues();

    void resetFields();
    void showTemplateStep();
    void showInformationStep(int step);
    void showView(QWidget *view, int height);
    int maxClipViewHeight() const;
    void updateButtons();
    void endWith(int returnCode);

    // In VLNewFeedPanelCreate.cpp.
    VLNewFeedEntries entries() const;
    bool validateCurrentStep();
    void askForCustomLocation(VLNewFeedEntries &entries);
    bool createFeed(VLError *error);
    bool linkCustomFile(VLFeed &feed, VLError *error);
    void updateLocationPopup();
    void filenameWasEdited();

    // In VLNewFeedPanelPodcast.cpp.
    void updateCategoriesPopUp();
    void showArtwork();
    // The well's own reports, handed to the ones above.
    void uploadImageViewDidAcceptFile(VLUploadImageView *, const QString &path) override;
    void uploadImageViewDidRemoveImage(VLUploadImageView *) override;
    VLError imageUploadError() const;

    std::shared_ptr<VLLibrary> m_library;
    const VLAddressBook *m_addressBook = nullptr;
    int m_currentStep = 0;
    bool m_shouldQuitOnClose = false;
    std::shared_ptr<VLTemplate> m_selectedTemplate;
    QString m_title;
    QUrl m_link;
    QString m_descriptionText;
    QString m_filename;
    // The name last proposed from the title; a file name other than it was typed by the user.
    QString m_automaticFilename;
    bool m_useCustomLocation = false;
    QString m_customLocation;
    std::shared_ptr<VLFolder> m_selectedFolder;
    std::shared_ptr<VLFeed> m_newFeed;
    std::shared_ptr<VLiTunesChannelAttributes> m_iTunesAttributes;
    std::shared_ptr<VLSparkleSettings> m_sparkleSettings;
    VLValidationErrors m_errors;
    int m_imageSizeMode = 0;

    VLChooseTemplateController *m_chooser = nullptr;
    VLNewFeedPanelErrorController *m_errorController = nullptr;
    QLabel *m_instructionLabel = nullptr;
    QWidget *m_clipView = nullptr;
    QVBoxLayout *m_clipLayout = nullptr;
    QPointer<QWidget> m_shownView;
    QScrollArea *m_informationView = nullptr;
    VLDisclosureView *m_disclosureView = nullptr;
    QList<VLDisclosureItemView *> m_sections;
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_prevButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QToolButton *m_importButton = nullptr;

    QLineEdit *m_standardTitleField = nullptr;
    QLineEdit *m_standardLinkField = nullptr;
    QPlainTextEdit *m_standardDescriptionField = nullptr;
    QLineEdit *m_iTunesTitleField = nullptr;
    QLineEdit *m_iTunesLinkField = nullptr;
    QPlainTextEdit *m_iTunesDescriptionField = nullptr;
    VLAutoCompleteField *m_authorField = nullptr;
    VLAutoCompleteField *m_ownerNameField = nullptr;
    VLAutoCompleteField *m_ownerEmailField = nullptr;
    VLAutoCompleteField *m_imageURLField = nullptr;
    VLUploadImageView *m_artworkView = nullptr;
    QMenu *m_artworkMenu = nullptr;
    QComboBox *m_imageSizeModePopup = nullptr;
    QComboBox *m_categoryPopup = nullptr;
    QComboBox *m_frameworkVersionPopup = nullptr;
    QCheckBox *m_edDSACheckBox = nullptr;
    QCheckBox *m_dsaCheckBox = nullptr;
    QLineEdit *m_dsaKeyField = nullptr;
    QLineEdit *m_filenameField = nullptr;
    QComboBox *m_locationPopup = nullptr;
};
