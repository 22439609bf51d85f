/*
 * Turns a parsed link into a new item of one of the library's feeds. The feed is settled first and
 * loaded if need be, then the item is built from the link's fields, and a preference chooses
 * between an editor and a question. This code adds the item to the feed only after a yes to the
 * question; on the editor path it adds nothing itself.
 */
#include "VLAddItemLinkOpener.h"

#include "VLAddItemLink.h"

#include "editors/VLItemEditController.h"
#include "editors/VLItemEditManager.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLAlert.h"
#include "platform/VLClock.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include <QCoreApplication>

namespace {

// Free functions have no tr() of their own, so the translation context is named here by hand.
QString addItemLinkText(const char *text)
{
    return QCoreApplication::translate("VLAddItemLinkOpener", text);
}

std::shared_ptr<VLFeed> targetFeedOfLink(const VLAddItemLink &link, const std::shared_ptr<VLFeed> &selectedFeed)
{
    if (link.feedIdentifier.isEmpty())
        return selectedFeed;
    // Only an identifier of the library's own form is looked up.
    const std::shared_ptr<VLLibrary> library = VLLibraryManager::sharedManager().library();
    // A malformed identifier gives no feed at all instead of the selected one, so the item cannot
    // land in a feed the link did not name.
    if (!library || !VLString::isUUIDString(link.feedIdentifier))
        return nullptr;
    return library->feedWithIdentifier(link.feedIdentifier);
}

bool userConfirmsAddedLink(const VLFeed &feed, const VLAddItemLink &link)
{
    // Title and address go into one arg call, which fills both places in a single pass: a title
    // containing "%2" is shown as it stands.
    const VLAlert alert(addItemLinkText("Add an item to \"%1\"?").arg(feed.title()),
                        addItemLinkText("A link asks to add this item:\nTitle: %1\nLink: %2")
                            .arg(link.title, link.link.toString()),
                        {addItemLinkText("Add Item"), addItemLinkText("Cancel")});
    // Only 0, the place of "Add Item" in the list of buttons, counts as consent.
    return alert.runModal() == 0;
}

} // namespace

void VLAddItemLinkOpener::openLink(const VLAddItemLink &link, const std::shared_ptr<VLFeed> &selectedFeed)
{
    const std::shared_ptr<VLFeed> feed = targetFeedOfLink(link, selectedFeed);
    if (!feed) {
        VLAlert(addItemLinkText("No feed selected!"),
                addItemLinkText("Cannot create a new item, because no feed is selected."),
                {addItemLinkText("OK")})
            .runModal();
        return;
    }
    if (!feed->isLoaded()) {
        // A feed that cannot be read still takes the item; its editor or the save says what is wrong.
        VLError ignored;
        feed->loadData(&ignored);
    }
    const std::shared_ptr<VLFeedItem> item = VLFeedItem::initWithFeed(feed);
    item->setTitle(link.title);
    item->setLink(link.link);
    item->setPubDate(VLClock::now());
    // Without a text the new item's description is left as it was made, not set to an empty
    // string.
    if (!link.text.isEmpty())
        item->setDescriptionText(link.text);

    if (VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("VLOpenAddedLinksInEditor"))) {
        if (VLItemEditController *editor = VLItemEditManager::sharedManager().editorForItem(item))
            editor->showWindow();
        // This returns even when no editor was given, so the question below is never asked on this
        // path.
        return;
    }
    if (!userConfirmsAddedLink(*feed, link))
        return;
    VLLog::log("Adding the item \"%@\" from a link to the feed \"%@\".", link.title, feed->title());
    feed->addItem(item);
}
