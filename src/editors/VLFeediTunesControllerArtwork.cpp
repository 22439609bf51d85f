/*
 * Runs the artwork well: its menu commands, the sheets they open and the delegate calls through
 * which the well reports back. A file the well accepts and a file picked from the menu both end in
 * setImageURL on the attributes, and the change observer then brings the well up to date. The
 * attributes are therefore the source of the address and the well only shows it. m_removingImage
 * links removeImage with the delegate call for removals. The sheet and file callbacks hold weak
 * references, since the feed may be gone by the time they run.
 */
#include "VLFeediTunesController.h"

#include "controls/VLOpenImageURLPanel.h"
#include "controls/VLUploadImageView.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeed.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLiTunesImageUpload.h"
#include "publishing/ui/VLUploadSettingsPanel.h"

#include <QMenu>
#include <QScopedValueRollback>

using ArtworkCommand = VLImageMenuRules::Command;

VLUploadImageView *VLFeediTunesController::artworkView()
{
    if (m_artworkView)
        return m_artworkView;
    m_artworkView = new VLUploadImageView;
    m_artworkView->setFixedSize(128, 128);
    m_artworkView->setDelegate(this);
    m_artworkView->setDisabledMessage(QString());
    m_artworkMenu = new QMenu(m_artworkView);
    m_artworkCommands = VLImageMenuRules::addCommands(m_artworkMenu);
    // The items are enabled and checked just before the menu opens, so changes made in the
    // meantime need no tracking.
    connect(m_artworkMenu, &QMenu::aboutToShow, this, &VLFeediTunesController::menuNeedsUpdate);
    // One handler serves the whole menu, using the action-to-command table that addCommands
    // returned.
    connect(m_artworkMenu, &QMenu::triggered, this, [this](QAction *action) {
        switch (m_artworkCommands.value(action)) {
        case ArtworkCommand::ChooseImage:
            chooseImage();
            break;
        case ArtworkCommand::OpenImageURL:
            openImageURL();
            break;
        case ArtworkCommand::RemoveImage:
            removeImage();
            break;
        case ArtworkCommand::CopyImageURL:
            copyImageURL();
            break;
        case ArtworkCommand::EditImageUploadSettings:
            editImageUploadSettings();
            break;
        }
    });
    m_artworkView->setMenu(m_artworkMenu);
    // The feed may have been selected long before the well was made, and earlier calls returned
    // early for want of a well.
    updateArtworkView();
    return m_artworkView;
}

// Called by setSelectedFeed once the new feed is stored. The old registration goes first;
// otherwise a former feed would go on refreshing the well, and selecting the same feed twice would
// register it twice.
void VLFeediTunesController::observeAttributes()
{
    if (const auto observed = m_observedAttributes.lock())
        observed->removeChangeObserver(m_attributesObserver);
    // The observer number means something only together with these attributes. Clearing them keeps
    // the destructor from removing an observer twice when the new feed has no attributes.
    m_observedAttributes.reset();
    const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr;
    if (!attributes)
        return;
    m_observedAttributes = attributes;
    m_attributesObserver = attributes->addChangeObserver([this](const QString &key) {
        if (key == QStringLiteral("imageURL") || key == QStringLiteral("imageUpload"))
            updateArtworkView();
    });
}

void VLFeediTunesController::updateArtworkView()
{
    if (!m_artworkView)
        return;
    const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr;
    // A feed with the podcast extension turned off still shows its artwork but doesn't let it be
    // changed.
    m_artworkView->setEditable(attributes && m_selectedFeed->useiTunesExtension());
    m_artworkView->setAutomaticallyResizeImage(
        VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("VLAutoResizePodcastArtwork")));
    // The size rules come from the upload and fall back to mode 0 and an invalid size without one.
    // They are set before the address so that they already apply when setImageURL is called.
    const std::shared_ptr<VLiTunesImageUpload> upload = attributes ? attributes->imageUpload() : nullptr;
    m_artworkView->setImageSizeMode(upload ? upload->imageSizeMode() : 0);
    m_artworkView->setMaxImageSize(upload ? upload->maxImageSize() : QSizeF());
    const QUrl url = attributes ? attributes->imageURL() : QUrl();
    // An unchanged address isn't assigned again, so an undo in some text field leaves the picture
    // alone. The second test covers a well whose address is already empty while it still holds a
    // picture: the addresses match, yet the empty one has to be assigned to clear it.
    if (url != m_artworkView->imageURL() || (url.isEmpty() && !m_artworkView->image().isNull()))
        m_artworkView->setImageURL(url);
}

// Takes a reference, so callers deal with missing attributes first. The server address keeps its
// default when there is no upload.
VLImageMenuRules::ImageState VLFeediTunesController::imageState(const VLiTunesChannelAttributes &attributes)
{
    VLImageMenuRules::ImageState state;
    state.url = attributes.imageURL();
    state.isOnlineImage = attributes.isOnlineImage();
    state.isImageUpload = attributes.isImageUpload();
    if (attributes.imageUpload())
        state.fileURLOnServer = attributes.imageUpload()->fileURLOnServer();
    return state;
}

void VLFeediTunesController::menuNeedsUpdate()
{
    const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr;
    const bool usesExtension = attributes && m_selectedFeed->useiTunesExtension();
    VLImageMenuRules::updateMenu(m_artworkCommands,
                                 attributes ? imageState(*attributes) : VLImageMenuRules::ImageState(),
                                 usesExtension);
}

void VLFeediTunesController::chooseImage()
{
    QWidget *window = m_artworkView ? m_artworkView->window() : nullptr;
    // The feed is captured when the panel opens, so the file goes to that feed even if another is
    // selected before the choice is made. An empty path changes nothing.
    VLOpenPanel::chooseFile(VLImageMenuRules::imageChooserRequest(window),
                            [weakFeed = std::weak_ptr(m_selectedFeed)](const QString &path) {
                                const auto feed = weakFeed.lock();
                                if (!path.isEmpty() && feed && feed->iTunesAttributes())
                                    feed->iTunesAttributes()->setImageURL(QUrl::fromLocalFile(path));
                            });
}

// Held in a QPointer: if the panel has been destroyed, the next call makes a new one. Asking for
// it also makes the well if there is none yet.
VLOpenImageURLPanel *VLFeediTunesController::openImageURLPanel()
{
    if (!m_openImageURLPanel)
        m_openImageURLPanel = new VLOpenImageURLPanel(artworkView());
    return m_openImageURLPanel;
}

void VLFeediTunesController::openImageURL()
{
    const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr;
    if (!attributes)
        return;
    // A local file without an upload has no server address to offer, so the sheet starts empty.
    QUrl start = attributes->imageURL();
    if (start.isLocalFile())
        start = attributes->imageUpload() ? attributes->imageUpload()->fileURLOnServer() : QUrl();
    VLOpenImageURLPanel *panel = openImageURLPanel();
    panel->showOpenImageURLSheetWithURL(start, artworkView()->window(),
                                        [panel, weakAttributes = std::weak_ptr(attributes)](int returnCode) {
                                            // Only return code 1 applies the address, and it goes
                                            // to the attributes the sheet was opened for, not to
                                            // those of a feed selected later.
                                            const auto chosenFor = weakAttributes.lock();
                                            if (returnCode == 1 && chosenFor)
                                                chosenFor->setImageURL(panel->url());
                                        });
}

void VLFeediTunesController::removeImage()
{
    const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr;
    if (!attributes)
        return;
    attributes->setImageURL({});
    if (m_artworkView) {
        // While the flag is set, uploadImageViewDidRemoveImage ignores the well's report, so the
        // address cleared above isn't cleared a second time. The rollback object restores the flag
        // when the block ends, on any way out.
        const QScopedValueRollback removing(m_removingImage, true);
        m_artworkView->deleteImage();
    }
}

void VLFeediTunesController::copyImageURL()
{
    const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr;
    if (!attributes)
        return;
    const VLImageMenuRules::ImageState state = imageState(*attributes);
    // The command is validated again because this method can be called without the menu, where a
    // disabled item would have prevented it.
    if (VLImageMenuRules::validateCommand(ArtworkCommand::CopyImageURL, state))
        VLImageMenuRules::copyURLToClipboard(VLImageMenuRules::urlToCopy(state));
}

VLUploadSettingsPanel *VLFeediTunesController::uploadSettingsPanel()
{
    if (!m_uploadSettingsPanel)
        m_uploadSettingsPanel = new VLUploadSettingsPanel(artworkView());
    return m_uploadSettingsPanel;
}

void VLFeediTunesController::editImageUploadSettings()
{
    const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr;
    // The panel edits an existing upload, so artwork without one opens no sheet.
    if (!attributes || !attributes->imageUpload())
        return;
    VLUploadSettingsPanel *panel = uploadSettingsPanel();
    panel->showSheetForUpload(
        attributes->imageUpload(), VLImageMenuRules::readableImageTypes(), artworkView()->window(),
        [panel, weakAttributes = std::weak_ptr(attributes)](int returnCode) {
            // As with the address sheet, the result belongs to the attributes present at opening.
            // The cast is needed because the panel hands back a more general upload type.
            const auto editedFor = weakAttributes.lock();
            if (returnCode == 1 && editedFor)
                editedFor->setImageUpload(
                    std::dynamic_pointer_cast<VLiTunesImageUpload>(panel->fileUpload()));
        });
}

void VLFeediTunesController::uploadImageViewDidAcceptFile(VLUploadImageView *, const QString &path)
{
    if (const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr)
        attributes->setImageURL(QUrl::fromLocalFile(path));
}

// Covers removals that start in the well itself; those started by removeImage have already cleared
// the address.
void VLFeediTunesController::uploadImageViewDidRemoveImage(VLUploadImageView *)
{
    const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr;
    if (!m_removingImage && attributes)
        attributes->setImageURL({});
}

void VLFeediTunesController::uploadImageViewDidLoadImage(VLUploadImageView *, const QImage &image)
{
    if (const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr)
        attributes->setCachedImage(image);
}

// The null image replaces the earlier picture, so the attributes don't keep one that the failed
// load was meant to supersede.
void VLFeediTunesController::uploadImageViewDidFailToLoadImage(VLUploadImageView *)
{
    if (const auto attributes = m_selectedFeed ? m_selectedFeed->iTunesAttributes() : nullptr)
        attributes->setCachedImage(QImage());
}
