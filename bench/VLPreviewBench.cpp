// The item previews: a selection shown in the pane's reused web view until its page has loaded, against a
// bare QWebEngineView::setHtml of the same page bytes in the same process, interleaved; and the store page of a podcast of
// 1,000 episodes against filling the same template texts with plain QString::replace.
#include "editing/VLPreviewPagePublishing.h"
#include "editing/VLPreviewScheme.h"
#include "editing/VLPreviewStyle.h"
#include "editing/VLiTunesPodcastPreview.h"
#include "editing/ui/VLPreviewSchemeHandler.h"
#include "editing/ui/VLPreviewView.h"
#include "editing/ui/VLPreviewWebProfile.h"
#include "editing/ui/VLPreviewWebView.h"
#include "editing/ui/VLWebContainerView.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLLibraryObject.h"
#include "model/VLStringHTMLMarkup.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// Builds the feed by parsing RSS text, so that its items carry a title, HTML notes, a date, a
// subtitle and an enclosure. Items are numbered from 0, and every %1 in an item takes that number:
// item 3 is "Episode 3" with the enclosure 3.mp3. The podcast flag adds only the channel's author
// and summary.
std::shared_ptr<VLFeed> previewFeed(int items, bool podcast)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\"?><rss version=\"2.0\" "
        "xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel><title>Show</title>"
        "<link>https://example.com/</link>");
    if (podcast)
        xml += QStringLiteral("<itunes:author>Host</itunes:author><itunes:summary>A show.</itunes:summary>");
    for (int n = 0; n < items; ++n)
        xml += QStringLiteral(
                   "<item><title>Episode %1</title><description>&lt;p&gt;Notes of episode %1 with "
                   "&lt;a href=\"https://example.com/%1\"&gt;a link&lt;/a&gt;.&lt;/p&gt;</description>"
                   "<pubDate>Sat, 19 Dec 2026 10:30:00 GMT</pubDate><itunes:subtitle>Sub %1</itunes:subtitle>"
                   "<enclosure url=\"https://example.com/%1.mp3\" length=\"1\" type=\"audio/mpeg\"/></item>")
                   .arg(n);
    xml += QStringLiteral("</channel></rss>");
    std::shared_ptr<VLFeed> feed = VLFeed::initWithData(xml.toUtf8(), nullptr);
    // Callers get a feed that has an attributes object even where parsing made none.
    if (!feed->feedAttributes())
        feed->setFeedAttributes(VLLibraryObject::create<VLFeedAttributes>());
    return feed;
}

// Runs the event loop until the predicate holds (at most ten seconds).
bool runUntil(const std::function<bool()> &predicate)
{
    QElapsedTimer timer;
    timer.start();
    // The predicate is tested before the first turn, so a condition that already holds costs no
    // event processing. It is tested once more after the loop, so a load that finishes in the last
    // turn still counts, and a timeout answers false instead of hanging the run.
    while (!predicate() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return predicate();
}

// Takes the samples by value, so that sorting leaves the caller's list in the order measured. With
// an even count it averages the middle two: 4, 1, 3, 2 sorts to 1, 2, 3, 4, middle is 2, and the
// result is (2 + 3) / 2 = 2.5.
double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One selection on the pane and one bare setHtml of the very bytes the pane publishes, taken in turns
// within each iteration, the order swapped every other iteration. The bare view's profile knows only the
// previews' scheme, so that its page loads the same style sheet and shows what the pane shows. Reports
// both medians and their ratio.
void BM_PreviewSelectionAgainstBareSetHtml(benchmark::State &state)
{
    const std::shared_ptr<VLFeed> feed = previewFeed(2, false);
    const std::shared_ptr<VLPreviewStyle> style = VLPreviewStyle::defaultStyle();
    VLPreviewView pane;
    pane.resize(700, 500);
    pane.show();
    // Declared before the view, and so destroyed after it: the page belongs to the view, and a
    // profile has to outlive its pages.
    QWebEngineProfile bareProfile;
    bareProfile.installUrlSchemeHandler(VLPreviewScheme::Name.toLatin1(), &VLPreviewWebProfile::schemeHandler());
    QWebEngineView bare;
    bare.setPage(new QWebEnginePage(&bareProfile, &bare));
    bare.resize(700, 500);
    bare.show();
    // Read from the pane once it is shown, so that the pages below are made for the same light or
    // dark appearance.
    const bool dark = pane.webContainerView()->findChild<VLPreviewWebView *>()->isDarkAppearance();
    // Both pages are made before any timing. The bare side is thus timed from finished HTML,
    // whereas the pane is handed the item itself.
    const QString pages[] = {
        VLPreviewPagePublishing::publishableHTML(style->htmlForItem(*feed->items().at(0), dark)),
        VLPreviewPagePublishing::publishableHTML(style->htmlForItem(*feed->items().at(1), dark))};

    // Counting loads, instead of setting a flag, lets each wait ask for a load newer than its own
    // start.
    int paneLoads = 0;
    QObject::connect(pane.webContainerView(), &VLWebContainerView::previewDidLoad, [&] { ++paneLoads; });
    int bareLoads = 0;
    QObject::connect(bare.page(), &QWebEnginePage::loadFinished, [&](bool) { ++bareLoads; });
    const auto selectOnPane = [&](int index) {
        // Taken before the item is set, so that a load reported from within setItem would count
        // too.
        const int before = paneLoads;
        pane.setItem(feed->items().at(index));
        return runUntil([&] { return paneLoads > before; });
    };
    const auto loadBare = [&](int index) {
        const int before = bareLoads;
        bare.setHtml(pages[index]);
        return runUntil([&] { return bareLoads > before; });
    };
    // Both views warm, showing the item the first iteration leaves.
    if (!selectOnPane(1) || !loadBare(1))
        state.SkipWithError("the preview did not load");

    std::vector<double> ours;
    std::vector<double> baseline;
    int shown = 0;
    for (auto _ : state) {
        // The items alternate, so that each step changes what both views show; the warm-up left
        // item 1, and the first iteration takes item 0.
        const int index = shown % 2;
        QElapsedTimer timer;
        for (int side = 0; side < 2; ++side) {
            // The order flips after two iterations, not after each, so that each item is measured
            // in both orders. For shown 0 and 1 the pane goes first with items 0 and 1; for 2 and
            // 3 the bare view goes first with items 0 and 1. Flipping every time would tie item 0
            // to one order for good.
            const bool paneSide = (side == 0) == (shown % 4 < 2);
            timer.start();
            if (!(paneSide ? selectOnPane(index) : loadBare(index)))
                state.SkipWithError("a page did not load");
            (paneSide ? ours : baseline).push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        ++shown;
    }
    // Medians keep a few slow loads from swaying the result. A ratio above 1 means that the pane
    // took longer than the bare view.
    state.counters["ours_ms"] = medianOf(ours);
    state.counters["bare_ms"] = medianOf(baseline);
    state.counters["ratio"] = medianOf(ours) / medianOf(baseline);
}

// Each iteration makes a new preview object, so its construction is timed together with the page;
// parsing the feed is not.
void BM_StorePage(benchmark::State &state)
{
    const std::shared_ptr<VLFeed> feed = previewFeed(int(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(VLiTunesPodcastPreview(feed, QStringLiteral("art.png")).pageHTML());
}

// Reads a template from the program's Qt resources: "body.html" comes from
// :/iTunesPodcastPreview/body.html.
QString storeTemplate(const char *name)
{
    QFile file(QStringLiteral(":/iTunesPodcastPreview/") + QLatin1String(name));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// The same texts filled with QString::replace of each placeholder, the values made as the page makes them
// (escaped, plain text, dates in the locale's form), so that only the filling differs.
void BM_StorePagePlainReplace(benchmark::State &state)
{
    const std::shared_ptr<VLFeed> feed = previewFeed(int(state.range(0)), true);
    // The templates are read once, outside the loop, so that reading them is not timed.
    const QString page = storeTemplate("preview.html");
    const QString body = storeTemplate("body.html");
    const QString row = storeTemplate("trackrow.html");
    const QString popup = storeTemplate("popup.html");
    for (auto _ : state) {
        QString tracks;
        QString popups;
        int n = 0;
        for (const std::shared_ptr<VLFeedItem> &item : feed->items()) {
            // The zero-based number goes into both the row and its popup, giving the two the same
            // key, while the visible track number is n + 1: the first episode has item number 0
            // and track number 1.
            const QString number = QString::number(n);
            const QString date =
                QLocale().toString(item->pubDate().toLocalTime().date(), QLocale::LongFormat).toHtmlEscaped();
            // Markup has to go before escaping. The other way round, its angle brackets would
            // already be entities and the tags would stay as text.
            const QString subtitle =
                VLString::stringByRemovingHTMLMarkup(item->iTunesAttributes()->subtitle()).toHtmlEscaped();
            // QString::replace changes the string in place, so each item fills a copy and leaves
            // the template whole for the next.
            tracks += QString(row)
                          .replace(QLatin1String("<%TRACK_NUMBER%>"), QString::number(n + 1))
                          .replace(QLatin1String("<%ITEM_TITLE%>"), item->title().toHtmlEscaped())
                          .replace(QLatin1String("<%ITEM_CONTENT_TYPE%>"), QLatin1String("clean"))
                          .replace(QLatin1String("<%ITEM_DURATION%>"), QString())
                          .replace(QLatin1String("<%ITEM_SHORT_DATE%>"), date)
                          .replace(QLatin1String("<%ITEM_NUMBER%>"), number)
                          .replace(QLatin1String("<%ITEM_SUBTITLE%>"), subtitle);
            tracks += QLatin1Char('\n');
            popups += QString(popup)
                          .replace(QLatin1String("<%ITEM_NUMBER%>"), number)
                          .replace(QLatin1String("<%ITEM_TITLE%>"), item->title().toHtmlEscaped())
                          .replace(QLatin1String("<%ITEM_LONG_DATE%>"), date)
                          .replace(QLatin1String("<%ITEM_SUMMARY%>"), subtitle);
            popups += QLatin1Char('\n');
            ++n;
        }
        // The fixed values match what previewFeed puts into a podcast: Show, Host and "A show."
        // The tracks and popups go in near the end, so that the replacements before them search
        // only the short template and not a thousand filled rows. After the loop n equals the
        // number of episodes.
        QString filledBody = body;
        filledBody.replace(QLatin1String("<%CATEGORY%>"), QLatin1String("No Category"))
            .replace(QLatin1String("<%ARTIST%>"), QLatin1String("Host"))
            .replace(QLatin1String("<%ARTWORK%>"), QLatin1String("art.png"))
            .replace(QLatin1String("<%FEEDURL%>"), QLatin1String("#"))
            .replace(QLatin1String("<%KIND%>"), QLatin1String("Audio"))
            .replace(QLatin1String("<%LANGUAGE%>"), QLatin1String("English"))
            .replace(QLatin1String("<%COPYRIGHT%>"), QLatin1String("<p></p>"))
            .replace(QLatin1String("<%ADVISORY%>"), QLatin1String("clean_advisory"))
            .replace(QLatin1String("<%WEBSITE%>"), QLatin1String("https://example.com/"))
            .replace(QLatin1String("<%TITLE%>"), QLatin1String("Show"))
            .replace(QLatin1String("<%DESCRIPTION%>"), QLatin1String("A show."))
            .replace(QLatin1String("<%TRACKS%>"), tracks)
            .replace(QLatin1String("<%POPUPS%>"), popups)
            .replace(QLatin1String("<%NUMBER_EPISODES%>"), QString::number(n));
        // The style sheet is filled in while the page is still short, and the large body last.
        benchmark::DoNotOptimize(QString(page)
                                     .replace(QLatin1String("<%STYLESHEET%>"), QLatin1String("standard.css"))
                                     .replace(QLatin1String("<%BODY%>"), filledBody));
    }
}

} // namespace

// Runs for longer than the library's default time, so that the medians rest on more loads.
BENCHMARK(BM_PreviewSelectionAgainstBareSetHtml)->Unit(benchmark::kMillisecond)->MinTime(4);
// Two iterations show each item once, the pane first both times, and each median is then the mean
// of two samples.
BENCHMARK(BM_PreviewSelectionAgainstBareSetHtml)->Name("BM_PreviewSelectionTiny")->Iterations(2);
BENCHMARK(BM_StorePage)->Arg(1000)->Unit(benchmark::kMillisecond);
// Takes the same episode count as BM_StorePage, so that the two rows can be compared directly.
BENCHMARK(BM_StorePagePlainReplace)->Arg(1000)->Unit(benchmark::kMillisecond);
// Ten episodes, once: a quick check that the page can still be made.
BENCHMARK(BM_StorePage)->Name("BM_StorePageTiny")->Arg(10)->Iterations(1);
