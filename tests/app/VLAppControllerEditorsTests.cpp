/*
 * Checks two duties of an app controller that has not gone through a launch: closing the editors
 * of a feed that leaves the library, and keeping a link until it can be opened. The first test
 * works on the shared editor manager and the second on the shared notification center, so both
 * take back what they put there before they end.
 */
#include "../model/VLLibraryTestFixture.h"

#include "VLItemEditorCleanup.h"
#include "app/VLAppController.h"
#include "app/VLLaunchArguments.h"
#include "editors/VLItemEditManager.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "weblogs/VLTwitterConnection.h"

class VLAppControllerEditorsTest : public VLLibraryTestFixture
{
};

TEST_F(VLAppControllerEditorsTest, AFeedLeavingTheLibraryClosesTheEditorsOfItsItemsAndDrafts)
{
    VLFeedItem::registerArchivedClasses();
    auto library = installNewLibrary(true);
    auto folder = makeFolder(*library, QStringLiteral("Shows"));
    auto feed = placedFeed(*folder, QStringLiteral("show.xml"), R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Show</title><link>https://example.com/</link><description>D</description>
<item><title>One</title><guid>one</guid></item><item><title>Two</title><guid>two</guid></item></channel></rss>)");
    // The draft begins as a copy of item "two" and gets its own guid, so that feed, item and draft
    // can be told apart.
    const auto draft = feed->objectInItemsAtIndex(1)->copy();
    draft->setGuid(QStringLiteral("draft"));
    feed->addDraft(draft);
    VLItemEditManager &editors = VLItemEditManager::sharedManager();
    // One editor belongs to an item and one to a draft, so the list empties only if the controller
    // goes through both kinds.
    editors.editorForItem(feed->objectInItemsAtIndex(0));
    editors.editorForItem(draft);
    ASSERT_EQ(editors.editors().size(), 2);

    VLAppController controller(VLLaunchArguments{});
    controller.libraryManagerCloseAllEditorsForFeed(manager(), *feed);
    EXPECT_TRUE(editors.editors().isEmpty());
    VLTest::closeAllItemEditors();
}

TEST(VLAppControllerLinks, UntilTheLaunchEndsOnlyTheLastLinkIsKept)
{
    VLLogCapture log;
    VLLaunchArguments arguments;
    arguments.urls = {QStringLiteral("x-velmor:?title=First")};
    VLAppController controller(arguments);
    EXPECT_EQ(controller.appLinkToOpen(), QStringLiteral("x-velmor:?title=First"));
    int posted = 0;
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLTwitterAuthorizationCallbackReceivedNotification, nullptr, [&posted](const VLNotification &) { ++posted; });
    // The launch has not been finished here, so the new link just replaces "First": no
    // notification is posted and nothing is logged.
    controller.openURL(QStringLiteral("x-velmor-tw://callback?oauth_token=abc&verifier=v"));
    VLNotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(controller.appLinkToOpen(), QStringLiteral("x-velmor-tw://callback?oauth_token=abc&verifier=v"));
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(log.lines().isEmpty());
}
