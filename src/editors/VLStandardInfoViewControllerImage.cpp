/*
 * Builds the pane's channel image section and carries out the commands of the image menu. The
 * menu, the well's delegate calls and the two sheets all change the image of a feed and then
 * refresh the pane through updateFields, so the feed stays the source of what is shown. Choosers
 * and sheets answer later, by which time another feed may be selected; their callbacks hold the
 * feed weakly and change the one the command was started for. makeImageView has to run before the
 * methods that use the well or the menu commands.
 */
#include "VLStandardInfoViewController.h"

#include "controls/VLOpenImageURLPanel.h"
#include "controls/VLTableView.h"
#include "controls/VLUploadImageView.h"
#include "model/VLFeed.h"
#include "model/VLFeedImage.h"
#include "publishing/VLFeedImageUpload.h"
#include "publishing/ui/VLUploadSettingsPanel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

using ImageCommand = VLImageMenuRules::Command;

QWidget *VLStandardInfoViewController::makeImageView()
{
    auto *view = new QWidget;
    auto *row = new QHBoxLayout(view);
    // The well and the menu are children of the view, so the plain member pointers to them are
    // good only while the view lives.
    m_feedImageView = new VLUploadImageView(view);
    m_feedImageView->setFixedSize(128, 128);
    m_feedImageView->setDelegate(this);
    m_feedImageView->setAutomaticallyResizeImage(true);
    m_feedImageView->setEnabledMessage(tr("No Image"));
    m_feedImageView->setDisabledMessage(QString());
    row->addWidget(m_feedImageView, 0, Qt::AlignTop);

    auto *form = new QFormLayout;
    addField(form, tr("URL:"), QStringLiteral("image.url"), QStringLiteral("imageUrlButton"));
    addField(form, tr("Title:"), QStringLiteral("image.title"), QStringLiteral("imageTitleButton"));
    addField(form, tr("Link:"), QStringLiteral("image.link"), QStringLiteral("imageLinkButton"));
    addField(form, tr("Width:"), QStringLiteral("image.width"), QStringLiteral("imageWidthButton"));
    addField(form, tr("Height:"), QStringLiteral("image.height"), QStringLiteral("imageHeightButton"));
    row->addLayout(form, 1);

    m_feedImageMenu = new QMenu(view);
    m_imageCommands = VLImageMenuRules::addCommands(m_feedImageMenu);
    // The commands are brought up to date just before the menu opens, so a change of feed or image
    // needs no menu update of its own.
    connect(m_feedImageMenu, &QMenu::aboutToShow, this, &VLStandardInfoViewController::menuNeedsUpdate);
    connect(m_feedImageMenu, &QMenu::triggered, this, [this](QAction *action) {
        switch (m_imageCommands.value(action)) {
        case ImageCommand::ChooseImage:
            chooseImage();
            break;
        case ImageCommand::OpenImageURL:
            openImageURL();
            break;
        case ImageCommand::RemoveImage:
            removeImage();
            break;
        case ImageCommand::CopyImageURL:
            copyImageURL();
            break;
        case ImageCommand::EditImageUploadSettings:
            editImageUploadSettings();
            break;
        }
    });
    m_feedImageView->setMenu(m_feedImageMenu);
    return view;
}

// Brings the well in line with the selected feed. Without a feed it is not editable and gets size
// mode 0, an empty maximum size and an empty address. With a feed, image() is used unchecked, so
// it must not be null.
void VLStandardInfoViewController::updateImageWell()
{
    const auto feed = selectedFeed();
    m_feedImageView->setEditable(feed != nullptr);
    // Null both without a feed and for an image without an upload; the next two lines treat the
    // two cases alike.
    const std::shared_ptr<VLFeedImageUpload> upload = feed ? feed->image()->imageUpload() : nullptr;
    m_feedImageView->setImageSizeMode(upload ? upload->imageSizeMode() : 0);
    m_feedImageView->setMaxImageSize(upload ? upload->maxImageSize() : QSizeF());
    const QUrl url = feed ? feed->image()->url() : QUrl();
    // The address is set only when it differs, so a refresh after some other edit leaves the
    // picture alone. Two empty addresses compare equal, though, and a picture could still be
    // standing in the well; the second test catches that case and sets the empty address anyway.
    if (url != m_feedImageView->imageURL() || (url.isEmpty() && !m_feedImageView->image().isNull()))
        m_feedImageView->setImageURL(url);
}

// Reads nothing but the image passed in, so the menu update and copyImageURL judge by the same
// facts. Without an upload, fileURLOnServer keeps its default.
VLImageMenuRules::ImageState VLStandardInfoViewController::imageState(const VLFeedImage &image)
{
    VLImageMenuRules::ImageState state;
    state.url = image.url();
    state.isOnlineImage = image.isOnlineImage();
    state.isImageUpload = image.isImageUpload();
    if (image.imageUpload())
        state.fileURLOnServer = image.imageUpload()->fileURLOnServer();
    return state;
}

void VLStandardInfoViewController::menuNeedsUpdate()
{
    const auto feed = selectedFeed();
    // Without a feed the rules get a default state, with false as the last argument to tell that
    // apart from a feed whose image is empty.
    VLImageMenuRules::updateMenu(
        m_imageCommands, feed ? imageState(*feed->image()) : VLImageMenuRules::ImageState(), feed != nullptr);
}

// The chooser's answer may come after the selection has moved on or the feed has gone, hence the
// weak pointer taken now instead of a look at selectedFeed() later.
void VLStandardInfoViewController::chooseImage()
{
    VLOpenPanel::chooseFile(VLImageMenuRules::imageChooserRequest(this),
                            [this, weakFeed = std::weak_ptr(selectedFeed())](const QString &path) {
                                const auto feed = weakFeed.lock();
                                // An empty path means that no file was chosen, and the image stays
                                // as it is.
                                if (path.isEmpty() || !feed)
                                    return;
                                feed->image()->setUrl(QUrl::fromLocalFile(path));
                                // The feed gets its new image in either case; the fields are
                                // refreshed only when they show that feed.
                                if (feed == selectedFeed())
                                    updateFields();
                            });
}

VLOpenImageURLPanel *VLStandardInfoViewController::openImageURLPanel()
{
    // The QPointer turns null when the panel is destroyed, so the next call makes a new one
    // instead of returning a dangling pointer.
    if (!m_openImageURLPanel)
        m_openImageURLPanel = new VLOpenImageURLPanel(this);
    return m_openImageURLPanel;
}

void VLStandardInfoViewController::openImageURL()
{
    const auto feed = selectedFeed();
    if (!feed)
        return;
    const QUrl current = feed->image()->url();
    VLOpenImageURLPanel *panel = openImageURLPanel();
    panel->showOpenImageURLSheetWithURL(current.isLocalFile() ? QUrl() : current, window(),
                                        [this, panel, weakFeed = std::weak_ptr(feed)](int returnCode) {
                                            const auto chosenFor = weakFeed.lock();
                                            // Only return code 1 applies the address; any other
                                            // code, or a feed that no longer exists, leaves
                                            // everything unchanged.
                                            if (returnCode != 1 || !chosenFor)
                                                return;
                                            chosenFor->image()->setUrl(panel->url());
                                            if (chosenFor == selectedFeed())
                                                updateFields();
                                        });
}

// Puts a new image object in place of the old one, so its title, link and upload go along with the
// address. Removal reported by the well, in uploadImageViewDidRemoveImage, keeps the object and
// empties only its address.
void VLStandardInfoViewController::removeImage()
{
    const auto feed = selectedFeed();
    if (!feed)
        return;
    feed->setImage(std::make_shared<VLFeedImage>());
    {
        // The flag covers just the deleteImage call. The rollback restores it at the end of the
        // block, before updateFields reads the new image.
        const QScopedValueRollback removing(m_removingImage, true);
        m_feedImageView->deleteImage();
    }
    updateFields();
}

void VLStandardInfoViewController::copyImageURL()
{
    const auto feed = selectedFeed();
    if (!feed)
        return;
    const VLImageMenuRules::ImageState state = imageState(*feed->image());
    // The menu's own rule is asked again here, because this method is public and can be called
    // without the menu having been updated.
    if (VLImageMenuRules::validateCommand(ImageCommand::CopyImageURL, state))
        VLImageMenuRules::copyURLToClipboard(VLImageMenuRules::urlToCopy(state));
}

VLUploadSettingsPanel *VLStandardInfoViewController::uploadSettingsPanel()
{
    if (!m_uploadSettingsPanel)
        m_uploadSettingsPanel = new VLUploadSettingsPanel(this);
    return m_uploadSettingsPanel;
}

// Edits an existing upload only; an image without one opens no sheet.
void VLStandardInfoViewController::editImageUploadSettings()
{
    const auto feed = selectedFeed();
    if (!feed || !feed->image()->imageUpload())
        return;
    VLUploadSettingsPanel *panel = uploadSettingsPanel();
    panel->showSheetForUpload(feed->image()->imageUpload(), VLImageMenuRules::readableImageTypes(), window(),
                              [this, panel, weakFeed = std::weak_ptr(feed)](int returnCode) {
                                  const auto editedFor = weakFeed.lock();
                                  if (returnCode != 1 || !editedFor)
                                      return;
                                  // The panel's upload is cast back to the image kind that
                                  // setImageUpload takes; an upload of another kind would arrive
                                  // as null.
                                  editedFor->image()->setImageUpload(
                                      std::dynamic_pointer_cast<VLFeedImageUpload>(panel->fileUpload()));
                                  if (editedFor == selectedFeed())
                                      updateFields();
                              });
}

// Stores the file as a local file URL, as chooseImage does, but straight on the selected feed,
// since there is no wait in between.
void VLStandardInfoViewController::uploadImageViewDidAcceptFile(VLUploadImageView *, const QString &path)
{
    if (const auto feed = selectedFeed()) {
        feed->image()->setUrl(QUrl::fromLocalFile(path));
        updateFields();
    }
}

void VLStandardInfoViewController::uploadImageViewDidRemoveImage(VLUploadImageView *)
{
    const auto feed = selectedFeed();
    // During removeImage the feed already has its new image, so the well's report must not edit
    // it.
    if (m_removingImage || !feed)
        return;
    feed->image()->setUrl(QUrl());
    updateFields();
}
