#include "VLItemEditorTestFixture.h"

#include "../feedxml/VLTestMedia.h"

#include "feedxml/VLMediaFile.h"
#include "feedxml/ui/VLMediaSaveProgressPanel.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLLog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

QByteArray mediaFileMD5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return hash.result();
}

// Editors of an item whose enclosure is a real M4A, saved in the background through the editor.
class VLItemEditControllerMediaSaveTests : public VLItemEditorTestFixture
{
protected:
    void SetUp() override
    {
        VLItemEditorTestFixture::SetUp();
        m_logToken = VLLog::addObserver([this](const QString &line) { m_logLines.append(line); });
        m_mediaPath = VLTestMedia::makeTone(VLTest::makeTemporaryFolder(), QStringLiteral("Episode.m4a"));
    }

    void TearDown() override
    {
        VLLog::removeObserver(m_logToken);
        VLItemEditorTestFixture::TearDown();
    }

    // A new item of the feed made from the M4A, in an open editor whose save writes the title into the
    // file's tags in the background, as the enclosure pane does.
    VLItemEditController *openMediaItem()
    {
        const std::shared_ptr<VLFeedItem> fresh =
            VLFeedItem::feedItemWithFeed(m_feed, QUrl::fromLocalFile(m_mediaPath));
        fresh->setLink(QUrl(QStringLiteral("https://example.com/episode")));
        fresh->setDescriptionText(QStringLiteral("Notes"));
        fresh->enclosure()->setURL(QUrl(QStringLiteral("https://example.com/Episode.m4a")));
        fresh->enclosure()->setType(QStringLiteral("audio/x-m4a"));
        VLItemEditController *editor = openEditor(fresh);
        editor->setMediaFileSaveStep([editor] {
            auto mediaFile = std::dynamic_pointer_cast<VLMediaFile>(
                editor->item()->itemAttributes()->enclosureUpload());
            if (!mediaFile)
                return VLItemEditController::SaveFailed;
            mediaFile->setName(editor->item()->title());
            if (!mediaFile->hasUnsavedChanges())
                return VLItemEditController::Saved;
            mediaFile->saveInBackgroundWithDelegate(editor);
            return VLItemEditController::SavingInBackground;
        });
        editTitle(*editor, QStringLiteral("Tagged title"));
        return editor;
    }

    // Waits until the editor's background save has ended, one way or another. An editor whose window closes
    // when the save ends may be gone by then.
    static void waitForMediaSave(VLItemEditController &editor)
    {
        const QPointer<VLItemEditController> watched(&editor);
        ASSERT_TRUE(VLTest::waitUntil(
            [&] {
                if (!watched)
                    return true;
                VLMediaSaveProgressPanel *panel = watched->mediaSaveProgressPanel();
                return panel && !panel->isVisible();
            },
            std::chrono::seconds(60)));
        QCoreApplication::processEvents();
    }

    bool logged(const QString &start) const
    {
        return std::any_of(m_logLines.begin(), m_logLines.end(),
                           [&](const QString &line) { return line.contains(start); });
    }

    QString m_mediaPath;
    QStringList m_logLines;
    int m_logToken = 0;
};

QString mediaTitle(const QString &path)
{
    return VLTestMedia::mutagenTags(path)[QStringLiteral("items")][QStringLiteral("©nam")]
        .toArray()
        .at(0)
        .toString();
}

// The close question's Save waits for the media save and closes the window when the item is saved.
TEST_F(VLItemEditControllerMediaSaveTests, ASaveFromTheCloseQuestionClosesWhenTheMediaSaveEnds)
{
    VLItemEditController *editor = openMediaItem();
    const QPointer<QWidget> window = editor->window();
    const auto cancels = countNotifications(VLWindowDidCancelCloseNotification);
    editor->closeWindow();
    sheets.answer(0);
    ASSERT_TRUE(editor->willCloseAfterMediaFileSave());
    VLMediaSaveProgressPanel *panel = editor->mediaSaveProgressPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->parentWindow(), window.data());
    EXPECT_EQ(panel->displayName(), QStringLiteral("Episode.m4a"));
    EXPECT_EQ(panel->saveProgress()->maximum(), 1000);
    EXPECT_TRUE(window->isVisible());
    // Another close request while the save runs asks nothing and waits for it.
    editor->closeWindow();
    EXPECT_TRUE(sheets.pending.isEmpty());

    waitForMediaSave(*editor);
    EXPECT_FALSE(editManager().hasOpenEditors());
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_EQ(*cancels, 0);
    EXPECT_EQ(mediaTitle(m_mediaPath), QStringLiteral("Tagged title"));
    const std::shared_ptr<VLFeedItem> saved = m_feed->items().value(0);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title(), QStringLiteral("Tagged title"));
    EXPECT_EQ(saved->enclosure()->length(), quint64(QFileInfo(m_mediaPath).size()));
}

// The Save command saves the item when the media save ends and leaves the window open.
TEST_F(VLItemEditControllerMediaSaveTests, TheSaveCommandKeepsTheWindowOpen)
{
    VLItemEditController *editor = openMediaItem();
    editor->saveDocument();
    EXPECT_FALSE(editor->willCloseAfterMediaFileSave());
    ASSERT_TRUE(editor->mediaSaveProgressPanel());
    EXPECT_GT(editor->changeCount(), 0) << "not saved before the file is";
    // The save reports how much is done in all, so the bar shows the last report, not a sum.
    auto *mediaFile = dynamic_cast<VLMediaFile *>(editor->item()->itemAttributes()->enclosureUpload().get());
    ASSERT_TRUE(mediaFile);
    editor->mediaFileDidUpdateProgress(*mediaFile, 0.4);
    editor->mediaFileDidUpdateProgress(*mediaFile, 0.4);
    EXPECT_EQ(editor->mediaSaveProgressPanel()->saveProgress()->value(), 400);

    waitForMediaSave(*editor);
    EXPECT_TRUE(editor->window()->isVisible());
    EXPECT_EQ(editManager().editors(), QList{editor});
    EXPECT_EQ(editor->changeCount(), 0);
    EXPECT_EQ(mediaTitle(m_mediaPath), QStringLiteral("Tagged title"));
    EXPECT_EQ(m_feed->itemWithGUID(editor->item()->guid())->title(), QStringLiteral("Tagged title"));
    EXPECT_EQ(editor->item()->enclosure()->length(), quint64(QFileInfo(m_mediaPath).size()));
}

// A media save that fails or is cancelled saves nothing: the edits stay, and a waiting close is abandoned
// with one cancel notification.
TEST_F(VLItemEditControllerMediaSaveTests, AFailedOrCancelledMediaSaveKeepsTheWindowAndTheEdits)
{
    struct Case
    {
        const char *name;
        bool fromClose;
        bool cancelOnTheSheet;
    };
    const QList<Case> cases = {
        {"failed, from the close question", true, false},
        {"failed, from Save", false, false},
        {"cancelled on the sheet, from the close question", true, true},
        {"cancelled on the sheet, from Save", false, true},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        m_mediaPath = VLTestMedia::makeTone(VLTest::makeTemporaryFolder(), QStringLiteral("Episode.m4a"));
        VLItemEditController *editor = openMediaItem();
        // The file loses its second half after its tags were read: the save cannot copy it.
        if (!testCase.cancelOnTheSheet)
            QFile(m_mediaPath).resize(QFileInfo(m_mediaPath).size() / 2);
        const QByteArray before = mediaFileMD5(m_mediaPath);
        const auto cancels = countNotifications(VLWindowDidCancelCloseNotification);
        alerts.alerts.clear();
        m_logLines.clear();
        if (testCase.fromClose) {
            editor->closeWindow();
            sheets.answer(0);
        } else {
            editor->saveDocument();
        }
        ASSERT_TRUE(editor->mediaSaveProgressPanel());
        if (testCase.cancelOnTheSheet)
            QTest::mouseClick(editor->mediaSaveProgressPanel()->cancelButton(), Qt::LeftButton);
        waitForMediaSave(*editor);

        EXPECT_EQ(*cancels, testCase.fromClose ? 1 : 0);
        EXPECT_FALSE(editor->willCloseAfterMediaFileSave());
        EXPECT_TRUE(editor->window()->isVisible());
        EXPECT_EQ(editManager().editors(), QList{editor});
        EXPECT_GT(editor->changeCount(), 0);
        EXPECT_FALSE(m_feed->itemWithGUID(editor->item()->guid()));
        EXPECT_EQ(mediaFileMD5(m_mediaPath), before);
        if (testCase.cancelOnTheSheet) {
            EXPECT_TRUE(alerts.alerts.isEmpty());
        } else {
            ASSERT_EQ(alerts.alerts.size(), 1);
            EXPECT_EQ(alerts.alerts[0].messageText,
                      QStringLiteral("An error occurred saving the file \"Episode.m4a\""));
            EXPECT_FALSE(alerts.alerts[0].informativeText.isEmpty());
            EXPECT_TRUE(logged(QStringLiteral("Error saving media file: ")));
        }
        editor->closeWithoutSave();
        QCoreApplication::processEvents();
    }
}

// An editor closed without questions while its media save runs (a quit, the item removed) stops the save,
// also when somebody else still holds the media file: nothing reaches the editor that is gone, and the
// file stays as it was.
TEST_F(VLItemEditControllerMediaSaveTests, AnEditorClosedDuringTheSaveStopsIt)
{
    VLItemEditController *editor = openMediaItem();
    const QByteArray before = mediaFileMD5(m_mediaPath);
    editor->saveDocument();
    ASSERT_TRUE(editor->mediaSaveProgressPanel());
    const auto mediaFile =
        std::dynamic_pointer_cast<VLMediaFile>(editor->item()->itemAttributes()->enclosureUpload());
    ASSERT_TRUE(mediaFile);
    const QPointer<VLItemEditController> gone = editor;
    editor->closeWithoutSave();
    // The editor goes before the save's end, which waits in the event queue, is handed out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(gone);
    VLTest::spinEventLoop(std::chrono::milliseconds(1200));
    EXPECT_EQ(mediaFileMD5(m_mediaPath), before);
    EXPECT_TRUE(VLTestMedia::hiddenFiles(QFileInfo(m_mediaPath).path()).isEmpty());
    EXPECT_EQ(m_feed->items().size(), 3);
    EXPECT_TRUE(mediaFile->hasUnsavedChanges());
    EXPECT_FALSE(mediaFile->saveDelegate());
}

} // namespace
