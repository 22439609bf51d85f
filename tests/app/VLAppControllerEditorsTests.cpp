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
    const auto draft = feed->objectInItemsAtIndex(1)->copy();
    draft->setGuid(QStringLiteral("draft"));
    feed->addDraft(draft);
    VLItemEditManager &editors = VLItemEditManager::sharedManager();
    editors.editorForItem(feed->objectInItemsAtIndex(0));
    editors.editorForItem(draft);
    ASSERT_EQ(editors.editors().size(), 2);

    VLAppController controller(VLLaunchArguments{});
    controller.libraryManagerCloseAllEditorsForFeed(manager(), *feed);
    EXPECT_TRUE(editors.editors().isEmpty());
    VLTest::closeAllItemEditors();
}

TEST(VLAppControllerLinks, ATwitterAuthorizationLinkIsPostedForTheWaitingConnection)
{
    VLLogCapture log;
    VLAppController controller(VLLaunchArguments{});
    QList<QUrl> posted;
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLTwitterAuthorizationCallbackReceivedNotification, nullptr,
        [&posted](const VLNotification &notification) {
            posted.append(notification.userInfo.value(QStringLiteral("URL")).toUrl());
        });
    const QUrl link(QStringLiteral("x-velmor-tw://callback?oauth_token=abc&verifier=v"));
    controller.openURL(link);
    controller.openURL(QUrl(QStringLiteral("https://example.org/")));
    VLNotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, QList<QUrl>({link}));
    EXPECT_EQ(log.lines(), QStringList({QStringLiteral("Opening Twitter authorization URL.")}));
}
