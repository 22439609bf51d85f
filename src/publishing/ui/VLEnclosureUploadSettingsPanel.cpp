/*
 * Ties the upload sheet to the feed item whose enclosure is being edited. Both ways of opening it
 * first take the item from the upload record and then hand over to the base class. The item is
 * kept because choosing another local file makes a new record for it, which replaces the one in
 * the sheet.
 */
#include "VLEnclosureUploadSettingsPanel.h"

#include "model/VLFeedItem.h"
#include "platform/VLHelp.h"
#include "publishing/VLEnclosureUpload.h"

#include <QPushButton>
#include <QUrl>

VLEnclosureUploadSettingsPanel::VLEnclosureUploadSettingsPanel(QWidget *parent) : VLUploadSettingsPanel(parent)
{
    setWindowTitle(tr("Enclosure Upload Settings"));
    setRemoveVisible(false);
    setHelpVisible(true);
    connect(helpButton(), &QPushButton::clicked, this, &VLEnclosureUploadSettingsPanel::showUploadHelp);
}

void VLEnclosureUploadSettingsPanel::showSheetForUpload(const std::shared_ptr<VLFileUpload> &upload,
                                                        const QStringList &fileTypes, QWidget *parentWindow,
                                                        CompletionHandler handler)
{
    // Set before the base call, so the item is in place by the time the sheet can ask for a file.
    takeFeedItem(upload);
    VLUploadSettingsPanel::showSheetForUpload(upload, fileTypes, parentWindow, std::move(handler));
}

bool VLEnclosureUploadSettingsPanel::showPanelForUpload(const std::shared_ptr<VLFileUpload> &upload,
                                                        const QStringList &fileTypes)
{
    takeFeedItem(upload);
    return VLUploadSettingsPanel::showPanelForUpload(upload, fileTypes);
}

void VLEnclosureUploadSettingsPanel::takeFeedItem(const std::shared_ptr<VLFileUpload> &upload)
{
    const auto *enclosure = dynamic_cast<const VLEnclosureUpload *>(upload.get());
    // A null record or one of another kind clears the item, so none is carried over from an
    // earlier opening.
    m_feedItem = enclosure ? enclosure->feedItem() : nullptr;
}

void VLEnclosureUploadSettingsPanel::chooseLocalFile()
{
    runLocalFileChooser([this](const QString &path) {
        // The item's enclosure is left alone: the caller addresses it when it stores the record.
        setFileUpload(VLEnclosureUpload::newEnclosureUploadForItem(m_feedItem, QUrl::fromLocalFile(path)));
    });
}

void VLEnclosureUploadSettingsPanel::showUploadHelp()
{
    VLHelp::openHelpAnchor(QStringLiteral("edit_enclosure_upload"));
}
