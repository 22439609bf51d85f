/*
 * Edits the enclosure of the editor's current item: an address typed by hand, a file to upload, or
 * a media file with tags and artwork. The kind of upload attached to the item picks one of three
 * detail views, which updateEnclosureView() shows and refreshDetailFields() fills. Dropped and
 * chosen files go through acceptEnclosureFileAtPath(), which attaches an upload and then reads the
 * attributes from disk; an application folder is zipped first and its archive takes the same path.
 * Attributes from the web arrive later through m_fetch. On saving, saveMediaFile() carries the
 * item's title and authors into the media file's tags.
 */
#include "VLEnclosureEditController.h"

#include "VLCompressEnclosurePanel.h"
#include "VLEnclosureAttributeRules.h"
#include "VLEnclosureAttributesFetch.h"
#include "VLExpandableView.h"
#include "VLItemEditController.h"
#include "VLItemObjectController.h"

#include "controls/VLArtworkView.h"
#include "controls/VLAutoCompleteField.h"
#include "controls/VLErrorButton.h"
#include "controls/VLErrorMessagePopupPanel.h"
#include "controls/VLFileDropTextField.h"
#include "controls/VLImageButton.h"
#include "controls/VLOpenPanel.h"
#include "feedxml/VLMediaAsset.h"
#include "feedxml/VLMediaFile.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLSparkleSettings.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLLibrary.h"
#include "platform/VLAlert.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/ui/VLEnclosureUploadSettingsPanel.h"
#include "servers/VLServer.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStackedWidget>

const QString VLEnclosureEditController::RowIdentifier = QStringLiteral("enclosure");
const QString VLEnclosureEditController::LastEnclosureDirectoryKey = QStringLiteral("VLLastEnclosureDirectory");
const QString VLEnclosureEditController::AutoUpdatePodcastTagsKey = QStringLiteral("VLAutoUpdatePodcastTags");
const QString VLEnclosureEditController::LastImageDirectoryKey = QStringLiteral("VLLastImageDirectory");
const QString VLEnclosureEditController::ArtworkDimensionKey = QStringLiteral("VLPodcastArtworkDimension");
const QString VLEnclosureEditController::ArtworkSizeModeKey = QStringLiteral("VLPodcastDefaultImageSizeMode");

namespace {

// The command of the editor's menus that starts and stops the web fetch.
const QByteArray FetchFromWebAction = QByteArrayLiteral("fetchEnclosureAttributesFromWeb");

// Uses the locale's number format and Qt's default units in steps of 1024, so 1536 bytes read
// "1.50 KiB" in English.
QString byteCountText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes);
}

QString folderOfFile(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

VLImageButton *makeRoundButton(const QString &imageName, QWidget *parent)
{
    auto *button = new VLImageButton(parent);
    button->setImageName(imageName);
    return button;
}

} // namespace

// The item handed in is not kept: item() asks the editor each time, so the pane follows the
// editor's own item.
VLEnclosureEditController::VLEnclosureEditController(const std::shared_ptr<VLFeedItem> &, VLItemEditController &editor)
    : QObject(nullptr),
      m_editor(editor)
{
    m_fetch = new VLEnclosureAttributesFetch(this);
    // Must exist before makeDetailViews(), which binds the text fields to it.
    m_enclosureController = new VLItemObjectController([this] { return item(); }, this);
    makeDetailViews();

    m_expandableView = new VLExpandableView;
    m_expandableView->setTitle(tr("Enclosure"));
    m_expandableView->setIdentifier(QStringLiteral("EnclosureExpandableView"));
    m_expandableView->setDelegate(&editor);
    connect(m_expandableView->errorButton(), &QAbstractButton::clicked, this, [this] { showEnclosureError(); });
    m_expandableView->setDetailView(m_detailStack);
    // The view has no parent yet, and a widget shown without a parent would open as a window of
    // its own.
    m_expandableView->hide();

    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    // Enclosures of other items may send this notification too, so the handler compares the sender
    // with the enclosure of the item edited at that moment and leaves the view alone for the rest.
    m_observers.append(center.addObserver(VLItemEnclosureUploadDidChangeNotification, nullptr,
                                          [this](const VLNotification &notification) {
                                              const std::shared_ptr<VLFeedItem> edited = item();
                                              if (edited && notification.object == edited->enclosure().get())
                                                  updateEnclosureView();
                                          }));
    // An upload aimed at the server about to be removed lets go of it before the server leaves the
    // library; uploads to other servers keep theirs.
    m_observers.append(center.addObserver(VLLibraryWillRemoveServerNotification, nullptr,
                                          [this](const VLNotification &notification) {
                                              const std::shared_ptr<VLFeedItem> edited = item();
                                              const std::shared_ptr<VLEnclosureUpload> upload =
                                                  edited ? edited->itemAttributes()->enclosureUpload() : nullptr;
                                              if (upload && upload->server().get() == notification.object)
                                                  upload->setServer(nullptr);
                                          }));
    // Undo or redo can attach or take away an upload, and that changes the mode and calls for
    // another detail view. When the mode stays the same, only the fields are filled again.
    for (const QString *name : {&VLUndoManagerDidUndoChangeNotification, &VLUndoManagerDidRedoChangeNotification})
        m_observers.append(center.addObserver(*name, nullptr, [this](const VLNotification &) {
            if (modeForItem() != m_mode)
                updateEnclosureView();
            else
                refreshDetailFields();
        }));
    updateEnclosureView();
}

// The observers and the completion of the web fetch hold a bare pointer to this pane. Both have to
// be gone before its members are, or a late call would reach a destroyed object.
VLEnclosureEditController::~VLEnclosureEditController()
{
    for (const quint64 observer : std::as_const(m_observers))
        VLNotificationCenter::defaultCenter().removeObserver(observer);
    m_fetch->cancel();
    delete m_expandableView.data();
}

std::shared_ptr<VLFeedItem> VLEnclosureEditController::item() const
{
    return m_editor.item();
}

VLUndoManager *VLEnclosureEditController::undoManager() const
{
    return m_editor.undoManager();
}

// Null until the editor's window is loaded, so sheets and alerts are handed no parent before then.
QWidget *VLEnclosureEditController::parentWindow() const
{
    return m_editor.isWindowLoaded() ? m_editor.window() : nullptr;
}

// Identifiers of other rows give null, which tells the editor that the row is not this pane's.
QWidget *VLEnclosureEditController::itemViewForIdentifier(const QString &identifier) const
{
    return identifier == RowIdentifier ? m_expandableView : nullptr;
}

QWidget *VLEnclosureEditController::detailViewForMode(Mode mode) const
{
    switch (mode) {
    case Mode::Manual:
        return m_manualView;
    case Mode::Upload:
        return m_enclosureUploadView;
    case Mode::Media:
        return m_mediaFileView;
    }
    return nullptr;
}

// --- The detail views

void VLEnclosureEditController::makeDetailViews()
{
    m_detailStack = new QStackedWidget;
    // Each mode's view is a drop target with this pane as its delegate, so a file can be dropped
    // whichever view is showing.
    const auto makeDropView = [this] {
        auto *view = new VLFileDropView(m_detailStack);
        view->setDelegate(this);
        m_detailStack->addWidget(view);
        return view;
    };
    // A widget can sit in only one layout, so each view gets its own type field. All of them are
    // bound to the same enclosure type and refreshed together.
    const auto makeTypeField = [this] {
        auto *field = new VLAutoCompleteField;
        field->setAutoCompleteKey(QStringLiteral("enclosure.type"));
        field->setCompletionDelegate(&m_editor);
        m_enclosureController->bindText(
            field, [](const VLFeedItem &edited) { return edited.enclosure()->type(); },
            [](VLFeedItem &edited, const QString &type) { edited.enclosure()->setType(type); });
        return field;
    };

    m_manualView = makeDropView();
    auto *manualLayout = new QFormLayout(m_manualView);
    m_urlField = new VLFileDropTextField;
    m_urlField->setAutoCompleteKey(QStringLiteral("enclosure.url"));
    m_urlField->setFileDropDelegate(&m_editor);
    m_enclosureController->bindURL(
        m_urlField, [](const VLFeedItem &edited) { return edited.enclosure()->url(); },
        [](VLFeedItem &edited, const QUrl &url) { edited.enclosure()->setURL(url); });
    m_lengthField = new QLineEdit;
    // The length is shown as plain digits. Spaces around the typed text are ignored, and an empty
    // field is stored as 0.
    m_enclosureController->bindText(
        m_lengthField, [](const VLFeedItem &edited) { return QString::number(edited.enclosure()->length()); },
        [](VLFeedItem &edited, const QString &text) { edited.enclosure()->setLength(text.trimmed().toULongLong()); });
    m_typeField = makeTypeField();
    manualLayout->addRow(tr("URL:"), m_urlField);
    manualLayout->addRow(tr("Length:"), m_lengthField);
    manualLayout->addRow(tr("Type:"), m_typeField);

    // Shared by the upload and the media view. The manual view has no upload to edit or remove and
    // therefore gets no such buttons.
    const auto addButtons = [this](QFormLayout *layout) {
        auto *buttons = new QWidget;
        auto *buttonsLayout = new QHBoxLayout(buttons);
        buttonsLayout->setContentsMargins(0, 0, 0, 0);
        VLImageButton *edit = makeRoundButton(QStringLiteral("RoundEdit"), buttons);
        edit->setToolTip(tr("Edit Upload Settings…"));
        connect(edit, &QAbstractButton::clicked, this, [this] { editUploadSettings(); });
        VLImageButton *remove = makeRoundButton(QStringLiteral("RoundRemove"), buttons);
        remove->setToolTip(tr("Remove Upload"));
        connect(remove, &QAbstractButton::clicked, this, [this] { removeUpload(); });
        buttonsLayout->addWidget(edit);
        buttonsLayout->addWidget(remove);
        buttonsLayout->addStretch();
        layout->addRow(QString(), buttons);
    };

    m_enclosureUploadView = makeDropView();
    auto *uploadLayout = new QFormLayout(m_enclosureUploadView);
    m_fileNameLabel = new QLabel;
    m_fileSizeField = new QLabel;
    // A QLabel guesses by default whether its text is rich text. Plain text makes a file name such
    // as "<b>x</b>.mp3" show as it is written.
    for (QLabel *label : {m_fileNameLabel, m_fileSizeField})
        label->setTextFormat(Qt::PlainText);
    m_enclosureUploadTypeField = makeTypeField();
    uploadLayout->addRow(tr("File:"), m_fileNameLabel);
    uploadLayout->addRow(tr("Size:"), m_fileSizeField);
    uploadLayout->addRow(tr("Type:"), m_enclosureUploadTypeField);
    addButtons(uploadLayout);

    m_mediaFileView = makeDropView();
    auto *mediaLayout = new QFormLayout(m_mediaFileView);
    m_artworkView = new VLArtworkView;
    m_artworkView->setDelegate(this);
    m_artworkView->setAutomaticallyResizeImage(true);
    const VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    const qint64 dimension = defaults.integerForKey(ArtworkDimensionKey);
    // A dimension of zero or less sets no limit, and the artwork view keeps its own.
    if (dimension > 0)
        m_artworkView->setMaxImageSize(QSizeF(dimension, dimension));
    m_artworkView->setImageSizeMode(int(defaults.integerForKey(ArtworkSizeModeKey)));
    m_artworkView->setFixedSize(128, 128);
    auto *artworkMenu = new QMenu(m_artworkView);
    artworkMenu->addAction(tr("Choose Artwork…"), this, [this] { chooseArtwork(); });
    m_scaleArtworkMenuItem = artworkMenu->addAction(tr("Scale to Fit"), this, [this] { scaleArtworkToFit(); });
    m_cropArtworkMenuItem = artworkMenu->addAction(tr("Crop to Fit"), this, [this] { cropArtworkToFit(); });
    for (QAction *sizeItem : {m_scaleArtworkMenuItem, m_cropArtworkMenuItem})
        sizeItem->setCheckable(true);
    artworkMenu->addAction(tr("Remove Artwork"), this, [this] { removeArtwork(); });
    // The check marks are set each time the menu opens, because undo can change the size mode
    // without the menu, and a checkable action also toggles itself when it is chosen. Mode 0 is
    // cropping; other values count as scaling.
    connect(artworkMenu, &QMenu::aboutToShow, this, [this] {
        const bool cropping = m_artworkView->imageSizeMode() == 0;
        m_cropArtworkMenuItem->setChecked(cropping);
        m_scaleArtworkMenuItem->setChecked(!cropping);
    });
    m_artworkView->setMenu(artworkMenu);
    m_mediaNameLabel = new QLabel;
    m_mediaSizeField = new QLabel;
    for (QLabel *label : {m_mediaNameLabel, m_mediaSizeField})
        label->setTextFormat(Qt::PlainText);
    m_mediaFileTypeField = makeTypeField();
    mediaLayout->addRow(tr("Artwork:"), m_artworkView);
    mediaLayout->addRow(tr("File:"), m_mediaNameLabel);
    mediaLayout->addRow(tr("Size:"), m_mediaSizeField);
    mediaLayout->addRow(tr("Type:"), m_mediaFileTypeField);
    addButtons(mediaLayout);
}

// Derived from the item on each call, not from m_mode, so comparing the two shows whether the view
// is out of date. A media file is itself an upload, so it is recognised by the cast; no item or no
// upload gives Manual.
VLEnclosureEditController::Mode VLEnclosureEditController::modeForItem()
{
    const std::shared_ptr<VLFeedItem> edited = item();
    const std::shared_ptr<VLEnclosureUpload> upload = edited ? edited->itemAttributes()->enclosureUpload() : nullptr;
    if (!upload)
        return Mode::Manual;
    return std::dynamic_pointer_cast<VLMediaFile>(upload) ? Mode::Media : Mode::Upload;
}

void VLEnclosureEditController::updateEnclosureView()
{
    const std::shared_ptr<VLFeedItem> edited = item();
    const std::shared_ptr<VLEnclosureUpload> upload = edited ? edited->itemAttributes()->enclosureUpload() : nullptr;
    m_mode = modeForItem();
    if (m_mode == Mode::Media) {
        // The static cast holds because modeForItem() has just found this same upload to be a
        // media file.
        const auto mediaFile = std::static_pointer_cast<VLMediaFile>(upload);
        VLError error;
        // The file is read only if that has not happened yet. A failure is logged and not shown,
        // and the pane still displays the file with what is known of it.
        if (!mediaFile->isLoaded() && !mediaFile->loadFile(&error))
            VLLog::log("Error opening media file %@: %@:", mediaFile->localFilename(), error.localizedDescription());
        // refreshDetailFields() takes m_mediaFile before m_enclosureUpload, so each of the two
        // upload modes fills one and empties the other.
        m_enclosureUpload.reset();
        setMediaFile(mediaFile);
    } else if (m_mode == Mode::Upload) {
        m_enclosureUpload = upload;
        setMediaFile(nullptr);
    }
    m_detailStack->setCurrentWidget(detailViewForMode(m_mode));
    refreshDetailFields();
    // This method also runs from the constructor, when the editor may not have its configurable
    // view yet.
    if (m_editor.configurableView())
        m_editor.reloadConfigurableView();
}

// Null is allowed: it empties the artwork view and locks it against editing.
void VLEnclosureEditController::setMediaFile(const std::shared_ptr<VLMediaFile> &mediaFile)
{
    m_mediaFile = mediaFile;
    m_artworkView->setImage(mediaFile ? mediaFile->artwork() : QImage());
    m_artworkView->setEditable(mediaFile && mediaFile->canEditArtwork());
}

// Fills the labels of both upload views, also of the one not showing, so switching views needs no
// further step. The size is read from disk on each call; a file that has gone missing shows as 0
// bytes.
void VLEnclosureEditController::refreshDetailFields()
{
    m_enclosureController->refresh();
    const std::shared_ptr<VLFileUpload> upload =
        m_mediaFile ? std::shared_ptr<VLFileUpload>(m_mediaFile) : std::shared_ptr<VLFileUpload>(m_enclosureUpload);
    const QString name = upload ? upload->displayName() : QString();
    const QString size = upload ? byteCountText(QFileInfo(upload->localFilename()).size()) : QString();
    m_fileNameLabel->setText(name);
    m_mediaNameLabel->setText(name);
    m_fileSizeField->setText(size);
    m_mediaSizeField->setText(size);
}

bool VLEnclosureEditController::commitEditing()
{
    return m_enclosureController->commitEditing();
}

// --- Accepting files

bool VLEnclosureEditController::shouldAcceptEnclosureFileAtPath(const QString &path) const
{
    const std::shared_ptr<VLFeed> feed = m_editor.feed();
    // Without a feed the Sparkle flag is false, so a folder is refused.
    return VLEnclosureAttributeRules::shouldAcceptEnclosureFile(path, feed && feed->useSparkleExtension());
}

// Tests the path itself, since the open panel and the compress panel hand over paths that this
// pane has not checked.
void VLEnclosureEditController::acceptEnclosureFileAtPath(const QString &path)
{
    const std::shared_ptr<VLFeedItem> edited = item();
    if (!edited || !shouldAcceptEnclosureFileAtPath(path))
        return;
    // A folder gets this far only as an application in an appcast. It is zipped, and the rest of
    // the work is done when the archive comes back through this method.
    if (QFileInfo(path).isDir()) {
        compressApplicationAtPath(path);
        return;
    }
    // The upload is attached before the attributes are read, because
    // fetchEnclosureAttributesFromFileAtPath() looks at the item's upload to see whether the path
    // is its media file.
    edited->itemAttributes()->setEnclosureUpload(
        VLEnclosureUpload::enclosureUploadForItem(edited, QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())));
    fetchEnclosureAttributesFromFileAtPath(path);
}

void VLEnclosureEditController::compressApplicationAtPath(const QString &path)
{
    // Made on first use and then kept, since the callback reads the original path and the
    // archive's name back from it.
    if (!m_compressPanel)
        m_compressPanel = new VLCompressEnclosurePanel(this);
    m_compressPanel->showSheetToCompressApplicationAtPath(path, parentWindow(), [this](int returnCode) {
        // Code 1 means the archive was made; with other codes the item stays as it was.
        if (returnCode != 1)
            return;
        // The item and the feed are asked for again here, because this runs only after the sheet
        // has ended.
        const std::shared_ptr<VLFeedItem> edited = item();
        const std::shared_ptr<VLFeed> feed = m_editor.feed();
        const QString original = m_compressPanel->originalPath();
        const bool appcast = edited && feed && feed->useSparkleExtension();
        const VLEnclosureAttributeRules::ApplicationInfo info =
            appcast ? VLEnclosureAttributeRules::applicationInfo(original) : VLEnclosureAttributeRules::ApplicationInfo();
        // Outside an appcast the info is a default one, so this block is skipped. In an appcast
        // "Foo.app" with short version "1.2" titles an untitled item "Foo 1.2"; a title already
        // there is kept, while the enclosure's two version fields are replaced.
        if (info.isApplication) {
            if (edited->title().isEmpty() && !info.title().isEmpty())
                edited->setTitle(info.title());
            if (auto *enclosure = dynamic_cast<VLSparkleItemEnclosure *>(edited->enclosure().get())) {
                enclosure->setVersion(info.version);
                enclosure->setShortVersionString(info.shortVersionString);
            }
            // The title and the appcast pane's version rows show the application's.
            m_editor.refreshFields();
        }
        // The archive is a file and not a folder, so this second pass does not open the compress
        // panel again.
        acceptEnclosureFileAtPath(m_compressPanel->zipFilename());
    });
}

// Only the first of several files counts, here and when the drop is carried out; the others are
// ignored.
std::optional<bool> VLEnclosureEditController::fileDropViewShouldAcceptFiles(VLFileDropView *, const QStringList &files)
{
    return !files.isEmpty() && shouldAcceptEnclosureFileAtPath(files.first());
}

bool VLEnclosureEditController::fileDropViewDidAcceptFiles(VLFileDropView *, const QStringList &files)
{
    if (files.isEmpty() || !shouldAcceptEnclosureFileAtPath(files.first()))
        return false;
    acceptEnclosureFileAtPath(files.first());
    return true;
}

void VLEnclosureEditController::uploadEnclosureFile(QObject *)
{
    const std::shared_ptr<VLFeedItem> edited = item();
    if (!edited)
        return;
    if (edited->guid().isEmpty())
        m_editor.generateGUID();
    VLOpenPanel::Request request;
    request.window = parentWindow();
    request.message = tr("Choose the file to upload:");
    request.prompt = tr("Choose");
    request.startFolder = VLUserDefaults::standardUserDefaults().stringForKey(LastEnclosureDirectoryKey);
    // The panel answers later, when the pane may be gone, so the callback holds a guarded pointer.
    // An empty path means that nothing was chosen.
    VLOpenPanel::chooseFile(request, [pane = QPointer<VLEnclosureEditController>(this)](const QString &path) {
        if (!pane || path.isEmpty())
            return;
        pane->acceptEnclosureFileAtPath(path);
        VLUserDefaults::standardUserDefaults().setObject(folderOfFile(path), LastEnclosureDirectoryKey);
    });
}

void VLEnclosureEditController::removeUpload(QObject *)
{
    const VLAlert alert(tr("Are you sure you want to remove this file upload?"),
                        tr("The file will no longer be uploaded."), {tr("Remove"), tr("Cancel")});
    alert.beginSheetModalForWindow(parentWindow(), [pane = QPointer<VLEnclosureEditController>(this)](
                                                       const VLAlert::Response &response) {
        // Buttons are counted from 0 in the order given above, so 0 is Remove.
        if (!pane || response.button != 0)
            return;
        if (const std::shared_ptr<VLFeedItem> edited = pane->item())
            edited->itemAttributes()->setEnclosureUpload(nullptr);
        // Without an upload the mode is Manual, so this switches the stack to the address fields.
        pane->updateEnclosureView();
    });
}

void VLEnclosureEditController::editUploadSettings(QObject *)
{
    showUploadSettingsSheet();
}

void VLEnclosureEditController::showUploadSettingsSheet()
{
    const std::shared_ptr<VLFeedItem> edited = item();
    if (!edited)
        return;
    if (!m_uploadSettingsPanel)
        m_uploadSettingsPanel = new VLEnclosureUploadSettingsPanel(parentWindow());
    const std::shared_ptr<VLEnclosureUpload> before = edited->itemAttributes()->enclosureUpload();
    // Kept as text from before the sheet opens, so the callback can tell whether another file was
    // chosen. Attributes are read again only in that case; with no earlier upload the text is
    // empty and a chosen file counts as new.
    const QString localFileBefore = before ? before->localFilename() : QString();
    m_uploadSettingsPanel->showSheetForUpload(
        before, {}, parentWindow(), [pane = QPointer<VLEnclosureEditController>(this), localFileBefore](int code) {
            if (!pane || code != 1 || !pane->m_uploadSettingsPanel)
                return;
            const std::shared_ptr<VLFeedItem> item = pane->item();
            const std::shared_ptr<VLFileUpload> chosen = pane->m_uploadSettingsPanel->fileUpload();
            // The panel is kept for later use, so the item gets a copy and does not share the
            // panel's object. If the panel returns no upload, the pointer is null and the item's
            // upload is removed.
            const auto upload =
                chosen ? std::dynamic_pointer_cast<VLEnclosureUpload>(chosen->copy()) : std::shared_ptr<VLEnclosureUpload>();
            if (!item)
                return;
            item->itemAttributes()->setEnclosureUpload(upload);
            if (upload) {
                upload->updateEnclosureURL();
                if (upload->localFilename() != localFileBefore)
                    pane->fetchEnclosureAttributesFromFileAtPath(upload->localFilename());
            }
        });
}

// --- Attributes from the web

bool VLEnclosureEditController::isFetching() const
{
    return m_fetch->isRunning();
}

QString VLEnclosureEditController::fetchMenuTitle() const
{
    return isFetching() ? tr("Stop Fetching Attributes From Web") : tr("Fetch Attributes From Web");
}

void VLEnclosureEditController::resetFetchMenuItem()
{
    // Looks through all the editor's menus and finds the command by its property, because its
    // visible text is the very thing that changes.
    for (QMenu *menu : m_editor.editorMenus()) {
        for (QAction *command : menu->actions()) {
            if (command->property("VLMenuAction").toByteArray() == FetchFromWebAction)
                command->setText(fetchMenuTitle());
        }
    }
}

void VLEnclosureEditController::fetchAttributesFromWeb(QObject *)
{
    // The same command starts and stops. A cancelled fetch never runs its completion, so the menu
    // title has to be put back here.
    if (isFetching()) {
        m_fetch->cancel();
        resetFetchMenuItem();
        return;
    }
    // Stores what is still being typed, so that the address asked is the one the user sees in the
    // field.
    commitEditing();
    const std::shared_ptr<VLFeedItem> edited = item();
    if (!edited)
        return;
    const QUrl url = edited->enclosure()->url();
    if (url.isEmpty()) {
        VLAlert(tr("No enclosure URL entered."), tr("Enter a valid URL for the enclosure and try again."))
            .beginSheetModalForWindow(parentWindow(), nullptr);
        return;
    }
    // The answer belongs to the enclosure that was asked about, even if the editor has moved to
    // another item since. The weak pointer does not keep that enclosure alive; if it is gone, the
    // attributes are dropped. The bare pointer to the pane holds because the destructor cancels
    // the fetch.
    const std::weak_ptr<VLItemEnclosure> enclosure = edited->enclosure();
    m_fetch->start(url, [this, enclosure](const VLEnclosureAttributesFetch::Result &result) {
        // The fetch has already marked itself as ended when this runs, so the title goes back to
        // the starting command for each outcome, errors included.
        resetFetchMenuItem();
        const std::shared_ptr<VLItemEnclosure> target = enclosure.lock();
        using Kind = VLEnclosureAttributesFetch::Result::Kind;
        switch (result.kind) {
        case Kind::Cancelled:
            return;
        case Kind::HTTPError:
            VLAlert(tr("Cannot fetch the attributes for the enclosure."), result.statusText)
                .beginSheetModalForWindow(parentWindow(), nullptr);
            return;
        case Kind::TransferError:
            reportFetchError(result.error);
            return;
        case Kind::Attributes:
            break;
        }
        if (!target)
            return;
        // A missing length is only logged: the enclosure keeps the length it had, while its type
        // is still updated.
        if (!result.length)
            VLLog::log("Couldn't get length from headers = %@", result.headersText);
        // Length and type go into one group, so a single undo takes both back.
        VLUndoManager *undo = undoManager();
        undo->beginUndoGrouping();
        if (result.length)
            target->setLength(*result.length);
        target->setType(result.type);
        undo->setActionName(tr("Fetch Enclosure Attributes"));
        undo->endUndoGrouping();
        refreshDetailFields();
    });
    resetFetchMenuItem();
}

void VLEnclosureEditController::reportFetchError(const VLError &error)
{
    VLAlert(tr("Cannot fetch attributes for the enclosure."), error.localizedDescription())
        .beginSheetModalForWindow(parentWindow(), nullptr);
}

// --- Attributes from a file

void VLEnclosureEditController::fetchAttributesFromFile(QObject *)
{
    const std::shared_ptr<VLFeedItem> edited = item();
    if (!edited)
        return;
    const std::shared_ptr<VLFeed> feed = m_editor.feed();
    const bool usesSparkle = feed && feed->useSparkleExtension();
    VLOpenPanel::Request request;
    request.window = parentWindow();
    request.message = tr("Choose");
    request.startFolder = VLUserDefaults::standardUserDefaults().stringForKey(LastEnclosureDirectoryKey);
    // Proposes the last part of the address's path without its query: an address ending in
    // "/audio/show.mp3?x=1" gives "show.mp3".
    request.fileName = QFileInfo(edited->enclosure()->url().path()).fileName();
    request.shouldEnable = [usesSparkle](const QString &path) {
        return VLEnclosureAttributeRules::fileDialogShouldEnable(path, usesSparkle);
    };
    VLOpenPanel::chooseFile(request, [pane = QPointer<VLEnclosureEditController>(this)](const QString &path) {
        if (!pane || path.isEmpty())
            return;
        VLUserDefaults::standardUserDefaults().setObject(folderOfFile(path), LastEnclosureDirectoryKey);
        pane->fetchEnclosureAttributesFromFileAtPath(path);
    });
}

// Reads type, length, duration and signatures from a file on disk into the item. The path is not
// attached as an upload here; callers that want one attach it first.
void VLEnclosureEditController::fetchEnclosureAttributesFromFileAtPath(const QString &path)
{
    const std::shared_ptr<VLFeedItem> edited = item();
    if (!edited)
        return;
    const QFileInfo file(path);
    if (!file.exists()) {
        VLAlert(tr("Unable to read the file “%1”.").arg(file.fileName()), tr("File does not exist."))
            .beginSheetModalForWindow(parentWindow(), nullptr);
        return;
    }
    const std::shared_ptr<VLFeed> feed = m_editor.feed();
    const std::shared_ptr<VLItemEnclosure> &enclosure = edited->enclosure();
    const auto mediaFile = std::dynamic_pointer_cast<VLMediaFile>(edited->itemAttributes()->enclosureUpload());
    std::shared_ptr<VLMediaAsset> asset;
    // The paths are compared as text. If the file is the item's own media file, that object
    // supplies the type and size; for another file the type comes from its name and the size from
    // disk.
    if (mediaFile && mediaFile->localFilename() == path) {
        enclosure->setType(mediaFile->mimeType());
        enclosure->setLength(quint64(mediaFile->fileSize()));
        // Artwork is filled in only for a file that can hold it and has none, and only when tags
        // are updated automatically. The podcast's picture is used only if it is already cached;
        // nothing is loaded for it.
        if (VLUserDefaults::standardUserDefaults().boolForKey(AutoUpdatePodcastTagsKey) && m_mediaFile &&
            m_mediaFile->canEditArtwork() && m_mediaFile->artwork().isNull() && feed && feed->iTunesAttributes()) {
            const QImage podcastImage = feed->iTunesAttributes()->cachedImage();
            if (!podcastImage.isNull()) {
                m_mediaFile->setArtwork(podcastImage);
                m_artworkView->setImage(podcastImage);
            }
        }
        // Reuses the asset the media file already has, so the file is not opened a second time for
        // its duration.
        asset = mediaFile->asset();
    } else {
        enclosure->setType(VLEnclosureAttributeRules::mimeTypeForFile(path));
        enclosure->setLength(quint64(file.size()));
    }

    if (feed && feed->useiTunesExtension() && edited->iTunesAttributes()) {
        if (!asset)
            asset = std::make_shared<VLMediaAsset>(
                path, VLUserDefaults::standardUserDefaults().boolForKey(VLMediaFile::PreferPreciseDurationKey));
        // A file without media has no duration to give: the item keeps its own.
        if (asset->isReadable() && asset->duration() > 0) {
            // The length is cut to whole seconds and split: 3725.8 seconds become 1 hour, 2
            // minutes and 5 seconds. A clip of 0.4 seconds passes the test above and is stored as
            // zero.
            if (const std::optional<VLEnclosureAttributeRules::Duration> duration =
                    VLEnclosureAttributeRules::durationOfSeconds(asset->duration()))
                VLEnclosureAttributeRules::applyDuration(*edited->iTunesAttributes(), *duration);
        }
    }
    if (feed && feed->useSparkleExtension())
        addSparkleAttributesToEnclosureAtPath(path);
    refreshDetailFields();
    // The duration is shown in the podcast pane, whose fields this pane's own refresh does not
    // reach.
    refreshPodcastPane();
}

void VLEnclosureEditController::refreshPodcastPane() const
{
    // Called by name, so this pane needs no knowledge of the other's class. If the editor has no
    // podcast pane, nothing happens.
    if (QObject *podcastPane = m_editor.pane(VLItemEditorMenuRules::Pane::ITunes))
        QMetaObject::invokeMethod(podcastPane, "refresh");
}

// Signs the file in up to two ways, each switched on by the feed's settings. They are independent:
// when one fails, an alert says so and the other is still tried.
void VLEnclosureEditController::addSparkleAttributesToEnclosureAtPath(const QString &path)
{
    const std::shared_ptr<VLFeedItem> edited = item();
    const std::shared_ptr<VLFeed> feed = m_editor.feed();
    const auto enclosure = edited ? std::dynamic_pointer_cast<VLSparkleItemEnclosure>(edited->enclosure()) : nullptr;
    const std::shared_ptr<VLSparkleSettings> settings =
        feed && feed->feedAttributes() ? feed->feedAttributes()->sparkleSettings() : nullptr;
    // Signatures have a place only in a Sparkle enclosure, and the switches come from the feed's
    // Sparkle settings; without either nothing is signed.
    if (!enclosure || !settings)
        return;
    const auto reportSigningFailure = [](const QString &message, const VLError &error) {
        const QString reason = error.localizedDescription();
        // Runs modally, so if both signings fail, the second alert waits until the first is
        // closed.
        VLAlert(message, reason.isEmpty() ? tr("An unknown error occurred.") : reason).runModal();
    };
    if (settings->automaticallyGenerateEdDSASignatures()) {
        VLError error;
        const QString signature = VLSparkleItemEnclosure::generateEdDSASignatureForFile(path, &error);
        if (!signature.isEmpty())
            enclosure->setEdDSASignature(signature);
        else
            reportSigningFailure(tr("Couldn't generate EdDSA Signature."), error);
    }
    // If the private key file does not exist, DSA signing is passed over without an alert, even
    // when it is switched on.
    if (settings->automaticallyGenerateDSASignatures() && settings->privateDSAKeyFileExists()) {
        // A failed signing keeps the signature the enclosure had.
        const QString signature = enclosure->generateDSASignatureForFile(path);
        if (!signature.isEmpty())
            enclosure->setDSASignature(signature);
        else
            reportSigningFailure(tr("Couldn't generate DSA Signature."), VLError());
    }
}

// --- Artwork

void VLEnclosureEditController::chooseArtwork(QObject *)
{
    // Tested here as well as in validateAction(), because the artwork view's own menu and a double
    // click call this method directly.
    if (!m_mediaFile || !m_mediaFile->canEditArtwork())
        return;
    VLOpenPanel::Request request;
    request.window = parentWindow();
    request.imagesOnly = true;
    request.message = tr("Choose the image file to use as artwork:");
    request.prompt = tr("Choose");
    request.startFolder = VLUserDefaults::standardUserDefaults().stringForKey(LastImageDirectoryKey);
    VLOpenPanel::chooseFile(request, [pane = QPointer<VLEnclosureEditController>(this)](const QString &path) {
        // The media file is checked again, since the pane may have turned to something else while
        // the panel was open.
        if (!pane || path.isEmpty() || !pane->m_mediaFile)
            return;
        const QImage image = QImageReader(path).read();
        // A picture that cannot be read changes nothing, and its folder is not remembered either.
        if (image.isNull())
            return;
        // The picture goes into the view first and is read back from it, so the media file gets
        // the image as the view holds it under its size limit and size mode.
        pane->m_artworkView->setImage(image);
        pane->m_mediaFile->setArtwork(pane->m_artworkView->image());
        VLUserDefaults::standardUserDefaults().setObject(folderOfFile(path), LastImageDirectoryKey);
    });
}

// Undo calls this same method with the earlier mode, and that call registers the way back, which
// gives redo. Going from 0 to 1 registers 0; undoing it sets 0 and registers 1.
void VLEnclosureEditController::setArtworkSizeMode(int mode)
{
    if (!m_mediaFile)
        return;
    // Read before the mode changes; afterwards it would name the new mode and undo would do
    // nothing.
    const int previous = m_artworkView->imageSizeMode();
    QPointer<VLEnclosureEditController> pane(this);
    undoManager()->registerUndoWithTarget(m_artworkView, [pane, previous] {
        if (pane)
            pane->setArtworkSizeMode(previous);
    });
    m_artworkView->setImageSizeMode(mode);
    // The mode is set first, so that the image read back from the view is the one for the new
    // mode.
    m_mediaFile->setArtwork(m_artworkView->image());
}

void VLEnclosureEditController::scaleArtworkToFit(QObject *)
{
    setArtworkSizeMode(1);
}

void VLEnclosureEditController::cropArtworkToFit(QObject *)
{
    setArtworkSizeMode(0);
}

void VLEnclosureEditController::removeArtwork(QObject *)
{
    if (!m_mediaFile)
        return;
    // A null image stands for no artwork. File and view are both emptied, so the pane shows what
    // will be saved.
    m_mediaFile->setArtwork(QImage());
    m_artworkView->setImage(QImage());
}

void VLEnclosureEditController::artworkViewDoubleClicked(VLArtworkView *)
{
    if (m_mediaFile && m_mediaFile->canEditArtwork())
        chooseArtwork();
}

void VLEnclosureEditController::artworkViewDidUpdateImage(VLArtworkView *)
{
    if (m_mediaFile)
        m_mediaFile->setArtwork(m_artworkView->image());
}

void VLEnclosureEditController::artworkViewDidUpdateImageWithFileAtURL(VLArtworkView *view, const QUrl &url)
{
    // Updates the media file's artwork first, as for any changed image. The file's address then
    // also becomes the item's podcast image, but only if the feed uses the podcast extension.
    artworkViewDidUpdateImage(view);
    const std::shared_ptr<VLFeedItem> edited = item();
    const std::shared_ptr<VLFeed> feed = m_editor.feed();
    if (edited && feed && feed->useiTunesExtension() && edited->iTunesAttributes())
        edited->iTunesAttributes()->setImageURL(url);
}

// --- Tags

void VLEnclosureEditController::fetchTagsFromFile(QObject *)
{
    if (!m_mediaFile)
        return;
    const std::shared_ptr<VLFeedItem> edited = item();
    VLError error;
    // Loads the file even if it was loaded before, so tags changed on disk by another program are
    // picked up.
    if (!m_mediaFile->loadFile(&error)) {
        VLAlert(tr("Unable to read tags from %1").arg(m_mediaFile->displayName()), error.localizedDescription())
            .beginSheetModalForWindow(parentWindow(), nullptr);
        return;
    }
    const std::shared_ptr<VLFeed> feed = m_editor.feed();
    // Title and author are set in one group, so one undo restores both. A tag that is empty in the
    // file leaves the item's value as it is.
    VLUndoManager *undo = undoManager();
    undo->beginUndoGrouping();
    if (!m_mediaFile->name().isEmpty())
        edited->setTitle(m_mediaFile->name());
    if (feed && feed->useiTunesExtension() && edited->iTunesAttributes() && !m_mediaFile->artist().isEmpty())
        edited->iTunesAttributes()->setAuthor(m_mediaFile->artist());
    undo->setActionName(tr("Fetch Tags From File"));
    undo->endUndoGrouping();
    // Passes the same file again to show the artwork just read and to set anew whether it can be
    // edited.
    setMediaFile(m_mediaFile);
    m_editor.refreshFields();
    refreshPodcastPane();
}

// Saved also covers the cases with nothing to write: no media file, automatic tags switched off,
// or the file gone from disk. SaveFailed means that a field could not be committed or the tags
// could not be written.
int VLEnclosureEditController::saveMediaFile()
{
    // Comes first, so that the tags are built from what the fields show and not from older values.
    if (!commitEditing())
        return VLItemEditController::SaveFailed;
    const std::shared_ptr<VLFeedItem> edited = item();
    if (!edited || !m_mediaFile || !VLUserDefaults::standardUserDefaults().boolForKey(AutoUpdatePodcastTagsKey) ||
        !m_mediaFile->localFileExists())
        return VLItemEditController::Saved;
    const std::shared_ptr<VLFeed> feed = m_editor.feed();
    VLEnclosureAttributeRules::TagSources sources;
    sources.itemTitle = edited->title();
    sources.itemITunesAuthor = edited->iTunesAttributes() ? edited->iTunesAttributes()->author() : QString();
    sources.feedITunesAuthor = feed && feed->iTunesAttributes() ? feed->iTunesAttributes()->author() : QString();
    sources.itemAuthor = edited->author();
    sources.feedTitle = feed ? feed->title() : QString();
    sources.autoUpdatePubDate = m_editor.autoUpdatePubDate();
    sources.currentYear = QDate::currentDate().year();
    const VLEnclosureAttributeRules::TagValues tags = VLEnclosureAttributeRules::tagValues(sources);
    m_mediaFile->setName(tags.name);
    m_mediaFile->setArtist(tags.artist);
    m_mediaFile->setAlbum(tags.album);
    // Year 0 stands for no year to write, and the file then keeps the one it has.
    if (tags.year != 0)
        m_mediaFile->setYear(tags.year);
    m_mediaFile->setGenre(tags.genre);
    // Returning here leaves the file on disk untouched when there is nothing new to write.
    if (!m_mediaFile->hasUnsavedChanges())
        return VLItemEditController::Saved;
    if (m_mediaFile->canSaveInBackground()) {
        // The editor is the delegate and hears how the save ends; the return value tells it that
        // the file is not finished yet.
        m_mediaFile->saveInBackgroundWithDelegate(&m_editor);
        return VLItemEditController::SavingInBackground;
    }
    VLError error;
    if (!m_mediaFile->saveTags(&error)) {
        VLAlert(tr("An error occurred when trying to save the tags for the file \"%1\".").arg(m_mediaFile->displayName()),
                error.localizedDescription())
            .beginSheetModalForWindow(parentWindow(), nullptr);
        return VLItemEditController::SaveFailed;
    }
    // Writing tags can change the size of the file, so the length is taken after the save; the
    // earlier one might no longer match the file to be uploaded.
    edited->enclosure()->setLength(quint64(m_mediaFile->fileSize()));
    refreshDetailFields();
    return VLItemEditController::Saved;
}

// --- Errors and menus

VLError VLEnclosureEditController::enclosureError() const
{
    const std::shared_ptr<VLFeedItem> edited = item();
    // Without an item the error is null, the same answer as for an item without enclosure errors.
    return edited ? VLEnclosureAttributeRules::enclosureErrorToShow(edited->errors()) : VLError();
}

void VLEnclosureEditController::showEnclosureError(QObject *)
{
    VLErrorMessagePopupPanel::sharedPanel().showPanelToPopupFromView(m_expandableView->errorButton(), enclosureError());
}

bool VLEnclosureEditController::validateMenuItem(QAction *menuItem) const
{
    return validateAction(menuItem->property("VLMenuAction").toByteArray());
}

// Decides by the command's name, and names not listed here are enabled. The two fetch commands are
// known under two names each, and both need an enclosure address.
bool VLEnclosureEditController::validateAction(const QByteArray &action) const
{
    const std::shared_ptr<VLFeedItem> edited = item();
    const bool artworkEditable = m_mediaFile && m_mediaFile->canEditArtwork();
    if (action == "chooseArtwork")
        return artworkEditable;
    // Scaling and cropping work on a picture, so besides an editable file they need one in the
    // view.
    if (action == "scaleArtworkToFit" || action == "cropArtworkToFit")
        return artworkEditable && !m_artworkView->image().isNull();
    if (action == "fetchAttributesFromWeb" || action == "fetchAttributesFromFile" || action == FetchFromWebAction ||
        action == "fetchEnclosureAttributesFromFile")
        return edited && !edited->enclosure()->url().isEmpty();
    if (action == "fetchTagsFromFile") {
        const std::shared_ptr<VLEnclosureUpload> upload = edited ? edited->itemAttributes()->enclosureUpload() : nullptr;
        // Asks whether the file is on disk at this moment, so the command goes grey once the file
        // has been moved or deleted.
        return upload && upload->localFileExists();
    }
    if (action == "removeArtwork")
        return m_mediaFile && !m_mediaFile->artwork().isNull();
    return true;
}
