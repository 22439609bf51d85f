/*
 * Checks the page on which a weblog record is edited, from its plain rules up to the widgets. The
 * rules are called directly with records and addresses, without a window: which alert an
 * incomplete record gets, what the blogs pop-up holds, what detection may overwrite and when an
 * endpoint is flagged. The controller tests then put the page in a shown window, act on its
 * widgets and look at the record behind it, while a script answers and collects the alerts. Stored
 * Blogger sign-ins are shared state, so they are removed before and after each controller test. A
 * record changed from outside is handed to the page again or announced by a notification before
 * the widgets are read.
 */
#include "VLScriptedAlerts.h"
#include "VLTestSupport.h"
#include "VLWeblogPeer.h"

#include "platform/VLNotificationCenter.h"
#include "servers/VLServer.h"
#include "weblogs/VLBloggerAuthorization.h"
#include "weblogs/VLBloggerBlog.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/ui/VLWeblogServerController.h"
#include "weblogs/ui/VLWeblogServerRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A complete WordPress weblog, changed by each row of a table.
std::shared_ptr<VLWeblog> completeWeblog(qint64 software = VLWeblog::WordPressSoftware)
{
    auto weblog = VLWeblog::weblog();
    weblog->setName(QStringLiteral("Field Notes"));
    weblog->setSiteURL(QUrl(QStringLiteral("https://notes.example/")));
    // The software goes in before the user name, endpoint and blog ID, so whatever the choice of
    // software does to those fields, the values set after it are the ones that stand.
    weblog->setWeblogSoftware(software);
    weblog->setUserName(QStringLiteral("walker"));
    weblog->setEndpointURL(QUrl(QStringLiteral("https://notes.example/xmlrpc.php")));
    weblog->setBlogID(QStringLiteral("1"));
    return weblog;
}

std::shared_ptr<VLBloggerBlog> blog(const char *name, const char *address, const char *identifier)
{
    return VLBloggerBlog::bloggerBlogWithName(QString::fromUtf8(name), QUrl(QString::fromUtf8(address)),
                                             QString::fromUtf8(identifier));
}

TEST(VLWeblogServerRules, TheFirstFailingCheckGivesTheAlert)
{
    // The software is given to completeWeblog() before the change is applied. A null message means
    // that no check may fail.
    struct Row
    {
        const char *name;
        std::function<void(VLWeblog &)> change;
        qint64 software;
        const char *message;
    };
    // Each row after the first spoils a single field of a complete record, so the message tells
    // which check spoke. The same gap can count differently by software: a missing user name reads
    // as signed out for Blogger, a missing endpoint is accepted for Blogger, and a missing blog ID
    // for generic Atom.
    const QList<Row> rows = {
        {"complete", [](VLWeblog &) {}, VLWeblog::WordPressSoftware, nullptr},
        {"no name", [](VLWeblog &w) { w.setName(QString()); }, VLWeblog::WordPressSoftware, "No Name entered."},
        {"no site", [](VLWeblog &w) { w.setSiteURL(QUrl()); }, VLWeblog::WordPressSoftware, "Blog URL is empty."},
        {"no software", [](VLWeblog &w) { w.setWeblogSoftware(0); }, 0, "No Blog Software chosen."},
        {"Blogger signed out", [](VLWeblog &w) { w.setUserName(QString()); }, VLWeblog::BloggerSoftware,
         "Not signed into Blogger."},
        {"no user", [](VLWeblog &w) { w.setUserName(QString()); }, VLWeblog::WordPressSoftware, "No User Name entered."},
        {"no endpoint", [](VLWeblog &w) { w.setEndpointURL(QUrl()); }, VLWeblog::DrupalSoftware, "No API URL entered."},
        {"Blogger without endpoint", [](VLWeblog &w) { w.setEndpointURL(QUrl()); }, VLWeblog::BloggerSoftware, nullptr},
        {"Blogger without blog ID", [](VLWeblog &w) { w.setBlogID(QString()); }, VLWeblog::BloggerSoftware,
         "No Blog ID entered."},
        {"Atom without blog ID", [](VLWeblog &w) { w.setBlogID(QString()); }, VLWeblog::GenericAtomSoftware, nullptr},
        {"no blog ID", [](VLWeblog &w) { w.setBlogID(QString()); }, VLWeblog::WordPressSoftware, "No Blog ID entered."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto weblog = completeWeblog(row.software);
        // Choosing Blogger clears the account; the rows give it back.
        weblog->setUserName(QStringLiteral("walker"));
        row.change(*weblog);
        const auto failure = VLWeblogServerRules::firstFailure(*weblog);
        // Both sides turn "no failure" into an empty string, so a row without a message and a row
        // with one go through the same comparison.
        EXPECT_EQ(failure ? failure->messageText.toStdString() : std::string(), row.message ? row.message : "");
    }
    // A new record already has a default name, so the name check passes and the empty address is
    // the first to fail.
    const auto failure = VLWeblogServerRules::firstFailure(*VLWeblog::weblog());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->informativeText, QStringLiteral("Enter the address of the blog and try again."));
}

TEST(VLWeblogServerRules, TheBlogsPopUpMatchesTheSiteWithOrWithoutItsSlash)
{
    const QList<std::shared_ptr<VLBloggerBlog>> blogs = {blog("Field Recordings", "http://field.blogspot.com/", "4001"),
                                                        blog("Night Walks", "http://night.blogspot.com/", "4002")};
    // The stored addresses end in a slash. The site has to find its blog in both spellings, or a
    // record typed without the slash would show no blog chosen.
    for (const char *site : {"http://night.blogspot.com", "http://night.blogspot.com/"}) {
        SCOPED_TRACE(site);
        const auto menu = VLWeblogServerRules::blogMenu(blogs, QUrl(QString::fromUtf8(site)));
        // Two blogs, a separator and Refresh. selectedBlog counts in the list of blogs and
        // selectedItem in the rows of the menu; they agree here because the blogs come first.
        ASSERT_EQ(menu.items.size(), 4);
        EXPECT_EQ(menu.selectedBlog, 1);
        EXPECT_EQ(menu.selectedItem, 1);
        EXPECT_EQ(menu.items[0].toolTip, QStringLiteral("http://field.blogspot.com/"));
        EXPECT_EQ(menu.items[2].kind, VLWeblogServerRules::BlogMenuItem::Separator);
        EXPECT_EQ(menu.items[3].title, QStringLiteral("Refresh"));
    }
    const auto unmatched = VLWeblogServerRules::blogMenu(blogs, QUrl(QStringLiteral("http://other.example/")));
    // Without a match a fifth row is added after Refresh and selected, so selectedItem is 4 while
    // selectedBlog is -1. The rows before it keep their places.
    ASSERT_EQ(unmatched.items.size(), 5);
    EXPECT_EQ(unmatched.items[3].title, QStringLiteral("Refresh"));
    EXPECT_EQ(unmatched.items[4].title, QStringLiteral("No Blog Selected"));
    EXPECT_EQ(unmatched.selectedItem, 4);
    EXPECT_EQ(unmatched.selectedBlog, -1);
}

TEST(VLWeblogServerRules, DetectedSettingsKeepATypedNameAndReplaceTheDefaultOne)
{
    auto detected = VLWeblog::weblog();
    detected->setName(QStringLiteral("Detected Name"));
    detected->setWeblogSoftware(VLWeblog::DrupalSoftware);
    detected->setEndpointURL(QUrl(QStringLiteral("https://notes.example/xmlrpc.php")));
    detected->setBlogID(QString());

    // A new record still has the default name, so the detected one replaces it.
    auto fresh = VLWeblog::weblog();
    VLWeblogServerRules::takeDetectedSettings(*fresh, *detected);
    EXPECT_EQ(fresh->name(), QStringLiteral("Detected Name"));
    EXPECT_EQ(fresh->weblogSoftware(), VLWeblog::DrupalSoftware);
    EXPECT_EQ(fresh->endpointURL(), detected->endpointURL());
    EXPECT_TRUE(fresh->blogID().isEmpty());

    // This name differs from the default and counts as typed, so it stays. The software is still
    // taken over, from WordPress to Drupal.
    auto typed = completeWeblog();
    VLWeblogServerRules::takeDetectedSettings(*typed, *detected);
    EXPECT_EQ(typed->name(), QStringLiteral("Field Notes"));
    EXPECT_EQ(typed->weblogSoftware(), VLWeblog::DrupalSoftware);
}

// An empty text means no warning. That holds for an encrypted endpoint on the site's own host and
// also for a missing endpoint, which firstFailure() reports instead where the software needs one.
TEST(VLWeblogServerRules, AnEndpointElsewhereOrUnencryptedIsFlagged)
{
    const QUrl site(QStringLiteral("https://notes.example/"));
    EXPECT_TRUE(VLWeblogServerRules::endpointWarning(site, QUrl(QStringLiteral("https://notes.example/x"))).isEmpty());
    EXPECT_TRUE(VLWeblogServerRules::endpointWarning(site, QUrl()).isEmpty());
    EXPECT_TRUE(VLWeblogServerRules::endpointWarning(site, QUrl(QStringLiteral("https://other.example/x")))
                    .contains(QStringLiteral("another host")));
    EXPECT_TRUE(VLWeblogServerRules::endpointWarning(QUrl(QStringLiteral("http://notes.example/")),
                                                     QUrl(QStringLiteral("http://notes.example/x")))
                    .contains(QStringLiteral("not encrypted")));
    // Loopback traffic does not leave the machine, so plain http is accepted here although the
    // same scheme was flagged for notes.example just above.
    EXPECT_TRUE(VLWeblogServerRules::endpointWarning(QUrl(QStringLiteral("http://127.0.0.1:8080/")),
                                                     QUrl(QStringLiteral("http://127.0.0.1:8080/x")))
                    .isEmpty());
}

// The page in a window of its own, with alerts answered by script.
class VLWeblogServerControllerTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A sign-in left by an earlier run would change the button and the user name the tests
        // expect, so it is removed before the page is used as well as afterwards.
        VLBloggerAuthorization::removeFromKeychain();
        auto *layout = new QVBoxLayout(&m_window);
        layout->addWidget(m_controller.view());
        m_controller.setWindow(&m_window);
        m_window.resize(520, 460);
        // The window has to be showing, because commitEditing() raises its alerts only then.
        m_window.show();
    }
    void TearDown() override { VLBloggerAuthorization::removeFromKeychain(); }

    // Types the text into the field and ends its editing, as a user does.
    static void type(QLineEdit *field, const QString &text)
    {
        // Selecting the old text first makes the typed text replace it instead of joining it.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        // QLineEdit sends this signal when it loses the focus, which may not happen in a window
        // that is not active. Sent by hand it reaches the page in either case; the page may then
        // get it twice for one edit, with the same text.
        emit field->editingFinished();
    }

    // Members are destroyed in reverse order, so the controller goes before the window whose
    // layout holds its view.
    QWidget m_window;
    VLWeblogServerController m_controller;
    VLScriptedAlerts m_alerts;
};

TEST_F(VLWeblogServerControllerTests, CommitEditingPassesAnUntouchedRecordAndAlertsOnlyWhileShown)
{
    auto weblog = VLWeblog::weblog();
    m_controller.setWeblog(weblog);
    // The new record has no address and would fail the rules, yet it passes, because nothing has
    // been edited in it.
    EXPECT_TRUE(m_controller.commitEditing());
    EXPECT_TRUE(m_alerts.alerts.isEmpty());

    type(m_controller.nameField(), QStringLiteral("Field Notes"));
    EXPECT_EQ(weblog->name(), QStringLiteral("Field Notes"));
    // After one edit the rules apply. The name is now there, so the empty address is the first
    // failure.
    EXPECT_FALSE(m_controller.commitEditing());
    ASSERT_EQ(m_alerts.alerts.size(), 1);
    EXPECT_EQ(m_alerts.alerts[0].messageText, QStringLiteral("Blog URL is empty."));

    m_window.hide();
    // The result is still false with the window hidden; just the alert is left out, so the count
    // stays at 1.
    EXPECT_FALSE(m_controller.commitEditing());
    EXPECT_EQ(m_alerts.alerts.size(), 1);
}

TEST_F(VLWeblogServerControllerTests, TheAccountViewFollowsTheSoftware)
{
    auto weblog = completeWeblog();
    m_controller.setWeblog(weblog);
    EXPECT_EQ(m_controller.authViewBox()->currentWidget(), m_controller.weblogAuthView());
    EXPECT_EQ(m_controller.softwarePopUp()->currentIndex(), 1);

    // Blogger is position 2; signed out, the user name goes.
    m_controller.softwarePopUp()->setCurrentIndex(2);
    // QComboBox sends activated() for a choice by the user and not for setCurrentIndex(), so the
    // test sends it itself.
    emit m_controller.softwarePopUp()->activated(2);
    EXPECT_EQ(weblog->weblogSoftware(), VLWeblog::BloggerSoftware);
    EXPECT_EQ(m_controller.authViewBox()->currentWidget(), m_controller.bloggerAuthView());
    EXPECT_EQ(m_controller.bloggerSignInButton()->text(), QStringLiteral("Sign In…"));
    EXPECT_TRUE(weblog->userName().isEmpty());

    // Signed in, switching to Blogger fills the user name from the stored sign-in.
    VLBloggerAuthorization stored;
    stored.accessToken = QStringLiteral("token");
    stored.email = QStringLiteral("walker@example.com");
    ASSERT_TRUE(stored.storeInKeychain());
    // Going to WordPress and back makes the page look up the sign-in just stored. The position
    // travels with the signal, so the pop-up's own index is not moved here.
    emit m_controller.softwarePopUp()->activated(1);
    EXPECT_EQ(m_controller.authViewBox()->currentWidget(), m_controller.weblogAuthView());
    emit m_controller.softwarePopUp()->activated(2);
    EXPECT_EQ(weblog->userName(), QStringLiteral("walker@example.com"));
    EXPECT_EQ(m_controller.bloggerSignInButton()->text(), QStringLiteral("Sign Out"));
}

TEST_F(VLWeblogServerControllerTests, ChoosingABlogFillsTheRecordAndNoBlogSelectedChangesNothing)
{
    auto weblog = completeWeblog(VLWeblog::BloggerSoftware);
    // The blogs are set before setWeblog(), which builds the pop-up from the record. The blog's
    // address is not that of the record, so the four rows are the blog, a separator, Refresh and
    // "No Blog Selected" at index 3.
    weblog->setBloggerBlogs(QList<std::shared_ptr<VLBloggerBlog>>{blog("Night Walks", "http://night.blogspot.com/", "4002")});
    m_controller.setWeblog(weblog);
    QComboBox *blogs = m_controller.bloggerBlogsPopUp();
    ASSERT_EQ(blogs->count(), 4);
    EXPECT_EQ(blogs->currentText(), QStringLiteral("No Blog Selected"));

    // Index 3 stands for no blog, so the record has to keep its name and blog ID.
    m_controller.chooseBloggerBlog(blogs->currentIndex());
    EXPECT_EQ(weblog->name(), QStringLiteral("Field Notes"));
    EXPECT_EQ(weblog->blogID(), QStringLiteral("1"));

    // Row 0 is the blog itself: its name, address and identifier replace those of the record
    // together, so the record never mixes two blogs.
    m_controller.chooseBloggerBlog(0);
    EXPECT_EQ(weblog->name(), QStringLiteral("Night Walks"));
    EXPECT_EQ(weblog->siteURL(), QUrl(QStringLiteral("http://night.blogspot.com/")));
    EXPECT_EQ(weblog->blogID(), QStringLiteral("4002"));
    EXPECT_EQ(m_controller.selectedBloggerBlog()->identifier(), QStringLiteral("4002"));
}

TEST_F(VLWeblogServerControllerTests, ThePasswordFieldFollowsTheRecordsRetrievedPassword)
{
    auto weblog = completeWeblog();
    m_controller.setWeblog(weblog);
    // Set on the record alone, the password is unknown to the field. The notification carries the
    // record as its object, and on it the page reads the password again.
    weblog->setPassword(QStringLiteral("pw-found"));
    VLNotificationCenter::defaultCenter().postNotification(VLServerPasswordRetrievedNotification, weblog.get());
    EXPECT_EQ(m_controller.passwordField()->text(), QStringLiteral("pw-found"));
}

// Wraps the controller fixture, so its window, page and alerts are there too; s_peer comes with
// the wrapper.
class VLWeblogServerAutoDetectTests : public VLWeblogPeerSuite<VLWeblogServerControllerTests>
{
};

TEST_F(VLWeblogServerAutoDetectTests, WithoutASiteAddressItAlertsAndWithAFailingOneItSaysWhy)
{
    auto weblog = VLWeblog::weblog();
    m_controller.setWeblog(weblog);
    // Counted beforehand and compared afterwards, so requests the peer already holds do not
    // matter. An unchanged count shows that the missing address was noticed before anything was
    // sent.
    const qsizetype requestsBefore = s_peer->requests().size();
    m_controller.autoDetectButton()->click();
    ASSERT_EQ(m_alerts.alerts.size(), 1);
    EXPECT_EQ(m_alerts.alerts[0].messageText, QStringLiteral("Blog URL is empty."));
    EXPECT_EQ(m_alerts.alerts[0].informativeText, QStringLiteral("Enter the address of the blog and try again."));
    EXPECT_FALSE(m_controller.autoDetectInProgress());
    EXPECT_EQ(s_peer->requests().size(), requestsBefore);

    // The peer's home page is no weblog page.
    weblog->setSiteURL(s_peer->endpointURL(VLWeblogPeer::Mode::Status404));
    // The address was changed on the record and not through the page, so the record is handed over
    // again before the click.
    m_controller.setWeblog(weblog);
    m_controller.autoDetectButton()->click();
    // Read straight after the click: detection runs on in the event loop, and the flag and the
    // progress bar show it meanwhile.
    EXPECT_TRUE(m_controller.autoDetectInProgress());
    EXPECT_TRUE(m_controller.autoDetectProgressIndicator()->isVisible());
    // The first alert is still in the list, so the failure is the second one.
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_alerts.alerts.size() == 2; }, std::chrono::seconds(30)));
    EXPECT_EQ(m_alerts.alerts[1].messageText, QStringLiteral("Unable to auto-detect settings."));
    EXPECT_FALSE(m_alerts.alerts[1].informativeText.isEmpty());
    EXPECT_FALSE(m_controller.autoDetectInProgress());
    // A failed detection leaves the record as it was, here with its default name.
    EXPECT_EQ(weblog->name(), QStringLiteral("Untitled Blog"));
}

// The page for a WordPress and a Blogger record, saved to build/screenshots/ for a look by eye. On a real X
// server: QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/weblogs/ui/weblogs_ui_tests --gtest_filter='*Screenshot*'
TEST_F(VLWeblogServerControllerTests, Screenshot)
{
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    auto wordPress = completeWeblog();
    // A plain http endpoint, the kind the endpoint rule flags as not encrypted.
    wordPress->setEndpointURL(QUrl(QStringLiteral("http://notes.example/xmlrpc.php")));
    auto blogger = completeWeblog(VLWeblog::BloggerSoftware);
    // The blog has the same address as the record, so the pop-up can show it as chosen.
    blogger->setBloggerBlogs(QList<std::shared_ptr<VLBloggerBlog>>{blog("Field Recordings", "https://notes.example/", "4001")});
    for (const auto &[weblog, name] : {std::pair{wordPress, QStringLiteral("weblog-wordpress.png")},
                                       std::pair{blogger, QStringLiteral("weblog-blogger.png")}}) {
        m_controller.setWeblog(weblog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        // Gives pending layout and painting time to finish before the window is grabbed.
        QTest::qWait(50);
        ASSERT_TRUE(m_window.grab().save(folder + u'/' + name)) << name.toStdString();
    }
}

} // namespace
