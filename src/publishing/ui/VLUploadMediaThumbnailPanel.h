#pragma once

#include "VLUploadSettingsPanel.h"

class VLFeedItem;

// The upload sheet of an item's Media RSS thumbnail. Choosing another local file (any file) makes a new
// thumbnail record for the item in place of the edited one.
class VLUploadMediaThumbnailPanel : public VLUploadSettingsPanel
{
    Q_OBJECT

public:
    explicit VLUploadMediaThumbnailPanel(QWidget *parent = nullptr);

    void showSheetForUpload(const std::shared_ptr<VLFileUpload> &upload, const QStringList &fileTypes,
                            QWidget *parentWindow, CompletionHandler handler) override;
    bool showPanelForUpload(const std::shared_ptr<VLFileUpload> &upload, const QStringList &fileTypes) override;

    const std::shared_ptr<VLFeedItem> &feedItem() const { return m_feedItem; }

    void chooseLocalFile() override;

private:
    void takeFeedItem(const std::shared_ptr<VLFileUpload> &upload);

    std::shared_ptr<VLFeedItem> m_feedItem;
};
