/*
 * Builds the editor's menus, keeps their commands enabled or disabled to suit the item, and passes
 * pane commands on to the panes. A command carries its action name as a property: validateMenu()
 * hands that name to VLItemEditorMenuRules each time a menu opens. A triggered pane command
 * reaches an editor method of the same name, and forwardToPane() then looks up the pane and the
 * pane's own action. The Insert Tag menu and the toolbar questions are answered here as well.
 */
#include "VLItemEditController.h"

#include "VLItemEditPaneRows.h"
#include "VLItemEditWindow.h"
#include "VLItemEditorModes.h"
#include "VLItemTemplateController.h"
#include "VLItemToolbarController.h"

#include "controls/VLControlAction.h"
#include "editing/ui/VLHTMLTextView.h"
#include "controls/VLToolbarItem.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "weblogs/VLWeblog.h"

#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>

namespace {

// The action a command is validated by, and whether it is sent to the editor by that name.
const char *const MenuActionProperty = "VLMenuAction";
const char *const SentByNameProperty = "VLMenuSentByName";

// The tags of the text format commands: HTML, Text, Markdown.
constexpr int TextFormatTags[] = {6100, 6101, 6102};

// Whether the pane lets the command run: its own validateMenuItem(QAction *) decides when it has one.
bool paneAllowsMenuItem(QObject *pane, QAction *menuItem)
{
    if (!pane)
        return false;
    // Panes are held as plain QObjects, so the method is looked up by its signature at run time.
    // The text has to be in Qt's normalized form, without a space before the asterisk, and the
    // method has to be a slot or invokable to be found.
    const int index = pane->metaObject()->indexOfMethod("validateMenuItem(QAction*)");
    if (index < 0)
        return true;
    bool answer = false;
    const QMetaMethod method = pane->metaObject()->method(index);
    // The call has to be direct, so that the answer is filled in when invoke() returns. A method
    // with another return type, or a call that fails, counts as no objection.
    if (method.returnType() != QMetaType::Bool ||
        !method.invoke(pane, Qt::DirectConnection, Q_RETURN_ARG(bool, answer), Q_ARG(QAction *, menuItem)))
        return true;
    return answer;
}

} // namespace

// --- The menu bar

void VLItemEditController::makeEditorMenus()
{
    QMenuBar *menuBar = m_window->menuBar();
    // Makes a command that is sent to the editor by name. Both properties are for validateMenu():
    // the first says which rule applies, the second that the editor must also answer to that name.
    const auto addCommand = [this](QMenu *menu, const QString &title, const QByteArray &action) {
        QAction *command = menu->addAction(title);
        command->setProperty(MenuActionProperty, action);
        command->setProperty(SentByNameProperty, true);
        connect(command, &QAction::triggered, this,
                [this, command, action] { VLControlAction::sendAction(action, this, nullptr, command); });
        return command;
    };

    QMenu *itemMenu = menuBar->addMenu(tr("&Item"));
    // This command and the next call their methods directly and do not set the sent-by-name
    // property, so validateMenu() asks the rules alone about them.
    QAction *revert = itemMenu->addAction(tr("Revert to Saved"), this, [this] { revertDocumentToSaved(); });
    revert->setProperty(MenuActionProperty, QByteArrayLiteral("revertDocumentToSaved"));
    QAction *guid = itemMenu->addAction(tr("Make Editable"), this, [this] { toggleGUIDEditable(); });
    guid->setProperty(MenuActionProperty, QByteArrayLiteral("toggleGUIDEditable"));
    QMenu *formatMenu = itemMenu->addMenu(tr("Text Format"));
    const QString formatTitles[] = {tr("HTML"), tr("Text"), tr("Markdown")};
    // Titles and tags are paired by index, so both arrays must keep the same order: HTML is 6100,
    // Text 6101, Markdown 6102. All three send the same action, and the tag in data() tells them
    // apart.
    for (int index = 0; index < 3; ++index)
        addCommand(formatMenu, formatTitles[index], "chooseTextFormat")->setData(TextFormatTags[index]);
    m_editorMenus.append(itemMenu);
    // Listed on its own because validateMenu() handles the direct entries of one menu and does not
    // go down into submenus.
    m_editorMenus.append(formatMenu);

    QMenu *enclosureMenu = menuBar->addMenu(tr("&Enclosure"));
    addCommand(enclosureMenu, tr("Upload File…"), "uploadEnclosureFile");
    addCommand(enclosureMenu, tr("Fetch Attributes from File…"), "fetchEnclosureAttributesFromFile");
    addCommand(enclosureMenu, tr("Fetch Attributes From Web"), "fetchEnclosureAttributesFromWeb");
    addCommand(enclosureMenu, tr("Edit Upload Settings…"), "editEnclosureUploadSettings");
    addCommand(enclosureMenu, tr("Remove Upload"), "removeEnclosureUpload");
    enclosureMenu->addSeparator();
    addCommand(enclosureMenu, tr("Generate DSA Signature for File…"), "generateDSASignatureForFile");
    addCommand(enclosureMenu, tr("Generate DSA Signature for Enclosure Upload"),
               "generateDSASignatureForEnclosureUpload");
    addCommand(enclosureMenu, tr("Choose Release Notes File to Upload…"), "chooseReleaseNotesFileToUpload");
    m_editorMenus.append(enclosureMenu);

    QMenu *artworkMenu = menuBar->addMenu(tr("&Artwork"));
    addCommand(artworkMenu, tr("Insert Feed Podcast Image URL"), "insertFeedITunesImageURLIntoArtwork");
    addCommand(artworkMenu, tr("Insert Feed Image URL"), "insertFeedImageURLIntoArtwork");
    addCommand(artworkMenu, tr("Insert Media Thumbnail URL"), "insertMediaThumbnailURLIntoArtwork");
    addCommand(artworkMenu, tr("Upload Image…"), "uploadImageForArtwork");
    addCommand(artworkMenu, tr("Edit Upload Settings…"), "editUploadSettingsForArtwork");
    artworkMenu->addSeparator();
    addCommand(artworkMenu, tr("Use Item Podcast Image as Thumbnail"), "insertItemITunesImageIntoThumbnail");
    addCommand(artworkMenu, tr("Use Feed Podcast Image as Thumbnail"), "insertFeedITunesImageIntoThumbnail");
    addCommand(artworkMenu, tr("Use Feed Image as Thumbnail"), "insertFeedImageIntoThumbnail");
    addCommand(artworkMenu, tr("Choose Thumbnail Image File…"), "chooseThumbnailImageFile");
    addCommand(artworkMenu, tr("Edit Thumbnail Upload Settings…"), "editThumbnailUploadSettings");
    m_editorMenus.append(artworkMenu);

    for (QMenu *menu : std::as_const(m_editorMenus))
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
}

// Gathers the state once and then asks the rules about each command. The rules reach a pane
// through the function passed to them, so a pane is asked only if a rule wants its opinion. An
// item must be set, as m_item is used without a test.
void VLItemEditController::validateMenu(QMenu *menu)
{
    VLItemEditorMenuRules::State state;
    const std::shared_ptr<VLFeed> itemFeed = feed();
    state.itemEdited = itemEdited();
    state.guidEditable = m_guidEditable;
    // Read from the original item and not from the edited one. Without an original the item counts
    // as never published.
    state.originalPublished = m_originalItem && m_originalItem->itemAttributes()->lastPublished().isValid();
    state.enclosureHasURL = m_item->enclosure() && !m_item->enclosure()->url().isEmpty();
    state.hasEnclosureUpload = m_item->itemAttributes()->enclosureUpload() != nullptr;
    if (itemFeed) {
        state.usesITunes = itemFeed->useiTunesExtension();
        state.usesSparkle = itemFeed->useSparkleExtension();
        state.usesMedia = itemFeed->useMediaExtension();
    }
    QObject *podcastPane = pane(VLItemEditorMenuRules::Pane::ITunes);
    // The pane is known here only as a QObject, so its choice is read as a property. A pane
    // without that property gives 0, which is not the summary's index of 1.
    state.podcastSummaryShown =
        state.usesITunes && podcastPane && podcastPane->property("selectedTextIndex").toInt() == 1;

    for (QAction *command : menu->actions()) {
        const QByteArray action = command->property(MenuActionProperty).toByteArray();
        // Separators and the entry that opens the submenu carry no action name and keep their
        // state.
        if (action.isEmpty())
            continue;
        const VLItemEditorMenuRules::Validation validation = VLItemEditorMenuRules::validateAction(
            action, state,
            [this, command](VLItemEditorMenuRules::Pane paneKind) { return paneAllowsMenuItem(pane(paneKind), command); });
        // A command sent by a name the editor does not answer stays off.
        const bool handled =
            !command->property(SentByNameProperty).toBool() || VLControlAction::respondsToAction(this, action);
        command->setEnabled(validation.enabled && handled);
        // An empty title means that the rule leaves the wording alone.
        if (!validation.title.isEmpty())
            command->setText(validation.title);
    }
}

// --- Forwarding to the panes

void VLItemEditController::setPane(VLItemEditorMenuRules::Pane paneKind, QObject *paneController)
{
    if (QObject *previous = m_panes.value(int(paneKind)); previous && previous != paneController) {
        // Its rows go with it.
        if (const auto *paneRows = dynamic_cast<const VLItemEditPaneRows *>(previous)) {
            for (const QString &identifier : paneRows->itemIdentifiers()) {
                // An identifier that another pane registered first still points to that pane's
                // widget, so it is removed only if the widget is this pane's own.
                if (m_itemViews.value(identifier) == paneRows->itemViewForIdentifier(identifier)) {
                    m_itemViews.remove(identifier);
                    m_itemIdentifiers.removeAll(identifier);
                }
            }
        }
        // Comes after the rows are taken out, since the loop above still asks the old pane for its
        // identifiers and widgets.
        delete previous;
    }
    if (paneController)
        paneController->setParent(this);
    m_panes.insert(int(paneKind), paneController);
    // A pane made while the editor is open: its rows join the others, shown as the template says.
    if (paneController && m_configurableView && !m_itemViews.isEmpty()) {
        // With m_itemViews still empty the rows have not been made, and merging is left to
        // makeItemRows(), which goes through the panes itself.
        mergePaneRows(paneController);
        // Merged rows start out hidden. The flag makes enterEditMode() reload the rows' view,
        // which settles which of them show.
        m_needsReload = true;
    }
}

// Turns an editor action into a pane and the action name that pane uses, then sends it with the
// original sender. An action without a forwarding rule, an empty slot or a pane that does not
// answer ends the call silently.
void VLItemEditController::forwardToPane(const QByteArray &action, QObject *sender)
{
    const std::optional<VLItemEditorMenuRules::Forwarding> forwarding = VLItemEditorMenuRules::forwardingForAction(action);
    if (!forwarding)
        return;
    if (QObject *target = pane(forwarding->pane); target && VLControlAction::respondsToAction(target, forwarding->paneAction))
        VLControlAction::sendAction(forwarding->paneAction, target, nullptr, sender);
}

// Defines an editor method that forwards its own name: uploadEnclosureFile(sender) calls
// forwardToPane("uploadEnclosureFile", sender). The method name is therefore also the lookup key,
// and renaming one means renaming it in the menus and the forwarding rules too.
#define VL_FORWARDED_ACTION(name)                                                                                  \
    void VLItemEditController::name(QObject *sender)                                                               \
    {                                                                                                              \
        forwardToPane(QByteArrayLiteral(#name), sender);                                                           \
    }
VL_FORWARDED_ACTION(editEnclosureUploadSettings)
VL_FORWARDED_ACTION(removeEnclosureUpload)
VL_FORWARDED_ACTION(uploadEnclosureFile)
VL_FORWARDED_ACTION(fetchEnclosureAttributesFromWeb)
VL_FORWARDED_ACTION(fetchEnclosureAttributesFromFile)
VL_FORWARDED_ACTION(generateDSASignatureForFile)
VL_FORWARDED_ACTION(generateDSASignatureForEnclosureUpload)
VL_FORWARDED_ACTION(chooseReleaseNotesFileToUpload)
VL_FORWARDED_ACTION(insertFeedITunesImageURLIntoArtwork)
VL_FORWARDED_ACTION(insertFeedImageURLIntoArtwork)
VL_FORWARDED_ACTION(insertMediaThumbnailURLIntoArtwork)
VL_FORWARDED_ACTION(uploadImageForArtwork)
VL_FORWARDED_ACTION(editUploadSettingsForArtwork)
VL_FORWARDED_ACTION(insertItemITunesImageIntoThumbnail)
VL_FORWARDED_ACTION(insertFeedITunesImageIntoThumbnail)
VL_FORWARDED_ACTION(insertFeedImageIntoThumbnail)
VL_FORWARDED_ACTION(chooseThumbnailImageFile)
VL_FORWARDED_ACTION(editThumbnailUploadSettings)
#undef VL_FORWARDED_ACTION

// --- Weblog and the Insert Tag pop-up

bool VLItemEditController::postingToWeblog() const
{
    // True for a weblog of any software; postingToWordPress() is the narrower question.
    const std::shared_ptr<VLFeed> itemFeed = feed();
    return itemFeed && itemFeed->feedAttributes() && itemFeed->feedAttributes()->weblog();
}

bool VLItemEditController::postingToWordPress() const
{
    return VLItemTemplateController::feedPostsToWordPress(feed().get());
}

// Brings the Read More entry in line with the feed. The entry is recognised by its tag, so
// repeated calls neither add a second one nor remove anything else.
void VLItemEditController::insertHTMLMenuNeedsUpdate()
{
    if (!m_toolbarController)
        return;
    QMenu *menu = m_toolbarController->insertHTMLMenu();
    // This list is a copy, so its indexes stay valid while entries are deleted from the menu
    // below.
    const QList<QAction *> entries = menu->actions();
    qsizetype readMoreIndex = -1;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        if (entries.at(index)->data().toInt() == VLItemToolbarController::ReadMoreBreakTag)
            readMoreIndex = index;
    }
    if (postingToWordPress() && readMoreIndex < 0) {
        menu->addSeparator();
        QAction *readMore = menu->addAction(tr("Read More Break"));
        readMore->setData(VLItemToolbarController::ReadMoreBreakTag);
        // The toolbar controller is the context object as well as the captured pointer, so the
        // connection ends before that pointer could go stale.
        connect(readMore, &QAction::triggered, m_toolbarController, [toolbar = m_toolbarController, readMore] {
            VLControlAction::sendAction("insertWordPressReadMoreLink", nullptr, toolbar->applicationController(),
                                        readMore);
        });
    } else if (!postingToWordPress() && readMoreIndex >= 0) {
        // Deleting an action also takes it out of the menu. The entry in front is the separator
        // that was added together with this one: with Read More at index 2, entries 1 and 2 go. At
        // index 0 nothing stands in front.
        if (readMoreIndex > 0)
            delete entries.at(readMoreIndex - 1);
        delete entries.at(readMoreIndex);
    }
}

// --- Toolbar validation

bool VLItemEditController::validateToolbarItem(VLToolbarItem *item) const
{
    // The template button is recognised by the action its view sends. Other items, and a null
    // item, are left enabled.
    if (item && item->view() && VLControlAction::action(item->view()) == "editTemplate")
        return canEditTemplate();
    return true;
}

bool VLItemEditController::canSaveAsDraft() const
{
    const std::shared_ptr<VLFeed> itemFeed = feed();
    // Asks about the original item: once the feed contains it, saving as a draft is no longer
    // offered. Without a feed it is.
    return !itemFeed || !itemFeed->containsItem(m_originalItem.get());
}

bool VLItemEditController::canEditTemplate() const
{
    return m_selectedView == VLItemEditorModes::Edit;
}

bool VLItemEditController::canInsertImage() const
{
    // The window remembers its focus widget while it is inactive, so the answer does not change
    // when another window comes to the front. Inserting links and files follows the same rule.
    return m_descriptionView && m_window && m_window->focusWidget() == m_descriptionView;
}

bool VLItemEditController::canInsertLink() const
{
    return canInsertImage();
}

bool VLItemEditController::canUploadAndInsertFile() const
{
    return canInsertImage();
}
