/*
 * Remembers the feed item of the thumbnail being edited, so that picking another file can build a
 * new upload for the same item. Both ways of showing the panel take the item from the upload
 * before the base class shows anything, and the file chooser's callback uses it later.
 */
#include "VLUploadMediaThumbnailPanel.h"

#include "model/VLFeedItem.h"
#include "publishing/VLMediaThumbnailImageUpload.h"

VLUploadMediaThumbnailPanel::VLUploadMediaThumbnailPanel(QWidget *parent) : VLUploadSettingsPanel(parent)
{
    setWindowTitle(tr("Thumbnail Upload Settings"));
}

void VLUploadMediaThumbnailPanel::showSheetForUpload(const std::shared_ptr<VLFileUpload> &upload,
                                                     const QStringList &fileTypes, QWidget *parentWindow,
                                                     CompletionHandler handler)
{
    takeFeedItem(upload);
    VLUploadSettingsPanel::showSheetForUpload(upload, fileTypes, parentWindow, std::move(handler));
}

bool VLUploadMediaThumbnailPanel::showPanelForUpload(const std::shared_ptr<VLFileUpload> &upload,
                                                     const QStringList &fileTypes)
{
    takeFeedItem(upload);
    return VLUploadSettingsPanel::showPanelForUpload(upload, fileTypes);
}

void VLUploadMediaThumbnailPanel::takeFeedItem(const std::shared_ptr<VLFileUpload> &upload)
{
    const auto *thumbnail = dynamic_cast<const VLMediaThumbnailImageUpload *>(upload.get());
    // An upload of another kind, or none, clears the item, so one from an earlier showing is not
    // kept. A file chosen after that changes nothing.
    m_feedItem = thumbnail ? thumbnail->feedItem() : nullptr;
}

void VLUploadMediaThumbnailPanel::chooseLocalFile()
{
    runLocalFileChooser([this](const QString &path) {
        if (m_feedItem)
            setFileUpload(VLMediaThumbnailImageUpload::mediaThumbnailUploadForItem(m_feedItem, path));
    });
}
