/*
 * Checks the menu commands that the app controller answers: the feedback link, the wiring between
 * menu bar and controller, and the support request that mails the logs. The first two look at
 * return values. The third runs the real path with a scripted alert and a replacement mail command
 * placed first in PATH, then examines what that command received.
 */
#include "app/VLAppController.h"
#include "app/VLLaunchArguments.h"
#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLMainMenuBar.h"
#include "platform/VLLog.h"
#include "publishing/VLPublishLogController.h"

#include "VLScriptedAlerts.h"
#include "VLTestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrlQuery>

#include <gtest/gtest.h>

TEST(VLAppControllerMenus, TheFeedbackLinkNamesTheAddressAndAnEncodedSubject)
{
    const QUrl url = VLAppController::feedbackURL();
    // The subject must be percent-encoded, parentheses included: "4.1(412)" becomes
    // "4.1%28412%29". The check below decodes it again.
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
        // Validation alone would not show that a menu item exists, so the action is also looked up
        // by its object name.
        EXPECT_TRUE(menus->findChild<QAction *>(QString::fromLatin1(action))) << action;
    }
}

TEST(VLAppControllerMenus, GetInTouchHandsTheZippedLogsToTheMailProgram)
{
    // The desktop's mail command, stood in for by one that records what it was handed.
    const QString bin = VLTest::makeTemporaryFolder();
    const QString record = bin + QStringLiteral("/arguments");
    QFile script(bin + QStringLiteral("/xdg-email"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes to a ".part" file and renames it when done, so the record appears complete
    // or not at all. The wait below can therefore rely on its existence.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                     .arg(record)
                     .toUtf8());
    // Closed before use, because the text must be on disk and Linux refuses to run a file that is
    // open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The old PATH stays behind the new folder, so that programs such as mv are still found.
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);

    VLPublishLogController::sharedLogController().writeStringToLog(QStringLiteral("Uploaded show.xml\n"));
    // Index 1 is "Get In Touch", as the button titles checked below show.
    VLScriptedAlerts alerts(1);
    VLAppController controller(VLLaunchArguments{});
    controller.sendSupportRequest();
    // Waits for the record and also until the controller has no process left.
    const bool handed = VLTest::waitUntil(
        [&] { return QFileInfo::exists(record) && controller.findChildren<QProcess *>().isEmpty(); });
    // Restored before the ASSERT lines, since a failing one returns at once and would leave the
    // changed PATH to later tests.
    qputenv("PATH", path);
    ASSERT_TRUE(handed);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("Get Support"));
    EXPECT_EQ(alerts.alerts.first().buttonTitles,
              (QStringList{QStringLiteral("Support Page"), QStringLiteral("Get In Touch"),
                           QStringLiteral("Cancel")}));

    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // The script prints one argument per line. Skipping empty parts drops the one after the last
    // line break, which leaves five: two options with their values, and the address.
    const QStringList arguments = QString::fromUtf8(recorded.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(arguments.size(), 5) << arguments.join(u' ').toStdString();
    EXPECT_EQ(arguments.at(0), QStringLiteral("--subject"));
    EXPECT_TRUE(arguments.at(1).endsWith(QStringLiteral(" Support Request")));
    EXPECT_EQ(arguments.at(2), QStringLiteral("--attach"));
    EXPECT_EQ(arguments.at(4), QStringLiteral("support@velmor.app"));
    // The archive holds the log folder with the publish log written into it.
    QProcess list;
    list.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))"),
         arguments.at(3)});
    ASSERT_TRUE(list.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(list.readAllStandardOutput()).contains(QStringLiteral("/Publish Log.txt")));
    // The text is checked in the log folder itself; the archive was checked by its file names.
    QFile log(QDir(VLLog::applicationLogDirectory()).filePath(QStringLiteral("Publish Log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Uploaded show.xml"));
}
