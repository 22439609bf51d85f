#pragma once

#include "VLUploadSettingsPanel.h"

class VLFeedItem;

// The upload sheet of an item's enclosure. Choosing another local file makes a new enclosure record for the
// item; the item's enclosure keeps its address until the caller stores the edited record.
class VLEnclosureUploadSettingsPanel : public VLUploadSettingsPanel
{
    Q_OBJECT

public:
    explicit VLEnclosureUploadSettingsPanel(QWidget *parent = nullptr);

    void showSheetForUpload(const std::shared_ptr<VLFileUpload> &upload, const QStringList &fileTypes,
                            QWidget *parentWindow, CompletionHandler handler) override;
    bool showPanelForUpload(const std::shared_ptr<VLFileUpload> &upload, const QStringList &fileTypes) override;

    const std::shared_ptr<VLFeedItem> &feedItem() const { return m_feedItem; }

    void chooseLocalFile() override;
    void showUploadHelp();

private:
    void takeFeedItem(const std::shared_ptr<VLFileUpload> &upload);

    std::shared_ptr<VLFeedItem> m_feedItem;
};
