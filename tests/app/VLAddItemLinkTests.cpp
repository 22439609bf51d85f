/*
 * Tests the path of an x-velmor link from its text to a new feed item. The first two tests cover
 * parsing alone: which query values are taken and which lengths are refused. The rest use a
 * fixture with a library of two feeds and pass parsed links to the opener, with scripted answers
 * in place of real alerts. They check the confirmation, the choice of feed, the cases that add
 * nothing and the setting that opens an editor instead.
 */
#include "../model/VLLibraryTestFixture.h"

#include "VLItemEditorCleanup.h"
#include "VLScriptedAlerts.h"
#include "app/VLAddItemLink.h"
#include "app/VLAddItemLinkOpener.h"
#include "editors/VLItemEditManager.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include <gtest/gtest.h>

TEST(VLAddItemLink, QueryItemsByExactNameTheLastWinning)
{
    // Each row gives a link and the four values expected from it. "Title" differs in case from
    // "title" and is ignored, so "Two" wins, and an empty last value still replaces an earlier
    // one. A plus sign stays a plus, %26 becomes an ampersand without splitting the query, and the
    // fragment is left out. A javascript or ftp address is dropped, but the link still parses with
    // its other values.
    const struct {
        const char *link;
        const char *feed, *title, *url, *text;
    } cases[] = {
        {"x-velmor://add?title=Hello&url=https://example.com/a", "", "Hello", "https://example.com/a", ""},
        {"x-velmor:?title=One&title=Two&Title=Three", "", "Two", "", ""},
        {"x-velmor:?text=first&text=", "", "", "", ""},
        {"x-velmor:?title=a+b%20c%26d&text=%3Cp%3Ex%3C/p%3E#frag", "", "a+b c&d", "", "<p>x</p>"},
        {"x-velmor:?url=javascript:alert(1)&title=T", "", "T", "", ""},
        {"x-velmor:?url=ftp://example.com/f&feed=ABC", "ABC", "", "", ""},
        {"x-velmor:?url=http://example.com/?q=1", "", "", "http://example.com/?q=1", ""},
        {"x-velmor:", "", "", "", ""},
    };
    for (const auto &c : cases) {
        VLAddItemLink link;
        ASSERT_TRUE(VLAddItemLink::parse(QString::fromUtf8(c.link), &link)) << c.link;
        EXPECT_EQ(link.feedIdentifier, QString::fromUtf8(c.feed)) << c.link;
        EXPECT_EQ(link.title, QString::fromUtf8(c.title)) << c.link;
        EXPECT_EQ(link.link.toString(), QString::fromUtf8(c.url)) << c.link;
        EXPECT_EQ(link.text, QString::fromUtf8(c.text)) << c.link;
    }
    // The scheme comes back in the case it was written in, so a caller comparing it has to ignore
    // case.
    EXPECT_EQ(VLAddItemLink::schemeOfLink(QStringLiteral("X-VELMOR:?title=A")), QStringLiteral("X-VELMOR"));
}

TEST(VLAddItemLink, TooLongATitleOrTextIsRefusedAndLogged)
{
    VLLogCapture log;
    VLAddItemLink link;
    // A title of exactly 1000 characters is still accepted and logs nothing, as the exact list of
    // two log lines below confirms.
    EXPECT_TRUE(VLAddItemLink::parse(QStringLiteral("x-velmor:?title=") + QString(1000, u't'), &link));
    EXPECT_FALSE(VLAddItemLink::parse(QStringLiteral("x-velmor:?title=") + QString(1001, u't'), &link));
    EXPECT_FALSE(VLAddItemLink::parse(QStringLiteral("x-velmor:?text=") + QString(100001, u't'), &link));
    EXPECT_EQ(log.lines(), QStringList({QStringLiteral("Ignoring a link whose title has 1001 characters."),
                                        QStringLiteral("Ignoring a link whose text has 100001 characters.")}));
}

// Gives each test a fresh library with two feeds of one old item each, so a count of 2 means that
// an item was added and 1 that nothing was.
class VLAddItemLinkOpenerTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        VLFeedItem::registerArchivedClasses();
        library = installNewLibrary(true);
        auto folder = makeFolder(*library, QStringLiteral("Links"));
        selected = placedFeed(*folder, QStringLiteral("selected.xml"), feedXML("Selected"));
        other = placedFeed(*folder, QStringLiteral("other.xml"), feedXML("Other"), false);
    }
    void TearDown() override
    {
        // The setting is removed here so that the test that turns it on can't affect the ones that
        // follow, even when it fails midway. Editors are closed before the base fixture takes the
        // library down.
        VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLOpenAddedLinksInEditor"));
        VLTest::closeAllItemEditors();
        VLLibraryTestFixture::TearDown();
    }
    static QByteArray feedXML(const char *title)
    {
        // The title goes into the XML unescaped, so it must hold no markup characters.
        return QByteArray(R"(<?xml version="1.0"?><rss version="2.0"><channel><title>)") + title +
               R"(</title><link>https://example.com/</link><description>D</description>
<item><title>Old</title><guid>old</guid></item></channel></rss>)";
    }
    static void open(const QString &rawLink, const std::shared_ptr<VLFeed> &selectedFeed)
    {
        VLAddItemLink link;
        // A failed ASSERT leaves only this helper, not the test that called it; the opener is then
        // not reached, and the test's own checks still run.
        ASSERT_TRUE(VLAddItemLink::parse(rawLink, &link));
        VLAddItemLinkOpener::openLink(link, selectedFeed);
    }

    std::shared_ptr<VLLibrary> library;
    std::shared_ptr<VLFeed> selected;
    std::shared_ptr<VLFeed> other;
};

TEST_F(VLAddItemLinkOpenerTest, AConfirmedLinkAddsADatedItemAtTheTopOfTheSelectedFeed)
{
    // The scripted answer 0 stands for the first button, "Add Item"; 1 would be "Cancel".
    VLScriptedAlerts alerts(0);
    // The second of slack keeps the comparison below true even if the item's date holds whole
    // seconds only.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    open(QStringLiteral("x-velmor:?title=Hello&url=https://example.com/a"), selected);
    ASSERT_EQ(selected->countOfItems(), 2);
    const auto item = selected->objectInItemsAtIndex(0);
    EXPECT_EQ(item->title(), QStringLiteral("Hello"));
    EXPECT_EQ(item->link(), QUrl(QStringLiteral("https://example.com/a")));
    EXPECT_TRUE(item->descriptionText().isEmpty());
    EXPECT_GE(item->pubDate(), before);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("Add an item to \"Selected\"?"));
    EXPECT_EQ(alerts.alerts.first().informativeText,
              QStringLiteral("A link asks to add this item:\nTitle: Hello\nLink: https://example.com/a"));
    EXPECT_EQ(alerts.alerts.first().buttonTitles, QStringList({QStringLiteral("Add Item"), QStringLiteral("Cancel")}));

    // A named feed is loaded first and takes the item in place of the selected one.
    alerts.alerts.clear();
    // Both feeds are in play here: the identifier in the link outranks the selection, so the
    // selected feed keeps its count of 2 from the first link.
    open(QStringLiteral("x-velmor:?title=There&text=<b>x</b>&feed=") + other->libraryObjectIdentifier(), selected);
    EXPECT_TRUE(other->isLoaded());
    ASSERT_EQ(other->countOfItems(), 2);
    EXPECT_EQ(other->objectInItemsAtIndex(0)->descriptionText(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(selected->countOfItems(), 2);
}

TEST_F(VLAddItemLinkOpenerTest, NoTargetFeedOrACancelAddsNothing)
{
    const QString noFeed = QStringLiteral("No feed selected!");
    // The second and third rows have a feed selected, yet an identifier that names no feed gives
    // the "no feed" alert rather than falling back to the selection. Only the last row reaches the
    // confirmation, where answer 1 cancels.
    const struct {
        QString link;
        bool withSelection;
        int answer;
        QString message;
    } cases[] = {
        {QStringLiteral("x-velmor:?title=A"), false, 0, noFeed},
        {QStringLiteral("x-velmor:?title=A&feed=00000000-0000-0000-0000-000000000000"), true, 0, noFeed},
        {QStringLiteral("x-velmor:?title=A&feed=../../etc"), true, 0, noFeed},
        {QStringLiteral("x-velmor:?title=A"), true, 1, QStringLiteral("Add an item to \"Selected\"?")},
    };
    for (const auto &c : cases) {
        VLScriptedAlerts alerts(c.answer);
        open(c.link, c.withSelection ? selected : nullptr);
        // The rows share one feed, so the count must still be 1 after each of them; an item added
        // by one row would fail the later ones as well.
        EXPECT_EQ(selected->countOfItems(), 1) << c.link.toStdString();
        ASSERT_EQ(alerts.alerts.size(), 1) << c.link.toStdString();
        EXPECT_EQ(alerts.alerts.first().messageText, c.message);
        if (c.message == noFeed) {
            EXPECT_EQ(alerts.alerts.first().informativeText,
                      QStringLiteral("Cannot create a new item, because no feed is selected."));
        }
    }
}

TEST_F(VLAddItemLinkOpenerTest, WithTheEditorSettingTheItemWaitsInAnEditor)
{
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("VLOpenAddedLinksInEditor"));
    VLScriptedAlerts alerts(0);
    open(QStringLiteral("x-velmor:?title=Later"), selected);
    // The feed is unchanged and no confirmation is asked for: the new item exists only in the one
    // open editor.
    EXPECT_EQ(selected->countOfItems(), 1);
    EXPECT_TRUE(alerts.alerts.isEmpty());
    ASSERT_EQ(VLItemEditManager::sharedManager().editors().size(), 1);
}
