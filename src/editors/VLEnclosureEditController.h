#pragma once

#include "VLExpandableView.h"
#include "VLItemEditPaneRows.h"

#include "controls/VLArtworkViewDelegate.h"
#include "controls/VLFileDropView.h"
#include "platform/VLError.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class VLArtworkView;
class VLAutoCompleteField;
class VLCompressEnclosurePanel;
class VLEnclosureAttributesFetch;
class VLEnclosureUpload;
class VLEnclosureUploadSettingsPanel;
class VLFeedItem;
class VLFileDropTextField;
class VLItemEditController;
class VLItemObjectController;
class VLMediaFile;
class VLUndoManager;

// The item editor's enclosure section: the enclosure typed by hand (address, length, type), or a local
// file uploaded with the feed, which for audio and video files also shows the file's artwork and takes
// its tags. The mode follows the item's enclosure upload. It reads length, type, duration and appcast
// signatures from the web or from a file, and writes the tags into the media file when the item is saved.
// Owned by its editor; main thread only.
class VLEnclosureEditController : public QObject,
                                  public VLItemEditPaneRows,
                                  public VLFileDropViewDelegate,
                                  public VLArtworkViewDelegate
{
    Q_OBJECT

public:
    enum class Mode { Manual, Upload, Media };
    // The row identifier of the section in the editor.
    static const QString RowIdentifier;
    // User defaults: the folder of the last enclosure file chosen, whether saves write an episode's tags.
    static const QString LastEnclosureDirectoryKey;
    static const QString AutoUpdatePodcastTagsKey;
    static const QString LastImageDirectoryKey;
    static const QString ArtworkDimensionKey;
    static const QString ArtworkSizeModeKey;

    VLEnclosureEditController(const std::shared_ptr<VLFeedItem> &item, VLItemEditController &itemEditController);
    ~VLEnclosureEditController() override;

    std::shared_ptr<VLFeedItem> item() const;
    VLItemEditController &itemEditController() const { return m_editor; }
    VLExpandableView *enclosureExpandableView() const { return m_expandableView; }
    QStringList itemIdentifiers() const override { return {RowIdentifier}; }
    QWidget *itemViewForIdentifier(const QString &identifier) const override;

    Mode mode() const { return m_mode; }
    QWidget *detailViewForMode(Mode mode) const;
    // The upload while it is a plain one, and the media file while the upload is one.
    const std::shared_ptr<VLEnclosureUpload> &enclosureUpload() const { return m_enclosureUpload; }
    const std::shared_ptr<VLMediaFile> &mediaFile() const { return m_mediaFile; }
    VLArtworkView *artworkView() const { return m_artworkView; }
    VLFileDropTextField *urlField() const { return m_urlField; }

    bool commitEditing();
    // 0 failed (said why), 1 done or nothing to write, 2 saving in the background through the editor.
    int saveMediaFile();

    bool shouldAcceptEnclosureFileAtPath(const QString &path) const;
    void acceptEnclosureFileAtPath(const QString &path);
    void fetchEnclosureAttributesFromFileAtPath(const QString &path);
    void addSparkleAttributesToEnclosureAtPath(const QString &path);

    // The title of the menu command that starts and stops the web fetch.
    QString fetchMenuTitle() const;
    bool isFetching() const;
    // The error the section's warning button explains; null without errors.
    VLError enclosureError() const;

    // The item's enclosure upload changed: the mode, the detail view and the row height follow.
    void updateEnclosureView();

public slots:
    void editUploadSettings(QObject *sender = nullptr);
    void uploadEnclosureFile(QObject *sender = nullptr);
    void removeUpload(QObject *sender = nullptr);
    void fetchAttributesFromWeb(QObject *sender = nullptr);
    void fetchAttributesFromFile(QObject *sender = nullptr);
    void chooseArtwork(QObject *sender = nullptr);
    void scaleArtworkToFit(QObject *sender = nullptr);
    void cropArtworkToFit(QObject *sender = nullptr);
    void removeArtwork(QObject *sender = nullptr);
    void fetchTagsFromFile(QObject *sender = nullptr);
    void showEnclosureError(QObject *sender = nullptr);

public:
    Q_INVOKABLE bool validateMenuItem(QAction *menuItem) const;
    // By the command's action (a slot's name).
    bool validateAction(const QByteArray &action) const;

    // --- Delegates of the detail views and the artwork well.
    std::optional<bool> fileDropViewShouldAcceptFiles(VLFileDropView *view, const QStringList &files) override;
    bool fileDropViewDidAcceptFiles(VLFileDropView *view, const QStringList &files) override;
    void artworkViewDoubleClicked(VLArtworkView *view) override;
    void artworkViewDidUpdateImage(VLArtworkView *view) override;
    void artworkViewDidUpdateImageWithFileAtURL(VLArtworkView *view, const QUrl &url) override;

private:
    void makeDetailViews();
    QWidget *parentWindow() const;
    Mode modeForItem();
    void setMediaFile(const std::shared_ptr<VLMediaFile> &mediaFile);
    void refreshDetailFields();
    void setArtworkSizeMode(int mode);
    void resetFetchMenuItem();
    void reportFetchError(const VLError &error);
    void showUploadSettingsSheet();
    VLUndoManager *undoManager() const;
    // A folder becomes its zip archive, which is then accepted.
    void compressApplicationAtPath(const QString &path);
    // The podcast pane shows the duration and author read from the file.
    void refreshPodcastPane() const;

    VLItemEditController &m_editor;
    std::weak_ptr<VLFeedItem> m_item;
    Mode m_mode = Mode::Manual;
    std::shared_ptr<VLEnclosureUpload> m_enclosureUpload;
    std::shared_ptr<VLMediaFile> m_mediaFile;
    // Placed in the editor's rows, which may go first.
    QPointer<VLExpandableView> m_expandableView;
    QStackedWidget *m_detailStack = nullptr;
    VLFileDropView *m_manualView = nullptr;
    VLFileDropView *m_enclosureUploadView = nullptr;
    VLFileDropView *m_mediaFileView = nullptr;
    VLFileDropTextField *m_urlField = nullptr;
    QLineEdit *m_lengthField = nullptr;
    VLAutoCompleteField *m_typeField = nullptr;
    VLAutoCompleteField *m_enclosureUploadTypeField = nullptr;
    VLAutoCompleteField *m_mediaFileTypeField = nullptr;
    QLabel *m_fileNameLabel = nullptr;
    QLabel *m_fileSizeField = nullptr;
    QLabel *m_mediaNameLabel = nullptr;
    QLabel *m_mediaSizeField = nullptr;
    VLArtworkView *m_artworkView = nullptr;
    QAction *m_scaleArtworkMenuItem = nullptr;
    QAction *m_cropArtworkMenuItem = nullptr;
    VLItemObjectController *m_enclosureController = nullptr;
    VLEnclosureAttributesFetch *m_fetch = nullptr;
    QPointer<VLEnclosureUploadSettingsPanel> m_uploadSettingsPanel;
    VLCompressEnclosurePanel *m_compressPanel = nullptr;
    QList<quint64> m_observers;
};
