#include "app/VLAppController.h"
#include "app/VLLaunchArguments.h"
#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLMainMenuBar.h"

#include <QAction>
#include <QUrlQuery>

#include <gtest/gtest.h>

TEST(VLAppControllerMenus, TheFeedbackLinkNamesTheAddressAndAnEncodedSubject)
{
    const QUrl url = VLAppController::feedbackURL();
    EXPECT_EQ(url.toEncoded(),
              QByteArray("mailto:support@velmor.app?Subject=Velmor%204.1%28412%29%20Feedback"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded),
              QStringLiteral("Velmor 4.1(412) Feedback"));
}

TEST(VLAppControllerMenus, TheApplicationsCommandsReachItOnlyOnceItIsTheMenusController)
{
    VLLibraryController window;
    VLMainMenuBar *menus = window.mainMenuBar();
    for (const char *action : {"showAboutPanel", "showWhatIsNew", "sendFeedback", "openAnotherLibrary"})
        EXPECT_FALSE(menus->validateAction(action)) << action;
    VLAppController controller(VLLaunchArguments{});
    menus->setApplicationController(&controller);
    for (const char *action : {"showAboutPanel", "checkForUpdates", "showPublishLog", "showWhatIsNew",
                               "visitWebsite", "showVelmorFAQ", "sendFeedback", "openAnotherLibrary"}) {
        EXPECT_TRUE(menus->validateAction(action)) << action;
        EXPECT_TRUE(menus->findChild<QAction *>(QString::fromLatin1(action))) << action;
    }
}
