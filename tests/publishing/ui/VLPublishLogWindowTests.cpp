#include "VLTestSupport.h"

#include "platform/VLAlert.h"
#include "platform/VLLog.h"
#include "publishing/VLPublishLogController.h"
#include "publishing/ui/VLPublishLogWindow.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// A window on the shared log, which starts each test empty; alerts are recorded, never shown.
class VLPublishLogWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VLTest::spinEventLoop(std::chrono::milliseconds(20));
        m_log.clear();
        m_previousPresenter = VLAlert::setPresenter([this](const VLAlert &alert) {
            m_alerts << alert.messageText + QLatin1Char('|') + alert.informativeText;
            return 0;
        });
        m_window.resize(600, 300);
        m_window.show();
    }
    void TearDown() override { VLAlert::setPresenter(m_previousPresenter); }

    QPlainTextEdit &view() { return *m_window.logTextView(); }

    // Answers the file and records what the window offered.
    void chooseFile(const QUrl &file)
    {
        m_window.setSaveLocationChooser(
            [this, file](QWidget *parent, const QString &name, const QStringList &types) {
                EXPECT_EQ(parent, &m_window);
                m_offered << name + QLatin1Char(' ') + types.join(QLatin1Char(','));
                return file;
            });
    }

    VLPublishLogController &m_log = VLPublishLogController::sharedLogController();
    VLPublishLogWindow m_window{m_log};
    VLAlert::Presenter m_previousPresenter;
    QStringList m_alerts;
    QStringList m_offered;
};

TEST_F(VLPublishLogWindowTest, ShowsTheLogReadOnlyInATenPointFixedPitchFont)
{
    m_log.writeStringToLog(QStringLiteral("before\n"));
    VLPublishLogWindow late(m_log);
    EXPECT_EQ(late.logTextView()->toPlainText(), QStringLiteral("before\n"));

    EXPECT_TRUE(view().isReadOnly());
    // What the text is laid out in, whichever fixed-pitch family the machine resolves to: some (Noto Sans
    // Mono) are not flagged monospaced by the font configuration, yet every glyph has the same advance.
    const QFontInfo font(view().font());
    const QFontMetricsF metrics(view().font());
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")),
              metrics.horizontalAdvance(QStringLiteral("MMMM")))
        << font.family().toStdString();
    EXPECT_EQ(font.pointSize(), 10);
}

// Each line lands at the end of the document without touching what is there, and the view follows it.
TEST_F(VLPublishLogWindowTest, AnAppendChangesOnlyTheEndAndScrollsToIt)
{
    struct Change
    {
        int position, removed, added;
    };
    std::vector<Change> changes;
    QObject::connect(view().document(), &QTextDocument::contentsChange,
                     [&](int position, int removed, int added) {
                         changes.push_back({position, removed, added});
                     });

    for (int n = 0; n < 200; ++n)
        m_log.writeLineToLog(QStringLiteral("line %1").arg(n));
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_log.text().endsWith(QStringLiteral("line 199\n")); }));

    EXPECT_EQ(view().toPlainText(), m_log.text());
    ASSERT_FALSE(changes.empty());
    int end = 0;
    for (const Change &change : changes) {
        EXPECT_EQ(change.position, end);
        EXPECT_EQ(change.removed, 0);
        end += change.added;
    }
    QScrollBar *scrollBar = view().verticalScrollBar();
    EXPECT_GT(scrollBar->maximum(), 0);
    EXPECT_EQ(scrollBar->value(), scrollBar->maximum());
}

TEST_F(VLPublishLogWindowTest, ClearEmptiesTheLogAndTheView)
{
    m_log.writeStringToLog(QStringLiteral("old\n"));
    m_window.clearButton()->click();
    EXPECT_EQ(m_log.text(), QString());
    EXPECT_EQ(view().toPlainText(), QString());

    // An empty write is no change, so it cannot be taken for a clear.
    m_log.writeStringToLog(QStringLiteral("new\n"));
    m_log.writeStringToLog(QString());
    EXPECT_EQ(view().toPlainText(), QStringLiteral("new\n"));
}

TEST_F(VLPublishLogWindowTest, SaveAsWritesTheChosenFileAndCancelWritesNothing)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/saved.log");
    m_log.writeStringToLog(QStringLiteral("PASS ********\n"));

    chooseFile(QUrl());
    m_window.saveButton()->click();
    EXPECT_FALSE(QFile::exists(path));

    chooseFile(QUrl::fromLocalFile(path));
    m_window.saveButton()->click();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("PASS ********\n"));

    EXPECT_EQ(m_offered, QStringList(2, QStringLiteral("Velmor Publish Log txt,log")));
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('\n').toStdString();
}

TEST_F(VLPublishLogWindowTest, AFailedSaveIsShownAndLoggedAndKeepsTheLog)
{
    const QString file = VLTest::makeTemporaryFolder() + QStringLiteral("/plain");
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    m_log.writeStringToLog(QStringLiteral("kept\n"));

    // Tests run as root, for whom permissions open every folder: below a regular file nothing is written.
    const QUrl target = QUrl::fromLocalFile(file + QStringLiteral("/Velmor Publish Log.txt"));
    chooseFile(target);
    VLLogCapture applicationLog;
    m_window.saveButton()->click();

    ASSERT_EQ(m_alerts.size(), 1);
    const QStringList alert = m_alerts.first().split(QLatin1Char('|'));
    EXPECT_EQ(alert.first(),
              QStringLiteral("An error occurred when attempting to save the feed to Velmor Publish Log.txt"));
    EXPECT_TRUE(alert.last().contains(QStringLiteral("Velmor Publish Log.txt")))
        << alert.last().toStdString();
    const QStringList lines = applicationLog.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Error saving file %1: ").arg(target.toLocalFile())))
        << lines.first().toStdString();
    EXPECT_EQ(m_log.text(), QStringLiteral("kept\n"));
    EXPECT_EQ(view().toPlainText(), QStringLiteral("kept\n"));
}

} // namespace
