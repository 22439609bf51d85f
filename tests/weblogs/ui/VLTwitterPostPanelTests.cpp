// The tweet sheet over a window, shortening links with the bit.ly side of the sharing peer and posting to
// its Twitter side.

#include "../VLSharingTestFixture.h"
#include "VLScriptedAlerts.h"
#include "VLSpellingMarks.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "platform/VLUserDefaults.h"
#include "weblogs/VLBitlyURLShortenerConnection.h"
#include "weblogs/VLTweetText.h"
#include "weblogs/ui/VLTwitterPostPanel.h"

#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

const QString ItemLink = QStringLiteral("https://example.org/episodes/one");
const QString ImageLink = QStringLiteral("https://example.org/cover.jpg");

// The short link the peer makes for a long one.
QString shortLinkOf(const QString &longLink)
{
    return QStringLiteral("https://bit.ly/s%1").arg(longLink.size());
}

class VLTwitterPostPanelTests : public VLSharingTestFixture
{
protected:
    void SetUp() override
    {
        VLSharingTestFixture::SetUp();
        m_feed = VLLibraryObject::create<VLFeed>();
        settings = m_feed->feedAttributes()->twitterSettings();
        authorize();
        settings->setShortenerUsername(QStringLiteral("peer"));
        settings->setShortenerAPIKey(QStringLiteral("R_0123456789abcdef"));
        settings->setUseURLShortener(true);
        m_item = VLFeedItem::initWithFeed(m_feed);
        m_item->setTitle(QStringLiteral("One"));
        m_item->setLink(QUrl(ItemLink));
        m_window.resize(500, 400);
        m_window.show();
    }

    void TearDown() override
    {
        // The panel is one shared object that outlives the test, while m_window goes with the
        // fixture. A sheet still open here has to be closed first, or the next test would find it
        // showing over a window that is gone.
        if (panel().isVisible())
            panel().cancelOperation();
        // An empty mode takes back the delay or failure a test asked for.
        peer.setMode({});
    }

    static VLTwitterPostPanel &panel() { return VLTwitterPostPanel::sharedPanel(); }

    // Opens the sheet for m_item over m_window. The answer is written through the pointer when the
    // sheet ends, 0 for cancelled and 1 for posted, so the int must live that long. With null the
    // answer is dropped.
    void show(int *response = nullptr)
    {
        panel().showPanelToAnnounceItem(m_item, &m_window, [response](int answer) {
            if (response)
                *response = answer;
        });
    }

    // False means the shortening was still running when the wait gave up, so callers assert on it
    // before they read the text.
    static bool waitForShortening()
    {
        return VLTest::waitUntil([] { return !panel().isShortening(); });
    }

    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLFeedItem> m_item;
    QWidget m_window;
};

} // namespace

TEST(VLTweetTextReplacementTests, OnlyTheLinksEqualToTheLongOneAreReplaced)
{
    struct Case
    {
        const char *text;
        const char *expected;
    };
    // S stands for the short link. A link has to match as a whole, though in either case of
    // letters: /xy and /x/ are other links than /x and stay, while the upper-case form is
    // replaced. The last row has a line break, not a space, as the end of the link.
    const Case cases[] = {
        {"Read https://a.example/x now", "Read S now"},
        {"https://a.example/x and HTTPS://A.EXAMPLE/X", "S and S"},
        {"https://a.example/xy stays, https://a.example/x goes", "https://a.example/xy stays, S goes"},
        {"no link https://a.example/x/", "no link https://a.example/x/"},
        {"https://a.example/x\nhttps://a.example/x", "S\nS"},
    };
    for (const Case &test : cases)
        EXPECT_EQ(VLTweetText::replacingLink(QString::fromUtf8(test.text), QStringLiteral("https://a.example/x"),
                                             QStringLiteral("S")),
                  QString::fromUtf8(test.expected))
            << test.text;
}

TEST_F(VLTwitterPostPanelTests, TheItemLinkIsShortenedButTheSharingImageIsNot)
{
    settings->setIncludeImageURL(true);
    // The image address stands in the description alone, so its place in the tweet shows that it
    // was taken from there.
    m_item->setDescriptionText(QStringLiteral("<p><img src=\"%1\"></p>").arg(ImageLink));
    show();
    EXPECT_EQ(panel().titleText(), QStringLiteral("Post to Twitter (peer):"));
    // Checked before the event loop runs again: show() returns while the request is still under
    // way.
    EXPECT_TRUE(panel().isShortening());
    ASSERT_TRUE(waitForShortening());
    EXPECT_EQ(panel().tweetText(), QStringLiteral("One %1 %2").arg(shortLinkOf(ItemLink), ImageLink));
    // The counter has to agree with the length that counts links the way Twitter does, not with
    // the plain number of characters.
    EXPECT_EQ(panel().characterCount(),
              VLTweetText::lengthOfStringWithTwitterShortURLs(panel().tweetText()));
    // The link is marked and tells the long one.
    QTextCursor cursor(panel().tweetTextView()->document());
    // charFormat() describes the character before the cursor. The text starts "One https", so
    // position 6 reads the first t of the link and position 2 reads the n of "One".
    cursor.setPosition(6);
    EXPECT_TRUE(cursor.charFormat().isAnchor());
    EXPECT_EQ(cursor.charFormat().foreground().color(), panel().palette().color(QPalette::Link));
    cursor.setPosition(2);
    EXPECT_FALSE(cursor.charFormat().isAnchor());
    EXPECT_NE(cursor.charFormat().foreground().color(), panel().palette().color(QPalette::Link));
    int bitlyRequests = 0;
    for (const QJsonObject &request : peer.requests())
        bitlyRequests += request.value(QLatin1String("service")) == QLatin1String("bitly");
    // Each comparison adds 0 or 1. One request in total means that the image link was never sent
    // for shortening, not merely left alone in the text.
    EXPECT_EQ(bitlyRequests, 1);
}

TEST_F(VLTwitterPostPanelTests, OneLinkInTwoCasesIsReplacedTwiceAndALongerOneGetsItsOwn)
{
    const QString longer = ItemLink + QStringLiteral("/more");
    m_item->setTitle(QStringLiteral("See %1 and %2").arg(ItemLink.toUpper(), longer));
    show();
    ASSERT_TRUE(waitForShortening());
    // One request for the link in either case; the longer link, sharing its beginning, is its own.
    EXPECT_EQ(panel().tweetText(),
              QStringLiteral("See %1 and %2 %1").arg(shortLinkOf(ItemLink), shortLinkOf(longer)));
    int bitlyRequests = 0;
    for (const QJsonObject &request : peer.requests())
        bitlyRequests += request.value(QLatin1String("service")) == QLatin1String("bitly");
    EXPECT_EQ(bitlyRequests, 2);
}

TEST_F(VLTwitterPostPanelTests, AResultAfterTheSheetClosedEditsNothing)
{
    // The delay keeps the request open while the sheet is closed, so its answer can only come
    // after the Escape below.
    peer.setMode({{"delayMilliseconds", 300}});
    int response = -1;
    show(&response);
    ASSERT_TRUE(panel().isShortening());
    QTest::keyClick(panel().tweetTextView(), Qt::Key_Escape);
    // The start value of -1 is no answer the sheet gives, so 0 proves that the handler ran, and
    // ran within the key press.
    EXPECT_EQ(response, 0);
    EXPECT_FALSE(panel().isVisible());

    // The next showing has the shortener off: its text stays as it was set, whatever arrives late.
    settings->setUseURLShortener(false);
    show();
    EXPECT_FALSE(panel().isShortening());
    const QString text = panel().tweetText();
    // isShortening() is already false for the second showing, so the wait asks the shortener
    // itself whether the first request has ended. The short spin after it gives a queued result
    // the chance to reach the editor before the text is compared.
    ASSERT_TRUE(VLTest::waitUntil([] { return !panel().urlShortener()->hasRunningTasks(); }));
    VLTest::spinEventLoop(std::chrono::milliseconds(20));
    EXPECT_EQ(panel().tweetText(), text);
    EXPECT_TRUE(text.contains(ItemLink));
}

TEST_F(VLTwitterPostPanelTests, AFailedShorteningSaysSoAndKeepsTheLink)
{
    peer.setMode({{"bitly", "status500"}});
    // The alert comes up while the event loop runs in the wait, so the script has to be in place
    // before the sheet is shown.
    VLScriptedAlerts alerts(0);
    show();
    ASSERT_TRUE(waitForShortening());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("Unable to shorten the URL \"%1\"").arg(ItemLink));
    EXPECT_FALSE(alerts.alerts[0].informativeText.isEmpty());
    EXPECT_TRUE(panel().tweetText().contains(ItemLink));
}

TEST_F(VLTwitterPostPanelTests, ReturnBreaksTheLineEnterPostsAndOnlyWhatFits)
{
    settings->setUseURLShortener(false);
    int response = -1;
    show(&response);
    EXPECT_FALSE(panel().isShortening());
    QTextEdit *editor = panel().tweetTextView();
    panel().setTweetText(QStringLiteral("a"));
    editor->moveCursor(QTextCursor::End);
    // Key_Return is the main key and Key_Enter the one on the keypad; the sheet treats them
    // differently. The cursor was moved to the end because the break goes in where it stands.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(panel().tweetText(), QStringLiteral("a\n"));
    EXPECT_TRUE(panel().isVisible());

    VLScriptedAlerts alerts(0);
    // The text has no link, so its length is its number of characters. One above the maximum is
    // refused with the sheet left open; exactly the maximum, further down, is posted.
    panel().setTweetText(QString(VLTwitterPostPanel::MaximumTweetLength + 1, QLatin1Char('x')));
    QTest::keyClick(editor, Qt::Key_Enter);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("Cannot post the tweet because it is too long!"));
    EXPECT_TRUE(panel().isVisible());

    const QString fits(VLTwitterPostPanel::MaximumTweetLength, QLatin1Char('y'));
    panel().setTweetText(fits);
    QTest::keyClick(editor, Qt::Key_Enter);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(response, 1);
    // The sheet closes and answers 1 before the peer has the status, hence the wait.
    ASSERT_TRUE(VLTest::waitUntil([&] { return peer.postedStatuses().size() == 1; }));
    EXPECT_EQ(peer.postedStatuses(), QStringList{fits});
}

TEST_F(VLTwitterPostPanelTests, MisspeltWordsAreUnderlinedOutsideDetectedLinksOnly)
{
    // A default-made QLocale copies the current default, which is put back at the end.
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    defaults.setObject(true, QStringLiteral("VLAutoCheckSpelling"));
    settings->setUseURLShortener(false);
    m_item->setTitle(QStringLiteral("Ths week"));
    m_item->setLink(QUrl(QStringLiteral("https://example.org/wrnog")));
    show();
    const QTextDocument &text = *panel().tweetTextView()->document();
    const QString tweet = panel().tweetText();
    ASSERT_TRUE(tweet.contains(QStringLiteral("https://example.org/wrnog"))) << tweet.toStdString();
    EXPECT_TRUE(VLTest::underlinedAt(text, int(tweet.indexOf(QStringLiteral("Ths")))));
    EXPECT_FALSE(VLTest::underlinedAt(text, int(tweet.indexOf(QStringLiteral("wrnog")))));
    // The same word typed outside the link is marked; the one in the link still is not.
    QTextEdit *editor = panel().tweetTextView();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral(" wrnog "));
    // The typed text begins with a space at tweet.size(), so the w of the new word is one further.
    // The space typed after the word ends it.
    EXPECT_TRUE(VLTest::underlinedAt(text, int(tweet.size() + 1)));
    // Text was added at the end alone, so the places found in the earlier tweet still hold.
    EXPECT_FALSE(VLTest::underlinedAt(text, int(tweet.indexOf(QStringLiteral("wrnog")))));

    // With the setting off the next showing marks nothing.
    panel().cancelOperation();
    defaults.setObject(false, QStringLiteral("VLAutoCheckSpelling"));
    show();
    // The item is unchanged, so "Ths" stands where it stood in the first showing.
    EXPECT_FALSE(VLTest::underlinedAt(*panel().tweetTextView()->document(), int(tweet.indexOf(QStringLiteral("Ths")))));
    QLocale::setDefault(previousLocale);
}
