/*
 * Checks that the saved window state survives JSON and a file, and that a controller reopens from
 * it what the library still has. The first two tests use the state alone. The fixture test opens
 * editors, takes the state from one VLAppController, changes the library and hands the state to a
 * second controller. The last test launches through VLLaunchFixture with a state file of wrongly
 * typed values and judges by the log whether that file was read.
 */
#include "../model/VLLibraryTestFixture.h"

#include "VLItemEditorCleanup.h"
#include "VLLaunchChild.h"
#include "app/VLAppController.h"
#include "app/VLRestorableState.h"
#include "editors/VLItemEditController.h"
#include "editors/VLItemEditManager.h"
#include "librarywindow/VLLibraryController.h"
#include "platform/VLLog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(VLRestorableState, JSONReadsBackAndWhatDoesNotReadIsDropped)
{
    VLRestorableState state;
    state.hasLibrary = true;
    state.selectedFeedIdentifier = QStringLiteral("A0B1C2D3-0000-4000-8000-000000000001");
    state.selectedView = 2;
    // One entry has its fields filled and one has an empty frame and mode 0, so both kinds make
    // the trip. The frame holds an unprintable byte, which the JSON has to carry unchanged.
    state.openWindows = {{QStringLiteral("F"), QStringLiteral("I"), true, QByteArray("\x01\x02frame", 7), 1},
                         {QStringLiteral("F"), QStringLiteral("J"), false, {}, 0}};
    EXPECT_EQ(VLRestorableState::fromJSON(state.toJSON()), state);
    EXPECT_EQ(VLRestorableState().toJSON(), QByteArray("{}"));

    const struct {
        const char *json;
        // True in the rows whose object has keys, even where none of the values reads; false for
        // {} and for text that is not JSON.
        bool hasLibrary;
        qint64 selectedView;
        int windows;
        // Each value or entry that is dropped logs one line. The fourth row has three values of
        // the wrong type, so it logs three and keeps view 1. In the last row the numeric isDraft
        // and the bare 5 each cost their entry, which leaves one window and two lines. A null feed
        // identifier is valid and logs nothing.
        int logLines;
    } cases[] = {
        {"{}", false, 1, 0, 0},
        {R"({"selectedFeedIdentifier":null,"openWindows":[]})", true, 1, 0, 0},
        {"not json", false, 1, 0, 1},
        {R"({"selectedFeedIdentifier":7,"selectedView":"2","openWindows":{}})", true, 1, 0, 3},
        {R"({"selectedView":3,"openWindows":[{"feedIdentifier":"F","itemIdentifier":"I","isDraft":1,
            "windowFrame":"","editingMode":0},{"feedIdentifier":"F","itemIdentifier":"I","isDraft":false,
            "windowFrame":"","editingMode":2}, 5]})",
         true, 3, 1, 2},
    };
    for (const auto &c : cases) {
        // A new capture for each row, so that the count holds only that row's lines.
        VLLogCapture log;
        const VLRestorableState read = VLRestorableState::fromJSON(c.json);
        EXPECT_EQ(read.hasLibrary, c.hasLibrary) << c.json;
        EXPECT_EQ(read.selectedView, c.selectedView) << c.json;
        EXPECT_EQ(read.openWindows.size(), c.windows) << c.json;
        EXPECT_EQ(log.lines().size(), c.logLines) << c.json;
    }
}

TEST(VLRestorableState, TheFileIsTheUsersOnly)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Restorable State.json"));
    VLRestorableState state;
    state.hasLibrary = true;
    ASSERT_TRUE(state.writeToFile(path));
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask leaves the nine permission bits: 0600 is read and write for the owner, nothing for
    // the group and others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(VLRestorableState::readFromFile(path), state);
    EXPECT_EQ(VLRestorableState::readFromFile(folder.filePath(QStringLiteral("missing"))), VLRestorableState());
}

class VLRestoringTest : public VLLibraryTestFixture
{
protected:
    void TearDown() override
    {
        // The editors belong to a shared manager, which outlives the test, so they are closed
        // before the base fixture takes its part down.
        VLTest::closeAllItemEditors();
        VLLibraryTestFixture::TearDown();
    }
};

TEST_F(VLRestoringTest, EditorsComeBackInOrderWithFramesAndModesAndGoneItemsAreSkipped)
{
    VLFeedItem::registerArchivedClasses();
    auto library = installNewLibrary(true);
    auto folder = makeFolder(*library, QStringLiteral("Shows"));
    auto feed = placedFeed(*folder, QStringLiteral("show.xml"), R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Show</title><link>https://example.com/</link><description>D</description>
<item><title>One</title><guid>one</guid></item><item><title>Two</title><guid>two</guid></item>
<item><title>Three</title><guid>three</guid></item></channel></rss>)");
    const auto draft = feed->objectInItemsAtIndex(1)->copy();
    draft->setGuid(QStringLiteral("draft"));
    feed->addDraft(draft);
    library->setSelectedFeed(feed);

    VLItemEditManager &editors = VLItemEditManager::sharedManager();
    // The feed's order is one, two, three, but the editors open as three, draft, one. The checks
    // at the end can therefore tell the order of the editors from that of the items.
    const QList<std::shared_ptr<VLFeedItem>> opened = {feed->objectInItemsAtIndex(2), draft,
                                                       feed->objectInItemsAtIndex(0)};
    for (const auto &item : opened)
        editors.editorForItem(item)->showWindow();
    editors.editors().at(0)->window()->setGeometry(40, 50, 700, 500);
    editors.editors().at(1)->showPreview();

    // The block ends the first controller before the second is made; only this value passes from
    // one to the other.
    VLRestorableState state;
    {
        VLAppController controller(VLLaunchArguments{});
        state = controller.currentRestorableState();
    }
    ASSERT_EQ(state.openWindows.size(), 3);
    EXPECT_EQ(state.selectedFeedIdentifier, feed->libraryObjectIdentifier());
    EXPECT_TRUE(state.openWindows.at(1).isDraft);
    EXPECT_EQ(state.openWindows.at(1).editingMode, 1);
    EXPECT_FALSE(state.openWindows.at(0).windowFrame.isEmpty());
    state = VLRestorableState::fromJSON(state.toJSON());
    // With the editors closed and the selection cleared, whatever is found below was restored and
    // not left over.
    VLTest::closeAllItemEditors();
    library->setSelectedFeed(nullptr);
    // Quitting keeps the draft, which closing its editor here took away.
    if (!feed->drafts().contains(draft))
        feed->addDraft(draft);

    // The item of the last editor has left the feed since.
    feed->removeItem(feed->objectInItemsAtIndex(0));
    // The view is set to 2 by hand, because a state that names no view reads as 1 and would not
    // show that anything was restored.
    state.selectedView = 2;
    VLLogCapture log;
    VLAppController controller(VLLaunchArguments{});
    controller.didDecodeRestorableState(state);
    controller.continueAfterLibraryLoad();
    // Three entries give two editors: the entry of item one finds no item, is logged with its
    // identifier and is passed over.
    ASSERT_EQ(editors.editors().size(), 2);
    EXPECT_EQ(editors.editors().at(0)->item()->guid(), QStringLiteral("three"));
    EXPECT_EQ(editors.editors().at(0)->window()->geometry(), QRect(40, 50, 700, 500));
    EXPECT_EQ(editors.editors().at(1)->item()->guid(), QStringLiteral("draft"));
    EXPECT_EQ(editors.editors().at(1)->selectedView(), 1);
    EXPECT_EQ(library->selectedFeed(), feed);
    EXPECT_EQ(controller.libraryController()->selectedLibraryView(), 2u);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Not reopening the editor of the item %1, which is no longer "
                                                    "in the library.")
                                         .arg(state.openWindows.at(2).itemIdentifier)));
}

TEST(VLRestorableStateLaunch, ACorruptFileLaunchesAndTheSafeLaunchDoesNotReadIt)
{
    const VLLaunchFixture fixture;
    const QString path = fixture.root + QStringLiteral("/state/Velmor/Restorable State.json");
    for (const bool safe : {false, true}) {
        SCOPED_TRACE(safe);
        // The file is written anew in each round, so the safe launch meets the same content
        // whatever the first launch did to it.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"selectedFeedIdentifier":["x"],"openWindows":[{"feedIdentifier":3}]})");
        file.close();
        const QJsonObject result = fixture.launch("-", safe ? "ctrl+shift" : "none");
        EXPECT_TRUE(result.value("window").toBool());
        EXPECT_FALSE(result.value("terminated").toBool());
        const QJsonArray log = result.value("log").toArray();
        // This line can only come from reading the file. It must be there in the normal round,
        // where !safe is true, and missing in the round with ctrl+shift.
        EXPECT_EQ(log.contains(QStringLiteral("Ignoring an entry of the restorable state's open windows that does "
                                              "not read.")),
                  !safe);
    }
}
