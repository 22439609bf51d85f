// The feed error panel on a feed of 2,000 invalid items. A refresh flattens the feed's error dictionaries,
// replaces the rows and sets every row's height, which lays out each row's two texts once; it is set
// against laying out the same texts once with a bare QTextLayout (the least any list of wrapped rows must
// do). Counters: rows measured by a refresh, by a repaint after it (none) and by a column resize (one per
// row).
//
// Run: build/bench/velmor_bench --benchmark_filter=ErrorPanel
#include "controls/VLErrorCellDelegate.h"
#include "controls/VLErrorListModel.h"
#include "controls/VLErrorTableView.h"
#include "controls/VLFeedErrorPanel.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"

#include <QCoreApplication>
#include <QTextLayout>

#include <benchmark/benchmark.h>

namespace {

// A feed whose every item has neither title nor description and an author without an e-mail address.
std::shared_ptr<VLFeed> errorPanelBenchFeed(int itemCount)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->setIsLoaded(true);
    feed->setLink(QUrl(QStringLiteral("https://example.com/")));
    feed->setDescriptionText(QStringLiteral("Description"));
    for (int index = 0; index < itemCount; ++index) {
        auto item = VLFeedItem::initWithFeed(feed);
        item->setAuthor(QStringLiteral("Author number %1 without an address").arg(index));
        feed->insertObjectInItemsAtIndex(item, feed->countOfItems());
    }
    feed->validate();
    return feed;
}

// The text laid out line by line as any wrapped list must, without the program's own helpers.
qreal bareLayoutHeight(const QString &text, qreal width, const QFont &font)
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// The panel shown at its final size with the feed's errors listed.
struct ShownErrorPanel
{
    explicit ShownErrorPanel(int itemCount) : feed(errorPanelBenchFeed(itemCount))
    {
        panel.resize(600, 400);
        panel.show();
        QCoreApplication::processEvents();
        panel.showPanelForFeed(feed);
    }

    std::shared_ptr<VLFeed> feed;
    VLFeedErrorPanel panel;
};

void refreshFeedErrorPanel(benchmark::State &state, int itemCount)
{
    ShownErrorPanel shown(itemCount);
    VLFeedErrorPanel &panel = shown.panel;
    VLErrorTableView *table = panel.errorsTable();

    for (auto _ : state)
        panel.refreshErrors();

    const qint64 rows = table->errors().size();
    const qint64 byRefresh = table->rowHeights().measurementCount();
    table->viewport()->repaint();
    const qint64 byRepaint = table->rowHeights().measurementCount() - byRefresh;
    table->setColumnWidth(VLErrorListModel::ErrorDescription, table->columnWidth(0) + 40);
    // The rows are measured once the resize's event has been handled.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    const qint64 byResize = table->rowHeights().measurementCount() - byRefresh - byRepaint;
    state.counters["rows"] = double(rows);
    state.counters["measuredPerRefresh"] = double(byRefresh);
    state.counters["measuredByRepaint"] = double(byRepaint);
    state.counters["measuredByResizePerRow"] = rows ? double(byResize) / double(rows) : 0;
}

void measureWithBareLayout(benchmark::State &state, int itemCount)
{
    ShownErrorPanel shown(itemCount);
    const VLErrorTableView *table = shown.panel.errorsTable();
    const QFont font = table->rowHeights().font();
    const int descriptionWidth =
        VLErrorCellDelegate::textWidthForColumnWidth(table->columnWidth(VLErrorListModel::ErrorDescription));
    const int reasonWidth =
        VLErrorCellDelegate::textWidthForColumnWidth(table->columnWidth(VLErrorListModel::ErrorReason));
    const QList<VLError> errors = table->errors();

    for (auto _ : state) {
        qreal total = 0;
        for (const VLError &error : errors)
            total += std::max(bareLayoutHeight(error.localizedDescription(), descriptionWidth, font),
                              bareLayoutHeight(error.localizedFailureReason(), reasonWidth, font));
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows"] = double(errors.size());
}

void BM_ErrorPanelRefresh(benchmark::State &state)
{
    refreshFeedErrorPanel(state, 2000);
}
void BM_ErrorPanelBareLayout(benchmark::State &state)
{
    measureWithBareLayout(state, 2000);
}
void BM_ErrorPanelRefreshTiny(benchmark::State &state)
{
    refreshFeedErrorPanel(state, 5);
}
void BM_ErrorPanelBareLayoutTiny(benchmark::State &state)
{
    measureWithBareLayout(state, 5);
}

} // namespace

BENCHMARK(BM_ErrorPanelRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErrorPanelBareLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErrorPanelRefreshTiny)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ErrorPanelBareLayoutTiny)->Unit(benchmark::kMicrosecond);
