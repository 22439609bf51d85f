// The item previews: a selection shown in the pane's reused web view until its page has loaded, against a
// bare QWebEngineView::setHtml of the same page in the same process; and the store page of a podcast of
// 1,000 episodes against filling the same template texts with plain QString::replace.
#include "editing/VLPreviewStyle.h"
#include "editing/VLiTunesPodcastPreview.h"
#include "editing/ui/VLPreviewView.h"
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
#include <QWebEngineView>

#include <benchmark/benchmark.h>

namespace {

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
    if (!feed->feedAttributes())
        feed->setFeedAttributes(VLLibraryObject::create<VLFeedAttributes>());
    return feed;
}

// Runs the event loop until the predicate holds (at most ten seconds).
bool runUntil(const std::function<bool()> &predicate)
{
    QElapsedTimer timer;
    timer.start();
    while (!predicate() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return predicate();
}

void BM_PreviewSelectionToLoadFinished(benchmark::State &state)
{
    const std::shared_ptr<VLFeed> feed = previewFeed(2, false);
    VLPreviewView pane;
    pane.resize(700, 500);
    pane.show();
    pane.setItem(feed->items().at(1));
    int finished = 0;
    QObject::connect(pane.webContainerView(), &VLWebContainerView::previewDidLoad, [&] { ++finished; });
    if (!runUntil([&] { return finished > 0; }))
        state.SkipWithError("the preview did not load");
    int shown = 0;
    for (auto _ : state) {
        const int before = finished;
        pane.setItem(feed->items().at(shown++ % 2));
        if (!runUntil([&] { return finished > before; }))
            state.SkipWithError("the preview did not load");
    }
}

void BM_BareSetHtml(benchmark::State &state)
{
    const std::shared_ptr<VLFeed> feed = previewFeed(2, false);
    const auto style = VLPreviewStyle::defaultStyle();
    const QString pages[] = {style->htmlForItem(*feed->items().at(0), false),
                             style->htmlForItem(*feed->items().at(1), false)};
    QWebEngineView view;
    view.resize(700, 500);
    view.show();
    int shown = 0;
    for (auto _ : state) {
        bool finished = false;
        const auto connection =
            QObject::connect(view.page(), &QWebEnginePage::loadFinished, [&](bool) { finished = true; });
        view.setHtml(pages[shown++ % 2]);
        if (!runUntil([&] { return finished; }))
            state.SkipWithError("the page did not load");
        QObject::disconnect(connection);
    }
}

void BM_StorePage(benchmark::State &state)
{
    const std::shared_ptr<VLFeed> feed = previewFeed(int(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(VLiTunesPodcastPreview(feed, QStringLiteral("art.png")).pageHTML());
}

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
    const QString page = storeTemplate("preview.html");
    const QString body = storeTemplate("body.html");
    const QString row = storeTemplate("trackrow.html");
    const QString popup = storeTemplate("popup.html");
    for (auto _ : state) {
        QString tracks;
        QString popups;
        int n = 0;
        for (const std::shared_ptr<VLFeedItem> &item : feed->items()) {
            const QString number = QString::number(n);
            const QString date =
                QLocale().toString(item->pubDate().toLocalTime().date(), QLocale::LongFormat).toHtmlEscaped();
            const QString subtitle =
                VLString::stringByRemovingHTMLMarkup(item->iTunesAttributes()->subtitle()).toHtmlEscaped();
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
        benchmark::DoNotOptimize(QString(page)
                                     .replace(QLatin1String("<%STYLESHEET%>"), QLatin1String("standard.css"))
                                     .replace(QLatin1String("<%BODY%>"), filledBody));
    }
}

} // namespace

BENCHMARK(BM_PreviewSelectionToLoadFinished)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BareSetHtml)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PreviewSelectionToLoadFinished)->Name("BM_PreviewSelectionTiny")->Iterations(1);
BENCHMARK(BM_StorePage)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorePagePlainReplace)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorePage)->Name("BM_StorePageTiny")->Arg(10)->Iterations(1);
