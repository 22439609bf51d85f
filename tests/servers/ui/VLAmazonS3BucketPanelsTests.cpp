/*
 * Drives the bucket browser and its new-bucket panel against a local S3 stub, and checks the
 * bucket naming rules separately without any panel. A modal panel blocks its caller in an event
 * loop of its own, so a test first queues its steps and then opens the panel, which runs them from
 * inside that loop. The sheet form returns at once and answers through a handler, so there the
 * test does the waiting. The browser panel is one shared object, so each test points it at a new
 * record and stub.
 */
#include "VLAmazonS3Stub.h"
#include "VLS3DefaultRequestOrigin.h"
#include "VLScriptedAlerts.h"
#include "VLTestSupport.h"

#include "platform/VLUserDefaults.h"
#include "servers/VLAmazonS3Connection.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/ui/VLAmazonS3BucketBrowserPanel.h"
#include "servers/ui/VLAmazonS3BucketRules.h"
#include "servers/ui/VLNewS3BucketPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Acts on the dialog once it is the modal window, from inside its own event loop.
void whenModal(QDialog *dialog, std::function<void()> action)
{
    // Polls every 10 ms, because the dialog is usually not open yet when this is called. The timer
    // has no parent and disposes of itself after firing.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, dialog, action] {
        // Visibility alone is not enough: a browser panel stays visible beneath the new-bucket
        // panel, and the steps must wait until their own dialog is on top.
        if (!dialog->isVisible() || QApplication::activeModalWidget() != dialog)
            return;
        // Stopped before the action runs, because the action may enter further event loops in
        // which this timer would fire again and repeat the steps.
        timer->stop();
        timer->deleteLater();
        // If no step closes the dialog, rejecting it after 8 seconds lets the blocked call return,
        // so the test fails instead of hanging.
        QTimer::singleShot(8000, dialog, &QDialog::reject);
        action();
    });
    timer->start();
}

// The target folder is a compile-time definition and is created when needed.
void saveBucketPanelScreenshot(QWidget &widget, const QString &name)
{
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(folder + u'/' + name));
}

} // namespace

TEST(VLAmazonS3BucketRulesTest, NewBucketNamesAreCheckedAsS3WouldCheckThem)
{
    // 63 characters is the longest accepted name, so these two lie on either side of the limit.
    const QString tooLong(64, u'a');
    const QString longest(63, u'a');
    // The answer says whether the text may stand in the field, and the validity flag whether a
    // bucket could be created with it. An empty name or "ab" may stand, as more can still be
    // typed, but is not valid yet. "-ab" is refused at once with a message. Only four numbers
    // joined by single dots look like an IP address, so "1.2.3" and "1.2..4" pass.
    const struct
    {
        QString name;
        bool answer;
        bool nameIsValid;
        QString message;
    } cases[] = {
        {QString(), true, false, {}},
        {QStringLiteral("ab"), true, false, {}},
        {QStringLiteral("abc"), true, true, {}},
        {longest, true, true, {}},
        {QStringLiteral("-ab"), false, false, QStringLiteral("Name must begin with a number or letter.")},
        {tooLong, false, false, QStringLiteral("Name too long. Should be between 3 and 63 characters.")},
        {QStringLiteral("my show"), false, false, QStringLiteral("Space is not a valid character.")},
        {QStringLiteral("my_show"), false, false, QStringLiteral("_ is not a valid character.")},
        {QStringLiteral("café"), false, false, QStringLiteral("é is not a valid character.")},
        {QStringLiteral("show-"), false, false, QStringLiteral("Name cannot end in a dash.")},
        {QStringLiteral("a.-b"), false, false, QStringLiteral("Name cannot contain periods and dashes together.")},
        {QStringLiteral("a-.b"), false, false, QStringLiteral("Name cannot contain periods and dashes together.")},
        {QStringLiteral("1.2.3.4"), false, false, QStringLiteral("Name cannot look like an IP address.")},
        {QStringLiteral("1.2..4"), true, true, {}},
        {QStringLiteral("1.2.3"), true, true, {}},
        {QStringLiteral("My-Show.Feeds"), true, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Both outputs start with wrong values, so a validator that leaves either one unwritten
        // fails the case, even where the expected message is empty.
        bool nameIsValid = !c.nameIsValid;
        QString message = QStringLiteral("stale");
        VLError error;
        EXPECT_EQ(VLAmazonS3BucketRules::validateDefaultBucketName(c.name, &nameIsValid, &message, &error), c.answer);
        EXPECT_EQ(nameIsValid, c.nameIsValid);
        EXPECT_EQ(message, c.message);
        // An error is present exactly when the answer is false, and its text is the same as the
        // message.
        EXPECT_EQ(error.isNull(), c.answer);
        if (!c.answer) {
            EXPECT_EQ(error.domain(), QStringLiteral("VLNewS3BucketPanelErrorDomain"));
            EXPECT_EQ(error.code(), 10001);
            EXPECT_EQ(error.localizedDescription(), c.message);
        }
    }
}

TEST(VLAmazonS3BucketRulesTest, ChoiceAndSelection)
{
    // Choosing an existing bucket is stricter than naming a new one: capitals are refused here,
    // although "My-Show.Feeds" passes the check above.
    EXPECT_TRUE(VLAmazonS3BucketRules::isChoosableBucketName(QStringLiteral("my.show-1")));
    EXPECT_FALSE(VLAmazonS3BucketRules::isChoosableBucketName(QStringLiteral("MyShow")));
    EXPECT_FALSE(VLAmazonS3BucketRules::isChoosableBucketName(QString()));
    const QList<QVariantMap> buckets{{{QStringLiteral("name"), QStringLiteral("Show")}},
                                     {{QStringLiteral("name"), QStringLiteral("show")}}};
    // The lookup is case-sensitive. With "Show" at 0 and "show" at 1, "show" finds 1 and "SHOW"
    // finds nothing.
    EXPECT_EQ(VLAmazonS3BucketRules::indexOfBucketNamed(buckets, QStringLiteral("show")), 1);
    EXPECT_EQ(VLAmazonS3BucketRules::indexOfBucketNamed(buckets, QStringLiteral("SHOW")), -1);
    EXPECT_EQ(VLAmazonS3BucketRules::indexOfBucketNamed(buckets, QString()), -1);
}

// Keeps one stub at a time and points the shared panel at it. The stub has to be started before a
// panel is requested, because the panel's connection is made with the stub's origin.
class VLAmazonS3BucketPanelsTest : public ::testing::Test
{
protected:
    void startStub(const QString &mode = QStringLiteral("normal"))
    {
        // The old stub goes first: each one restores the trust it found when it started.
        m_stub.reset();
        m_stub = std::make_unique<VLAmazonS3Stub>(mode);
        QString problem;
        ASSERT_TRUE(m_stub->start(&problem)) << problem.toStdString();
    }

    // The stub refuses a listing signed with a secret other than the default, which the
    // failed-listing test relies on.
    std::shared_ptr<VLAmazonS3Server> record(const QString &bucket, const QString &secret = QStringLiteral("STUBSECRET"))
    {
        auto server = VLLibraryObject::create<VLAmazonS3Server>();
        server->setSavePassword(false);
        server->setBucket(bucket);
        server->setUserName(QStringLiteral("STUBKEY"));
        server->setPassword(secret);
        return server;
    }

    // The shared panel, for the record, talking to the stub: its connection takes the origin when made.
    VLAmazonS3BucketBrowserPanel &panelFor(const std::shared_ptr<VLAmazonS3Server> &server)
    {
        VLAmazonS3BucketBrowserPanel &panel = VLAmazonS3BucketBrowserPanel::sharedPanel();
        // This must exist before the server is set, and it goes out of scope when the method
        // returns.
        const VLS3DefaultRequestOrigin origin(m_stub->origin());
        panel.setServer(server);
        return panel;
    }

    // The status text is taken as the sign of work in progress, so an empty one means that the
    // listing has ended.
    static bool waitForIdle(VLAmazonS3BucketBrowserPanel &panel)
    {
        return VLTest::waitUntil([&] { return panel.statusText().isEmpty(); });
    }

    static QString selectedName(VLAmazonS3BucketBrowserPanel &panel)
    {
        return panel.currentBucket().value(QStringLiteral("name")).toString();
    }

    // Looks for the exact text and gives -1 when no item has it, so callers that need the row
    // check for that first.
    static int rowNamed(VLAmazonS3BucketBrowserPanel &panel, const QString &name)
    {
        const QList<QTableWidgetItem *> found = panel.bucketsTable()->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.first()->row();
    }

    // Counts the PUT requests the stub has received, each comparison adding 0 or 1. A test can
    // thus prove that no creation was sent at all.
    int bucketCreations() const
    {
        int count = 0;
        for (const QJsonObject &request : m_stub->requests())
            count += request.value(QStringLiteral("method")).toString() == QLatin1String("PUT");
        return count;
    }

    std::unique_ptr<VLAmazonS3Stub> m_stub;
};

TEST_F(VLAmazonS3BucketPanelsTest, TheRecordsBucketIsSelectedAndChosen)
{
    startStub();
    // Removing any stored sort order first means that the order read back below is the panel's
    // default and not one left by an earlier run.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(VLAmazonS3BucketBrowserPanel::SortDescriptorsDefaultsKey);
    const auto server = record(QStringLiteral("other"));
    VLAmazonS3BucketBrowserPanel &panel = panelFor(server);
    // Queued before the panel is shown, because the show call returns only after the panel has
    // closed. The captured references stay valid, as the steps run within that call.
    whenModal(&panel, [&] {
        ASSERT_TRUE(waitForIdle(panel));
        EXPECT_EQ(panel.bucketsTable()->rowCount(), 2);
        EXPECT_EQ(selectedName(panel), QStringLiteral("other"));
        saveBucketPanelScreenshot(panel, QStringLiteral("s3-bucket-browser.png"));
        panel.choose();
    });
    EXPECT_TRUE(panel.showPanelForServer(server));
    EXPECT_EQ(panel.selectedBucket().value(QStringLiteral("name")), QStringLiteral("other"));
    // The sort order is stored as JSON text: an array with one object that names the key and the
    // direction.
    const QJsonArray order =
        QJsonDocument::fromJson(VLUserDefaults::standardUserDefaults()
                                    .stringForKey(VLAmazonS3BucketBrowserPanel::SortDescriptorsDefaultsKey)
                                    .toUtf8())
            .array();
    ASSERT_EQ(order.size(), 1);
    EXPECT_EQ(order[0].toObject().value(QStringLiteral("key")).toString(), QStringLiteral("name"));
    EXPECT_TRUE(order[0].toObject().value(QStringLiteral("ascending")).toBool());

    // The window-modal form on an editor's window answers through its handler.
    QWidget editor;
    editor.show();
    // The value -1 stands for "not answered yet", since the handler reports 0 or 1.
    int response = -1;
    panel.showSheetForServer(server, &editor, [&](int answer) { response = answer; });
    ASSERT_TRUE(waitForIdle(panel));
    EXPECT_EQ(selectedName(panel), QStringLiteral("other"));
    // The row is looked up by name because its place depends on the sort order. The rectangle is
    // in viewport coordinates, so the mouse events go to the viewport and not to the table.
    const QPoint bRow =
        panel.bucketsTable()->visualItemRect(panel.bucketsTable()->item(rowNamed(panel, QStringLiteral("b")), 0)).center();
    // A double click is a press and release followed by the double-click event.
    QTest::mouseClick(panel.bucketsTable()->viewport(), Qt::LeftButton, {}, bRow);
    QTest::mouseDClick(panel.bucketsTable()->viewport(), Qt::LeftButton, {}, bRow);
    // The double click both selects and accepts: the handler gets 1 and the selection moves from
    // "other" to "b".
    EXPECT_EQ(response, 1);
    EXPECT_EQ(panel.selectedBucket().value(QStringLiteral("name")), QStringLiteral("b"));
}

TEST_F(VLAmazonS3BucketPanelsTest, CapitalsAreRefusedByChooseAndByDoubleClick)
{
    startStub(QStringLiteral("capitals"));
    const auto server = record(QStringLiteral("b"));
    VLAmazonS3BucketBrowserPanel &panel = panelFor(server);
    VLScriptedAlerts alerts;
    whenModal(&panel, [&] {
        ASSERT_TRUE(waitForIdle(panel));
        // The row is confirmed first, as a missing "Loud" would give -1 and the steps below would
        // act on no row.
        ASSERT_GE(rowNamed(panel, QStringLiteral("Loud")), 0);
        panel.bucketsTable()->selectRow(rowNamed(panel, QStringLiteral("Loud")));
        // Both ways of accepting are tried in turn. Each must raise its own alert and leave the
        // panel open, which is why two alerts are expected at the end and the panel has to be
        // cancelled.
        panel.choose();
        panel.tableDoubleClicked(rowNamed(panel, QStringLiteral("Loud")));
        EXPECT_TRUE(panel.isVisible());
        panel.cancel();
    });
    EXPECT_FALSE(panel.showPanelForServer(server));
    ASSERT_EQ(alerts.alerts.size(), 2);
    for (const VLAlert &alert : alerts.alerts) {
        EXPECT_EQ(alert.messageText, QStringLiteral("Velmor cannot use buckets with uppercase characters in their names."));
        EXPECT_EQ(alert.informativeText, QStringLiteral("Choose or create another bucket with a lowercase name and try again."));
    }
}

TEST_F(VLAmazonS3BucketPanelsTest, AListedNameIsSelectedAndTheNewBucketPanelKeepsItsLocation)
{
    startStub();
    const auto server = record({});
    VLAmazonS3BucketBrowserPanel &panel = panelFor(server);
    VLNewS3BucketPanel &newPanel = panel.newBucketPanel();
    whenModal(&panel, [&] {
        ASSERT_TRUE(waitForIdle(panel));
        // The inner steps are queued from within the outer ones, before the new-bucket call, which
        // blocks in a second loop until that panel closes.
        whenModal(&newPanel, [&] {
            // A location other than the first is chosen so that the second opening can show that
            // it was kept.
            newPanel.locationMenu()->setCurrentIndex(12);
            // Two letters are too few for a bucket name, so the button stays disabled, but no
            // message appears while the name may still grow.
            QTest::keyClicks(newPanel.nameField(), QStringLiteral("ot"));
            EXPECT_FALSE(newPanel.createButton()->isEnabled());
            EXPECT_TRUE(newPanel.messageText().isEmpty());
            QTest::keyClicks(newPanel.nameField(), QStringLiteral("her"));
            saveBucketPanelScreenshot(newPanel, QStringLiteral("s3-new-bucket.png"));
            // The name is now "other", which the browser already lists. Creating it selects the
            // existing row and closes the new-bucket panel without sending a request.
            newPanel.create();
        });
        panel.newBucket();
        EXPECT_TRUE(panel.isVisible()) << "the new-bucket panel's ending ends only its own loop";
        EXPECT_EQ(selectedName(panel), QStringLiteral("other"));
        // The second opening starts with an empty name and no message, while the location is still
        // at index 12.
        whenModal(&newPanel, [&] {
            EXPECT_TRUE(newPanel.defaultBucketName().isEmpty());
            EXPECT_TRUE(newPanel.messageText().isEmpty());
            EXPECT_EQ(newPanel.bucketLocation(), 12u);
            QTest::keyClicks(newPanel.nameField(), QStringLiteral("bad_name"));
            EXPECT_EQ(newPanel.messageText(), QStringLiteral("_ is not a valid character."));
            newPanel.cancel();
        });
        panel.newBucket();
        panel.cancel();
    });
    EXPECT_FALSE(panel.showPanelForServer(server));
    // The first opening ended in a selection and the second in a cancel, so the stub must not have
    // received a single PUT.
    EXPECT_EQ(bucketCreations(), 0);
}

TEST_F(VLAmazonS3BucketPanelsTest, AFailedListingClosesAndAFailedCreationStays)
{
    startStub();
    VLScriptedAlerts alerts;
    // The wrong secret makes the listing fail, which closes the panel without any step from the
    // test.
    const auto refused = record(QStringLiteral("b"), QStringLiteral("wrong"));
    VLAmazonS3BucketBrowserPanel &panel = panelFor(refused);
    int response = -1;
    QWidget editor;
    editor.show();
    panel.showSheetForServer(refused, &editor, [&](int answer) { response = answer; });
    // Waits for the handler and not for an empty status, because the answer of 0 is what marks the
    // end of a failed listing.
    ASSERT_TRUE(VLTest::waitUntil([&] { return response != -1; }));
    EXPECT_EQ(response, 0);
    EXPECT_FALSE(panel.isVisible());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("An error occurred fetching the list of buckets."));
    EXPECT_TRUE(alerts.alerts[0].informativeText.startsWith(QStringLiteral("The request signature")));

    // This replaces the stub, so the panel needs a new record and connection. The reference
    // obtained below is to the same shared panel as before.
    startStub(QStringLiteral("nosuchbucket"));
    const auto server = record(QStringLiteral("b"));
    VLAmazonS3BucketBrowserPanel &again = panelFor(server);
    whenModal(&again, [&] {
        ASSERT_TRUE(waitForIdle(again));
        VLNewS3BucketPanel &newPanel = again.newBucketPanel();
        whenModal(&newPanel, [&] {
            QTest::keyClicks(newPanel.nameField(), QStringLiteral("fresh"));
            newPanel.create();
        });
        again.newBucket();
        // The alert list still holds the one from the first half, so the failed creation brings it
        // to two.
        ASSERT_TRUE(VLTest::waitUntil([&] { return alerts.alerts.size() == 2; }));
        EXPECT_TRUE(again.isVisible());
        // The listing is unchanged: "fresh" was not added, and the browser stays open so that the
        // user can try again.
        EXPECT_EQ(again.bucketsTable()->rowCount(), 2);
        again.cancel();
    });
    EXPECT_FALSE(again.showPanelForServer(server));
    EXPECT_EQ(alerts.alerts[1].messageText, QStringLiteral("The bucket could not be created."));
    // The informative text is the message from the stub's answer, while the headline above it is
    // the panel's own.
    EXPECT_EQ(alerts.alerts[1].informativeText, QStringLiteral("The specified bucket does not exist"));
}
