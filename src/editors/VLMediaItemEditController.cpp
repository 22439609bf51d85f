/*
 * Edits an item's thumbnail address through one text field with a command menu, completions and
 * file drops. Typed text reaches the item through the binding made in makeRow(); commands and
 * drops go through setThumbnailURL(), which changes the item and then refreshes the field. The two
 * upload commands first make sure the item has a GUID, which may mean asking the user, and then
 * open their own sheet. Sheets answer later, so their callbacks check that the pane still exists
 * and, where they hold an item, that it is still the one shown. VLMediaItemEditRules decides which
 * commands and files are allowed.
 */
#include "VLMediaItemEditController.h"

#include "VLEditorFieldView.h"
#include "VLEnclosureEditController.h"
#include "VLItemEditController.h"
#include "VLItemObjectController.h"
#include "VLMediaItemEditRules.h"

#include "controls/VLFileDropTextField.h"
#include "controls/VLOpenPanel.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "platform/VLAlert.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "publishing/ui/VLUploadMediaThumbnailPanel.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

// Gathers what the rules need into plain values, so that they need not look into the feed or item.
// A null item or feed, or a missing artwork or image record, just leaves its values at their
// defaults.
VLMediaItemEditRules::ThumbnailSources thumbnailSourcesOf(const VLFeedItem *item, const VLFeed *feed)
{
    VLMediaItemEditRules::ThumbnailSources sources;
    if (feed) {
        sources.usesITunes = feed->useiTunesExtension();
        if (feed->iTunesAttributes()) {
            sources.feedITunesImageURL = feed->iTunesAttributes()->imageURL();
            sources.feedITunesOnlineImageURL = feed->iTunesAttributes()->onlineImageURL();
        }
        if (feed->image())
            sources.feedImageURL = feed->image()->url();
    }
    if (item) {
        if (item->iTunesAttributes())
            sources.itemITunesImageURL = item->iTunesAttributes()->imageURL();
        // True only when the item has Media RSS attributes and these hold an upload.
        sources.hasUpload = item->mediaAttributes() && item->mediaAttributes()->imageUpload();
    }
    return sources;
}

} // namespace

VLMediaItemEditController::VLMediaItemEditController(std::shared_ptr<VLFeedItem> item,
                                                     VLItemEditController &itemEditController)
    : VLItemEditViewController(std::move(item), itemEditController)
{
    makeRow();
}

void VLMediaItemEditController::makeRow()
{
    m_thumbnailField = new VLFileDropTextField;
    // completionsForField() compares against this same string to recognise the field, so the two
    // must change together.
    m_thumbnailField->setAutoCompleteKey(QStringLiteral("mediaAttributes.thumbnailURL"));
    m_thumbnailField->setCompletionDelegate(this);
    m_thumbnailField->setFileDropDelegate(this);
    // An item without Media RSS attributes shows an empty address, and anything typed for it is
    // dropped, as there is nowhere to store it.
    attributesController()->bindURL(
        m_thumbnailField,
        [](const VLFeedItem &edited) { return edited.mediaAttributes() ? edited.mediaAttributes()->thumbnailURL() : QUrl(); },
        [](VLFeedItem &edited, const QUrl &url) {
            if (edited.mediaAttributes())
                edited.mediaAttributes()->setThumbnailURL(url);
        });

    m_thumbnailMenu = new QMenu(m_thumbnailField);
    const std::pair<QString, QByteArray> commands[] = {
        {tr("Insert Feed iTunes Artwork"), QByteArrayLiteral("insertFeedITunesImageIntoThumbnail")},
        {tr("Insert Feed Image"), QByteArrayLiteral("insertFeedImageIntoThumbnail")},
        {tr("Insert Item iTunes Artwork"), QByteArrayLiteral("insertItemITunesImageIntoThumbnail")},
        {tr("Upload File…"), QByteArrayLiteral("chooseThumbnailImageFile")},
        {tr("Upload Settings…"), QByteArrayLiteral("editThumbnailUploadSettings")},
    };
    for (const auto &[title, action] : commands) {
        // Puts the separator between the three commands that copy an address and the two that
        // concern uploads.
        if (action == "chooseThumbnailImageFile")
            m_thumbnailMenu->addSeparator();
        QAction *command = m_thumbnailMenu->addAction(title);
        // validateMenuItem() reads the command name back from this property to decide whether the
        // entry is enabled.
        command->setProperty("VLMenuAction", action);
        // The slot is looked up by name at run time, so each name in the table must be a slot or
        // invokable method of this class taking a QObject pointer. A misspelt one compiles, but
        // the entry then does nothing when chosen.
        connect(command, &QAction::triggered, this,
                [this, action = action] { QMetaObject::invokeMethod(this, action.constData(), Q_ARG(QObject *, nullptr)); });
        m_menuActions.append(command);
    }
    // Index 3 is "Upload File…", the fourth command. Separators are not in this list and do not
    // count, but reordering the table means changing the index.
    m_uploadMenuItem = m_menuActions.at(3);
    m_uploadMenuItem->setCheckable(true);
    // Ticks and enabled states are worked out each time the menu opens, so changes to the feed or
    // item need not update the menu.
    connect(m_thumbnailMenu, &QMenu::aboutToShow, this, &VLMediaItemEditController::thumbnailMenuNeedsUpdate);
    m_thumbnailField->setMenu(m_thumbnailMenu);

    addItemView(QStringLiteral("MediaThumbnailURL"), VLEditorFieldView::itemRow(tr("Thumbnail:"), m_thumbnailField, nullptr));
    attributesController()->refresh();
}

void VLMediaItemEditController::thumbnailMenuNeedsUpdate()
{
    const std::shared_ptr<VLFeedItem> edited = item();
    // The tick on "Upload File…" means that the item already has an upload for its thumbnail.
    m_uploadMenuItem->setChecked(edited && edited->mediaAttributes() && edited->mediaAttributes()->imageUpload());
    for (QAction *command : std::as_const(m_menuActions))
        command->setEnabled(validateMenuItem(command));
}

bool VLMediaItemEditController::validateMenuItem(QAction *menuItem) const
{
    return validateAction(menuItem->property("VLMenuAction").toByteArray());
}

bool VLMediaItemEditController::validateAction(const QByteArray &action) const
{
    const std::shared_ptr<VLFeedItem> edited = item();
    const std::shared_ptr<VLFeed> itemFeed = feed();
    // The sources are gathered afresh on each call, so the answer reflects the feed and item as
    // they are now.
    return VLMediaItemEditRules::validateAction(action, thumbnailSourcesOf(edited.get(), itemFeed.get()));
}

// --- Commands

void VLMediaItemEditController::setThumbnailURL(const QUrl &url)
{
    const std::shared_ptr<VLFeedItem> edited = item();
    // Without Media RSS attributes the address has nowhere to go, and the call quietly does
    // nothing.
    if (!edited || !edited->mediaAttributes())
        return;
    edited->mediaAttributes()->setThumbnailURL(url);
    // The item was changed directly, not through the field, so the field has to be told to show
    // the new address.
    attributesController()->refresh();
}

void VLMediaItemEditController::insertItemITunesImageIntoThumbnail(QObject *)
{
    const std::shared_ptr<VLFeedItem> edited = item();
    if (edited && edited->iTunesAttributes())
        setThumbnailURL(edited->iTunesAttributes()->imageURL());
}

void VLMediaItemEditController::insertFeedITunesImageIntoThumbnail(QObject *)
{
    const std::shared_ptr<VLFeed> itemFeed = feed();
    if (itemFeed && itemFeed->iTunesAttributes())
        setThumbnailURL(itemFeed->iTunesAttributes()->imageURL());
}

void VLMediaItemEditController::insertFeedImageIntoThumbnail(QObject *)
{
    const std::shared_ptr<VLFeed> itemFeed = feed();
    if (itemFeed && itemFeed->image())
        setThumbnailURL(itemFeed->image()->url());
}

void VLMediaItemEditController::chooseThumbnailImageFile(QObject *)
{
    runWithGUID([this] { showChooseThumbnailFileSheet(); });
}

void VLMediaItemEditController::editThumbnailUploadSettings(QObject *)
{
    // Checked here as well as in the menu, because the slot is public and can be called without
    // the menu having been opened.
    if (validateAction(QByteArrayLiteral("editThumbnailUploadSettings")))
        runWithGUID([this] { showUploadSettingsSheet(); });
}

// A thumbnail is uploaded under the item's GUID. After the GUID is made, the command asked for goes on.
void VLMediaItemEditController::runWithGUID(std::function<void()> action)
{
    const std::shared_ptr<VLFeedItem> edited = item();
    if (!edited)
        return;
    // With a GUID present the action runs at once, before this method returns. Otherwise it runs
    // from the alert's callback, or not at all.
    if (!edited->guid().isEmpty()) {
        action();
        return;
    }
    const VLAlert alert(tr("Item has no Unique ID"),
                        tr("Velmor requires that items with enclosure files to upload have Unique IDs. Velmor can "
                           "generate a Unique ID for this item"),
                        {tr("Generate Unique ID"), tr("Cancel")});
    // The callback holds the pane weakly, as the editor may close while the alert is up, but
    // shares ownership of the item so that it can still be compared.
    alert.beginSheetModalForWindow(parentWindow(), [pane = QPointer<VLMediaItemEditController>(this), edited,
                                                    action = std::move(action)](const VLAlert::Response &response) {
        // Button 0 is "Generate Unique ID", the first in the list. The item test stops the action
        // from running on another item shown in the meantime. The pane test must come before the
        // action, which holds a bare pointer to the pane.
        if (!pane || response.button != 0 || pane->item() != edited)
            return;
        edited->generateGUID();
        // The GUID was set directly on the item, so the editor's fields are refreshed to show it
        // before the action opens its sheet.
        pane->itemEditController().refreshFields();
        action();
    });
}

void VLMediaItemEditController::showChooseThumbnailFileSheet()
{
    VLOpenPanel::Request request;
    request.window = parentWindow();
    request.imagesOnly = true;
    request.message = tr("Choose the image to upload:");
    request.prompt = tr("Choose");
    request.startFolder =
        VLUserDefaults::standardUserDefaults().stringForKey(VLEnclosureEditController::LastEnclosureDirectoryKey);
    VLOpenPanel::chooseFile(request, [pane = QPointer<VLMediaItemEditController>(this)](const QString &path) {
        // An empty path means that no file was chosen, and the thumbnail stays as it is.
        if (!pane || path.isEmpty())
            return;
        pane->setThumbnailURL(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
        VLUserDefaults::standardUserDefaults().setObject(QFileInfo(path).absolutePath(),
                                                         VLEnclosureEditController::LastImageDirectoryKey);
    });
}

void VLMediaItemEditController::showUploadSettingsSheet()
{
    const std::shared_ptr<VLFeedItem> edited = item();
    // There are settings to show only when the item has an upload; otherwise no sheet opens.
    if (!edited || !edited->mediaAttributes() || !edited->mediaAttributes()->imageUpload())
        return;
    // The panel is made on first use and kept for later ones. The QPointer becomes null if the
    // panel is destroyed elsewhere, and a new one is then made.
    if (!m_uploadSettingsPanel)
        m_uploadSettingsPanel = new VLUploadMediaThumbnailPanel(parentWindow());
    m_uploadSettingsPanel->showSheetForUpload(
        edited->mediaAttributes()->imageUpload(), {}, parentWindow(),
        [pane = QPointer<VLMediaItemEditController>(this), edited](int returnCode) {
            // Only a return code of 1 applies the changes. The panel is tested too, because the
            // upload is read back from it below.
            if (!pane || returnCode != 1 || pane->item() != edited || !pane->m_uploadSettingsPanel)
                return;
            VLMediaItemAttributes &attributes = *edited->mediaAttributes();
            const auto upload =
                std::dynamic_pointer_cast<VLMediaThumbnailImageUpload>(pane->m_uploadSettingsPanel->fileUpload());
            // The cast gives null both when the panel holds no upload and when it holds one of
            // another kind; either way the item's upload is removed.
            if (upload) {
                attributes.setImageUpload(upload);
                // Called after the upload is attached to the attributes, so that the address is
                // worked out from the settings just accepted.
                upload->updateThumbnailURL();
            } else {
                // The upload is removed; the picture stays named where it was published.
                const QUrl address = attributes.thumbnailURL();
                // The address is read before the upload is cleared and written back afterwards, so
                // it survives whatever clearing does to it.
                attributes.setImageUpload(nullptr);
                attributes.setThumbnailURL(address);
            }
            pane->attributesController()->refresh();
        });
}

// --- Completion and drops

bool VLMediaItemEditController::fieldShouldAutoComplete(VLAutoCompleteField *field)
{
    return itemEditController().fieldShouldAutoComplete(field);
}

QStringList VLMediaItemEditController::completionsForField(VLAutoCompleteField *field)
{
    const QStringList values = itemEditController().possibleValuesForFieldWithKey(field->autoCompleteKey());
    // Other fields get the editor's values unchanged; only the thumbnail field has its list passed
    // through the rules along with the feed's and item's picture addresses.
    if (field->autoCompleteKey() != QLatin1String("mediaAttributes.thumbnailURL"))
        return values;
    const std::shared_ptr<VLFeedItem> edited = item();
    const std::shared_ptr<VLFeed> itemFeed = feed();
    return VLMediaItemEditRules::thumbnailCompletions(values, thumbnailSourcesOf(edited.get(), itemFeed.get()));
}

std::optional<bool> VLMediaItemEditController::fileDropFieldShouldAcceptFiles(VLFileDropTextField *,
                                                                            const QStringList &paths)
{
    // The same rule is applied again when the files are dropped, so what the field offers to take
    // and what it takes agree.
    return VLMediaItemEditRules::acceptsThumbnailFiles(paths);
}

bool VLMediaItemEditController::fileDropFieldDidAcceptFiles(VLFileDropTextField *, const QStringList &paths)
{
    if (!VLMediaItemEditRules::acceptsThumbnailFiles(paths))
        return false;
    // Only the first path is used. As with the file chooser, it is made absolute and stored as a
    // local file address, but no GUID is asked for here.
    setThumbnailURL(QUrl::fromLocalFile(QFileInfo(paths.first()).absoluteFilePath()));
    return true;
}
