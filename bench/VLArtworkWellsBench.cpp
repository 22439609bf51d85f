// An artwork well taking a large dropped picture, beside a bare smooth QImage::scaled plus a copy of the
// same picture, with the scalings its repaints need counted (none); and the list cells painting 5,000 rows
// beside the plain QStyledItemDelegate. A "Tiny" size runs once in the test script.
#include "controls/VLArtworkView.h"
#include "controls/VLButtonAndTextCell.h"
#include "controls/VLImageAndTextCell.h"
#include "controls/VLItemCountCell.h"
#include "controls/VLProgressIndicatorCell.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

QImage wellPicture(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(30, 160, 90));
    gradient.setColorAt(1, QColor(220, 40, 120));
    painter.fillRect(image.rect(), gradient);
    return image;
}

struct WellBenchSize
{
    QSize picture;
    int limit;
};

WellBenchSize wellBenchSize(const benchmark::State &state)
{
    return state.range(0) == 0 ? WellBenchSize{QSize(30, 20), 14} : WellBenchSize{QSize(3000, 2000), 1400};
}

void BM_ArtworkWellFitsDrop(benchmark::State &state)
{
    const auto [size, limit] = wellBenchSize(state);
    const QImage dropped = wellPicture(size);
    VLArtworkView well;
    well.resize(200, 200);
    well.setAutomaticallyResizeImage(true);
    well.setMaxImageSize(QSizeF(limit, limit));
    well.setImageSizeMode(1);
    for (auto _ : state) {
        well.setImage(dropped);
        benchmark::DoNotOptimize(well.image().constBits());
    }
    // Repaints after the picture is in take no scaling of their own. The first rendering of a well never
    // shown delivers its pending resize, which fits the picture to the well's size once.
    QImage canvas(well.size(), QImage::Format_ARGB32_Premultiplied);
    well.render(&canvas);
    const int before = well.displayScalingCount();
    for (int repaint = 0; repaint < 10; ++repaint)
        well.render(&canvas);
    state.counters["scalingsPerRepaint"] = (well.displayScalingCount() - before) / 10.0;
}

void BM_ArtworkBareScaleAndCopy(benchmark::State &state)
{
    const auto [size, limit] = wellBenchSize(state);
    const QImage dropped = wellPicture(size);
    const QSize fitted = dropped.size().scaled(limit, limit, Qt::KeepAspectRatio);
    for (auto _ : state) {
        const QImage copy = dropped.copy();
        QImage scaled = copy.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}

// The rows painted, and the cell that paints them: 0 plain, 1 image and text, 2 button and text, 3 count,
// 4 spinner.
void BM_ListCellsPaintRows(benchmark::State &state)
{
    const int rows = int(state.range(1));
    QStandardItemModel model;
    QPixmap icon(16, 16);
    icon.fill(Qt::darkGreen);
    for (int row = 0; row < 64; ++row)
        model.appendRow(new QStandardItem(QIcon(icon), QString::number(row * 7)));
    QTableView view;
    view.setModel(&model);
    view.resize(240, 400);
    std::unique_ptr<QStyledItemDelegate> cell;
    switch (state.range(0)) {
    case 1:
        cell = std::make_unique<VLImageAndTextCell>();
        break;
    case 2: {
        auto button = std::make_unique<VLButtonAndTextCell>();
        button->setButtonImage(QIcon(icon));
        cell = std::move(button);
        break;
    }
    case 3:
        cell = std::make_unique<VLItemCountCell>();
        break;
    case 4: {
        auto spinner = std::make_unique<VLProgressIndicatorCell>();
        spinner->startAnimation();
        cell = std::move(spinner);
        break;
    }
    default:
        cell = std::make_unique<QStyledItemDelegate>();
    }
    QImage canvas(240, 18, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.rect = QRect(0, 0, 240, 18);
    for (auto _ : state) {
        QPainter painter(&canvas);
        for (int row = 0; row < rows; ++row)
            cell->paint(&painter, option, model.index(row % 64, 0));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void cellBenchSizes(benchmark::internal::Benchmark *benchmark)
{
    for (int cell = 0; cell <= 4; ++cell)
        benchmark->Args({cell, 5000});
}

void cellBenchTiny(benchmark::internal::Benchmark *benchmark)
{
    for (int cell = 0; cell <= 4; ++cell)
        benchmark->Args({cell, 5})->Iterations(1);
}

} // namespace

BENCHMARK(BM_ArtworkWellFitsDrop)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtworkBareScaleAndCopy)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtworkWellFitsDrop)->Name("BM_ArtworkWellFitsDropTiny")->Arg(0)->Iterations(1);
BENCHMARK(BM_ListCellsPaintRows)->Apply(cellBenchSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListCellsPaintRows)->Name("BM_ListCellsPaintRowsTiny")->Apply(cellBenchTiny);
