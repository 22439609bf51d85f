// The item previews in a real web engine: one engine for every case of this program.

#include "../VLPreviewTestFeeds.h"

#include "VLHTTPHelperServer.h"
#include "VLTestSupport.h"

#include "controls/VLLinkTextField.h"
#include "editing/VLPreviewLinkPolicy.h"
#include "editing/ui/VLEnclosurePreviewArtworkView.h"
#include "editing/ui/VLFilePreviewPanel.h"
#include "editing/ui/VLItemPreviewController.h"
#include "editing/ui/VLPreviewContainerView.h"
#include "editing/ui/VLPreviewErrorView.h"
#include "editing/ui/VLPreviewView.h"
#include "editing/ui/VLPreviewWebView.h"
#include "editing/ui/VLWebContainerView.h"
#include "editing/ui/VLiTunesPodcastPreviewPanel.h"
#include "feedxml/VLMediaFile.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "model/VLApplicationInfo.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLTemplate.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLEnclosureUpload.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <gtest/gtest.h>

using namespace VLPreviewTestFeeds;
using namespace std::chrono_literals;

namespace {

// runJavaScript() answers later through its callback, so this runs the event loop until the answer
// is in and can then be used like a plain call. The script runs in ApplicationWorld, which sees
// the page's document but not the variables of the page's own scripts. Without an answer the
// result stays an invalid QVariant, which reads as an empty string, 0 or false.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    VLTest::waitUntil([&] { return done; });
    return result;
}

// Gives each test a fresh preview controller, while one HTTP server with two documents serves the
// whole suite. Addresses that the preview wants opened outside go to m_opened instead of the
// desktop. A test shows an item, acts on the page with real mouse events and then checks the page,
// m_opened and the server's request list.
class VLPreviewWebTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_peer = new VLHTTPHelperServer;
        QString problem;
        ASSERT_TRUE(s_peer->start(QStringLiteral("u"), QStringLiteral("p"), &problem)) << qPrintable(problem);
        QFile notes(s_peer->documentFolder() + QStringLiteral("/notes.html"));
        notes.open(QIODevice::WriteOnly);
        notes.write("<html><head><title>Release Notes</title></head><body><h1>1.1</h1></body></html>");
        notes.close();
        // This file is something the server can deliver but the preview can't display. It is
        // flushed and closed by its destructor at the end of this function, before the first test
        // runs.
        QFile zip(s_peer->documentFolder() + QStringLiteral("/update.zip"));
        zip.open(QIODevice::WriteOnly);
        zip.write(QByteArray("PK\x03\x04", 4) + QByteArray(64, '\0'));
        // With both durations at zero, a test need not wait for an animation before it looks at
        // the content.
        VLPreviewContainerView::setAnimationDuration(0);
        VLEnclosurePreviewArtworkView::setFadeDuration(0);
    }
    static void TearDownTestSuite()
    {
        delete s_peer;
        s_peer = nullptr;
    }

    void SetUp() override
    {
        // The opener has to be in place before any item is shown. It keeps a pointer to this
        // fixture, so it must not outlive the test.
        VLPreviewLinkPolicy::setOpener([this](const QUrl &url) {
            m_opened.append(url);
            return true;
        });
        // The server is shared, so its list still holds the requests of earlier tests. This count
        // marks where the current test begins.
        m_requestsBefore = s_peer->requests().size();
        m_controller = std::make_unique<VLItemPreviewController>();
        // Mouse events need a visible widget with a real layout. Some tests also depend on this
        // size for the points they hover and the distances they scroll.
        m_controller->view()->resize(700, 500);
        m_controller->view()->show();
    }
    void TearDown() override
    {
        // The controller goes first, so that no page is left that could still call the opener when
        // it is cleared.
        m_controller.reset();
        VLPreviewLinkPolicy::setOpener({});
    }

    VLPreviewView *pane() const { return m_controller->previewView(); }
    VLWebContainerView *container() const { return pane()->webContainerView(); }
    VLPreviewWebView *webView() const { return container()->webView(); }
    QWebEnginePage *page() const { return webView()->page(); }
    qsizetype newRequests() const { return s_peer->requests().size() - m_requestsBefore; }

    // Shows the item and waits until its page has loaded.
    bool show(const std::shared_ptr<VLFeedItem> &item)
    {
        // The spy must exist before the item is shown, or a quick load could be missed. Waiting
        // for the web view as well as the signal keeps an error view from passing as a loaded
        // page.
        QSignalSpy loaded(container(), &VLWebContainerView::previewDidLoad);
        m_controller->showPreviewForItem(item);
        return VLTest::waitUntil([&] { return loaded.count() > 0 && pane()->contentView() == webView(); });
    }
    // The description is escaped once so that the feed parser hands back the original HTML, while
    // the title goes in as raw XML. m_feed keeps the feed alive while its item is on show, and the
    // next call replaces it.
    std::shared_ptr<VLFeedItem> itemWithDescription(const QString &description,
                                                    const QString &title = QStringLiteral("Item"))
    {
        m_feed = feedFromRSS(
            QStringLiteral("<title>F</title><item><title>%1</title><description>%2</description></item>")
                .arg(title, description.toHtmlEscaped()));
        return m_feed->items().first();
    }
    // An appcast item with the release notes link, or without one and with the description.
    std::shared_ptr<VLFeedItem> appcastItem(const QString &releaseNotes,
                                            const QString &description = QString())
    {
        m_feed = feedFromRSS(
            QStringLiteral("<title>App</title><item><title>1.1</title><description>%1</description></item>")
                .arg(description.toHtmlEscaped()));
        // The release notes link is set on the parsed item directly instead of through feed XML.
        // An empty string gives an empty QUrl, which leaves the description as the source of the
        // preview.
        m_feed->setUseSparkleExtension(true);
        const std::shared_ptr<VLFeedItem> item = m_feed->items().first();
        auto sparkle = std::make_shared<VLSparkleItemAttributes>();
        sparkle->setReleaseNotesLink(QUrl(releaseNotes));
        item->setSparkleAttributes(sparkle);
        return item;
    }
    // The rectangle is relative to the visible part of the page, so the element must be scrolled
    // into view for the point to be usable. The selector is pasted between single quotes and can't
    // contain one. If nothing matches, the script yields no list and the result is the point (0,
    // 0).
    QPoint centreOf(const QString &selector)
    {
        const QVariantList rect =
            evaluate(page(), QStringLiteral(
                                 "(function(){var r=document.querySelector('%1')"
                                 ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                                 .arg(selector))
                .toList();
        return rect.size() == 2 ? QPoint(rect[0].toInt(), rect[1].toInt()) : QPoint();
    }
    void click(const QString &selector)
    {
        const QPoint point = centreOf(selector);
        // The web view passes its input to an inner widget, its focus proxy. Events sent to the
        // outer view would not reach the page.
        QWidget *target = webView()->focusProxy();
        QTest::mouseMove(target, point);
        QTest::mouseClick(target, Qt::LeftButton, {}, point);
    }

    static VLHTTPHelperServer *s_peer;
    std::unique_ptr<VLItemPreviewController> m_controller;
    std::shared_ptr<VLFeed> m_feed;
    // Holds the addresses in the order they were opened. It starts empty, as googletest builds a
    // new fixture object for every test.
    QList<QUrl> m_opened;
    qsizetype m_requestsBefore = 0;
};

VLHTTPHelperServer *VLPreviewWebTest::s_peer = nullptr;

TEST_F(VLPreviewWebTest, UntrustedDescriptionNeitherRunsNorLoadsNorOpens)
{
    const QString peer = s_peer->url(QString()).toString();
    // arg() replaces every %1, so the refresh, form, frame, image, style sheet and background all
    // point at the test server. If one of them were followed, newRequests() would count it.
    const QString hostile = QStringLiteral("<script>document.title='HACKED';</script>"
                                           "<img src=\"x\" onerror=\"document.title='HACKED'\">"
                                           "<a id=\"js\" href=\"javascript:document.title='HACKED'\">js</a>"
                                           "<meta http-equiv=\"refresh\" content=\"0; url=%1refresh\">"
                                           "<form action=\"%1form\" method=\"get\"><input name=\"q\" "
                                           "value=\"1\"><input id=\"send\" type=\"submit\"></form>"
                                           "<iframe src=\"%1frame\"></iframe><img src=\"%1image.png\">"
                                           "<link rel=\"stylesheet\" href=\"%1style.css\"><div "
                                           "style=\"background:url(%1background.png);height:20px\"></div>"
                                           "<div style=\"height:2000px\"></div>")
                                .arg(peer);
    ASSERT_TRUE(show(itemWithDescription(hostile, QStringLiteral("Safe Title"))));
    // Taken before the clicks, so that the checks below can tell whether a click moved or retitled
    // the page.
    const QUrl shown = page()->url();
    const QString title = evaluate(page(), QStringLiteral("document.title")).toString();
    click(QStringLiteral("#js"));

    click(QStringLiteral("#send"));
    // There is no signal for something that must not happen, so the test waits a fixed time. It
    // leaves room for the refresh, due after 0 seconds, and for a late form request.
    VLTest::spinEventLoop(1500ms);
    EXPECT_EQ(page()->url(), shown);
    // The page's address is checked from both sides: as the engine reports it to the program and
    // as the document itself sees it.
    EXPECT_EQ(evaluate(page(), QStringLiteral("location.href")).toString(), shown.toString());
    EXPECT_EQ(evaluate(page(), QStringLiteral("document.title")).toString(), title);
    EXPECT_EQ(evaluate(page(), QStringLiteral("document.querySelector('h1').textContent")).toString(),
              QStringLiteral("Safe Title"));
    EXPECT_EQ(newRequests(), 0);
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(pane()->contentView(), webView());
}

// Forms to a web server, to the page's own scheme, to a new window and to an address the engine cannot
// parse, and one in an inline frame's own document sent to the whole window: each takes another path
// through the engine, and none may leave the preview or open anything. "#send" submits each.
TEST_F(VLPreviewWebTest, NoFormShapeSubmits)
{
    const QString peer = s_peer->url(QStringLiteral("/")).toString();
    const QString send = QStringLiteral("<input id=\"send\" type=\"submit\"></form>");
    const QStringList forms = {
        QStringLiteral("<form action=\"%1get\"><input name=\"q\" value=\"1\">").arg(peer) + send,
        QStringLiteral("<form action=\"%1post\" method=\"post\"><input name=\"q\" value=\"1\">").arg(peer) +
            send,
        QStringLiteral("<form action=\"here\"><input name=\"q\" value=\"1\">") + send,
        QStringLiteral("<form action=\"%1new\" target=\"_blank\">").arg(peer) + send,
        // A port followed by letters: the engine neither asks about nor requests such an action.
        QStringLiteral("<FORM action=\"http://127.0.0.1:80ab/\"><input name=\"q\" value=\"1\">") + send,
        // The frame's button fills it.
        QStringLiteral(
            "<iframe id=\"send\" style=\"border:0\" srcdoc=\"&lt;body style=&quot;margin:0&quot;&gt;"
            "&lt;form action=&quot;http://127.0.0.1:80ab/&quot; target=&quot;_top&quot;&gt;&lt;input "
            "type=&quot;submit&quot; style=&quot;width:300px;height:150px&quot;&gt;\"></iframe>"),
    };
    // All forms go through the same controller, and the request and opener checks after the loop
    // cover them together. The trace names the form when a check inside the loop fails.
    for (const QString &form : forms) {
        SCOPED_TRACE(form.toStdString());
        ASSERT_TRUE(show(itemWithDescription(form, QStringLiteral("Kept"))));
        const QUrl shown = page()->url();
        // For the inline frame this clicks the centre of the frame, since the selector can't see
        // into its document. A frame is 300 by 150 pixels by default, the size given to the
        // button, so the click lands on it.
        click(QStringLiteral("#send"));
        VLTest::spinEventLoop(1500ms);
        EXPECT_EQ(page()->url(), shown);
        EXPECT_EQ(evaluate(page(), QStringLiteral("location.href")).toString(), shown.toString());
        EXPECT_EQ(evaluate(page(), QStringLiteral("document.querySelector('h1').textContent")).toString(),
                  QStringLiteral("Kept"));
    }
    EXPECT_EQ(newRequests(), 0);
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(VLPreviewWebTest, HoveringALinkShowsItsDecodedAddressAndACutOne)
{
    // This makes an address of 20 + 1,048,576 characters, of which the status line may keep 2048
    // at most.
    const QString longAddress =
        QStringLiteral("https://example.com/") + QString(1024 * 1024, QLatin1Char('a'));
    // arg() fills the lowest-numbered marker, here %1, with the long address. The "%20" in the
    // first link also looks like a marker but has a higher number, so it stays as it is.
    ASSERT_TRUE(show(
        itemWithDescription(QStringLiteral("<p><a id=\"near\" href=\"https://example.com/a%20b\">near</a></p>"
                                           "<p><a id=\"far\" href=\"%1\">far</a></p>")
                                .arg(longAddress))));
    // Our scripts run once the page has loaded, one after the other in a single turn of the page.
    ASSERT_TRUE(VLTest::waitUntil(
        [&] { return evaluate(page(), QStringLiteral("window.webkit !== undefined")).toBool(); }));
    QWidget *target = webView()->focusProxy();
    QTest::mouseMove(target, centreOf(QStringLiteral("#near")));
    // The engine reports a hovered link some time after the mouse event, so the message has to be
    // waited for. The %20 must appear as a space.
    ASSERT_TRUE(VLTest::waitUntil([&] { return pane()->statusMessage() == u"https://example.com/a b"; }))
        << qPrintable(pane()->statusMessage());
    EXPECT_EQ(m_controller->statusField()->text(), QStringLiteral("https://example.com/a b"));
    // This point is well away from both short links. Leaving the first one must clear the message,
    // so the text checked next can come only from the second.
    QTest::mouseMove(target, QPoint(650, 450));
    EXPECT_TRUE(VLTest::waitUntil([&] { return pane()->statusMessage().isEmpty(); }));
    QTest::mouseMove(target, centreOf(QStringLiteral("#far")));
    ASSERT_TRUE(
        VLTest::waitUntil([&] { return pane()->statusMessage().startsWith(u"https://example.com/aaa"); }));
    EXPECT_LE(pane()->statusMessage().size(), 2048);
}

TEST_F(VLPreviewWebTest, ClickedLinksGoOnlyToTheOpenerAndAnchorsScroll)
{
    ASSERT_TRUE(show(
        itemWithDescription(QStringLiteral("<p><a id=\"web\" href=\"https://example.com/page\">web</a> <a "
                                           "id=\"file\" href=\"file:///etc/hosts\">file</a> "
                                           "<a id=\"own\" href=\"x-velmor:quit\">own</a> <a id=\"blank\" "
                                           "target=\"_blank\" href=\"https://example.com/new\">new</a> "
                                           "<a id=\"anchor\" href=\"#end\">anchor</a></p><div "
                                           "style=\"height:3000px\"></div><p id=\"end\">end</p>"))));
    const QUrl shown = page()->url();
    click(QStringLiteral("#web"));
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_opened.size() == 1; }));
    // Neither of these two addresses may reach the opener. The permitted link is clicked after
    // them, so its arrival shows that the page has had time to handle the earlier clicks, and the
    // short pause below catches a late one.
    click(QStringLiteral("#file"));
    click(QStringLiteral("#own"));
    click(QStringLiteral("#blank"));
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_opened.size() == 2; }));
    VLTest::spinEventLoop(300ms);
    EXPECT_EQ(m_opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/page")),
                                     QUrl(QStringLiteral("https://example.com/new"))}));
    EXPECT_EQ(page()->url(), shown);

    EXPECT_EQ(evaluate(page(), QStringLiteral("window.scrollY")).toInt(), 0);
    // The target lies below 3000 pixels of filler, so a position past 1000 proves the jump. An
    // anchor within the page must scroll without calling the opener.
    click(QStringLiteral("#anchor"));
    EXPECT_TRUE(
        VLTest::waitUntil([&] { return evaluate(page(), QStringLiteral("window.scrollY")).toInt() > 1000; }));
    EXPECT_EQ(m_opened.size(), 2);
    // With over 3000 pixels of content in a view at most 500 high, the bottom lies past 2500. A
    // position below that shows that the page moved up.
    pane()->scrollPreviewUp();
    EXPECT_TRUE(
        VLTest::waitUntil([&] { return evaluate(page(), QStringLiteral("window.scrollY")).toInt() < 2500; }));
}

TEST_F(VLPreviewWebTest, ReleaseNotesComeWithTheUserAgent)
{
    const QUrl notes = s_peer->url(QStringLiteral("/notes.html"));
    ASSERT_TRUE(show(appcastItem(notes.toString())));
    EXPECT_EQ(page()->title(), QStringLiteral("Release Notes"));
    EXPECT_EQ(container()->originalURL(), notes);
    // Skips the requests of earlier tests. Exactly one may remain, so the notes are fetched once
    // and nothing else is asked of the server.
    const QList<QJsonObject> requests = s_peer->requests().mid(m_requestsBefore);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().value(QStringLiteral("path")).toString(), QStringLiteral("/notes.html"));
    // A missing header would read as an empty string and fail the comparison. The lookup is
    // case-sensitive, so the server must report the name in this spelling.
    EXPECT_EQ(requests.first()
                  .value(QStringLiteral("headers"))
                  .toObject()
                  .value(QStringLiteral("User-Agent"))
                  .toString(),
              VLApplicationInfo::userAgent());
}

TEST_F(VLPreviewWebTest, AppcastErrorsAndDescriptions)
{
    // The error is checked without waiting, so an unsupported scheme must be refused during this
    // call, before any load starts.
    m_controller->showPreviewForItem(appcastItem(QStringLiteral("ftp://example.com/notes")));
    EXPECT_EQ(pane()->contentView(), container()->errorView());
    EXPECT_EQ(container()->errorView()->errorText(), QStringLiteral("Invalid protocol: ftp"));

    // With no release notes link, a description that is just an address is loaded as a page. That
    // the file can't be displayed comes out during the load, hence the wait.
    m_controller->showPreviewForItem(
        appcastItem(QString(), s_peer->url(QStringLiteral("/update.zip")).toString()));
    ASSERT_TRUE(VLTest::waitUntil([&] { return pane()->contentView() == container()->errorView(); }));
    EXPECT_EQ(container()->errorText(), QStringLiteral("The content cannot be displayed."));

    ASSERT_TRUE(show(appcastItem(QString(), s_peer->url(QStringLiteral("/notes.html")).toString())));
    EXPECT_EQ(page()->title(), QStringLiteral("Release Notes"));

    // A description that is ordinary markup is shown itself, so there is no original address. The
    // result "0:Fixed" joins the number of link elements, none here, with the paragraph's text.
    ASSERT_TRUE(show(appcastItem(QString(), QStringLiteral("<p id=\"plain\">Fixed</p>"))));
    EXPECT_TRUE(container()->originalURL().isEmpty());
    EXPECT_EQ(evaluate(page(), QStringLiteral("document.querySelectorAll('link').length + ':' + "
                                              "document.getElementById('plain').textContent"))
                  .toString(),
              QStringLiteral("0:Fixed"));
}

TEST_F(VLPreviewWebTest, PreviewSizeAndAppearanceReload)
{
    ASSERT_TRUE(show(itemWithDescription(QStringLiteral("words"))));
    // Created after the first load, so it counts reloads alone: the first for the new size, the
    // second for its removal and the third for the palette. Waiting for each before the next
    // change keeps them apart.
    QSignalSpy loads(container(), &VLWebContainerView::previewDidLoad);
    VLUserDefaults::standardUserDefaults().setObject(3, QStringLiteral("VLPreviewSize"));
    ASSERT_TRUE(VLTest::waitUntil([&] { return loads.count() >= 1; }));
    EXPECT_EQ(evaluate(page(), QStringLiteral("getComputedStyle(document.body).fontSize")).toString(),
              QStringLiteral("18px"));
    // The defaults are shared by the whole program, so removing the value also keeps it from
    // reaching later tests.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLPreviewSize"));
    ASSERT_TRUE(VLTest::waitUntil([&] { return loads.count() >= 2; }));

    QPalette dark = webView()->palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    // Changing the palette must reload the page by itself. The page takes its background from the
    // Window colour, so 30, 30, 30 comes back as rgb(30, 30, 30).
    webView()->setPalette(dark);
    ASSERT_TRUE(VLTest::waitUntil([&] { return loads.count() >= 3; }));
    EXPECT_EQ(evaluate(page(), QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(),
              QStringLiteral("rgb(30, 30, 30)"));
}

TEST_F(VLPreviewWebTest, PanesAndTheStrip)
{
    EXPECT_EQ(pane()->message(), QStringLiteral("No Item Selected"));
    QWidget *placeholder = pane()->contentView();
    // Setting the widget that is already shown must neither hide nor replace it.
    pane()->setContentView(placeholder);
    EXPECT_EQ(pane()->contentView(), placeholder);
    EXPECT_TRUE(placeholder->isVisible());

    ASSERT_TRUE(show(itemWithDescription(QStringLiteral("no enclosure"))));
    EXPECT_FALSE(m_controller->previewContainerView()->enclosureView()->isVisible());

    m_feed = feedFromRSS(QStringLiteral(
        "<title>F</title><item><title>E</title>"
        "<enclosure url=\"https://example.com/a%20b.mov\" length=\"1\" type=\"video/quicktime\"/></item>"));
    ASSERT_TRUE(show(m_feed->items().first()));
    EXPECT_TRUE(m_controller->previewContainerView()->enclosureView()->isVisible());
    VLLinkTextField *link = m_controller->enclosureNameField();
    EXPECT_EQ(link->palette().color(QPalette::WindowText), link->palette().color(QPalette::Link));
    // Two pixels from the left edge is over the link's text, while the last pixel of the field is
    // past its end. The message must follow the text, not the full width of the field. Unlike in
    // the web page, it is checked at once because the widget handles the event directly.
    QTest::mouseMove(link, QPoint(2, link->height() / 2));
    EXPECT_EQ(pane()->statusMessage(), m_feed->items().first()->enclosure()->URLStringToDisplay());
    QTest::mouseMove(link, QPoint(link->width() - 1, link->height() / 2));
    EXPECT_TRUE(pane()->statusMessage().isEmpty());
    EXPECT_EQ(m_controller->enclosureArtworkView()->chosenImage(), VLEnclosureImageChoice::Image::TypeIcon);
    EXPECT_TRUE(m_controller->enclosureArtworkView()->fileIconName().startsWith(QStringLiteral("video-")));

    // Another feed's template changing leaves the preview alone; the default one reloads a feed without one.
    QSignalSpy loads(container(), &VLWebContainerView::previewDidLoad);
    const std::shared_ptr<VLTemplate> other = VLTemplate::globalCustomTemplate();
    ASSERT_TRUE(other);
    // The notification carries the template's address as its object, which is how a listener can
    // tell which template changed.
    VLNotificationCenter::defaultCenter().postNotification(VLItemTemplateDidChangeNotification, other.get());
    VLTest::spinEventLoop(300ms);
    EXPECT_EQ(loads.count(), 0);
    VLNotificationCenter::defaultCenter().postNotification(VLItemTemplateDidChangeNotification,
                                                           VLTemplate::defaultTemplate().get());
    EXPECT_TRUE(VLTest::waitUntil([&] { return loads.count() == 1; }));
}

TEST_F(VLPreviewWebTest, StorePageLinksOpenOutsideAndThePageStays)
{
    auto feed =
        feedFromRSS(QStringLiteral("<title>Show</title><link>https://example.com/show</link>"
                                   "<item><title>E</title><enclosure url=\"https://example.com/e.mp3\" "
                                   "length=\"1\" type=\"audio/mpeg\"/></item>"),
                    PodcastNamespaces);
    QWidget window;
    window.show();
    VLiTunesPodcastPreviewPanel &panel = VLiTunesPodcastPreviewPanel::sharedPanel();
    panel.showPreviewForFeed(feed, &window);
    QWebEnginePage *store = panel.webView()->page();
    // The address or title can be known before the content is there, so a second wait polls for
    // the heading. Its script returns an empty string until the heading exists, as reading
    // textContent from null would throw.
    ASSERT_TRUE(
        VLTest::waitUntil([&] { return !store->title().isEmpty() || store->url() == panel.pageURL(); }));
    ASSERT_TRUE(VLTest::waitUntil([&] {
        return evaluate(store, QStringLiteral("document.querySelector('h1.title') ? "
                                              "document.querySelector('h1.title').textContent : ''"))
                   .toString() == u"Show";
    }));
    const QUrl shown = store->url();
    // centreOf() asks the item preview's page, so the panel's page needs its own query. The size
    // check below guards the indexing if no link was found.
    const QVariantList rect =
        evaluate(store, QStringLiteral(
                            "(function(){var r=document.querySelector('.facts a').getBoundingClientRect();"
                            "return [r.left+r.width/2,r.top+r.height/2];})()"))
            .toList();
    ASSERT_EQ(rect.size(), 2);
    const QPoint point(rect[0].toInt(), rect[1].toInt());
    QTest::mouseClick(panel.webView()->focusProxy(), Qt::LeftButton, {}, point);
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_opened.size() == 1; }));
    EXPECT_EQ(m_opened.first(), QUrl(QStringLiteral("https://example.com/show")));
    EXPECT_EQ(store->url(), shown);
    // The panel is a shared instance that outlives this test, so it is closed before the local
    // window that it was shown for goes away.
    panel.close();
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
