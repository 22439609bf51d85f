#include "../model/VLLibraryTestFixture.h"

#include "VLItemEditorCleanup.h"
#include "app/VLAppController.h"
#include "app/VLLaunchArguments.h"
#include "editors/VLItemEditManager.h"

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
