// Fitting and cropping a large picture, as artwork is made ready for a feed: our helpers beside a bare
// smooth QImage::scaled of the same sizes, in the same run. A "Tiny" size runs once in the test script.
#include "platform/VLImageExtensions.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace {

// A photograph-like picture: a gradient with shapes on it, so that scaling has real work to do.
QImage benchPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(200, 60, 20));
    gradient.setColorAt(1, QColor(20, 90, 220));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(Qt::white);
    for (int index = 0; index < 20; ++index)
        painter.drawEllipse(QPoint(index * width / 20, (index * 37) % height), width / 30, height / 30);
    return image;
}

struct ImageBenchSize
{
    QSize picture;
    int limit;
};

ImageBenchSize imageBenchSize(const benchmark::State &state)
{
    return state.range(0) == 0 ? ImageBenchSize{QSize(30, 20), 14} : ImageBenchSize{QSize(3000, 2000), 1400};
}

void BM_ResizeImage(benchmark::State &state)
{
    const auto [size, limit] = imageBenchSize(state);
    const QImage image = benchPicture(size.width(), size.height());
    for (auto _ : state)
        benchmark::DoNotOptimize(VLImageExtensions::resizedImageWithMaxSize(image, QSizeF(limit, limit), 0));
}

void BM_ScaleImageBare(benchmark::State &state)
{
    const auto [size, limit] = imageBenchSize(state);
    const QImage image = benchPicture(size.width(), size.height());
    const QSize fitted = VLImageExtensions::imageSizeWithMaxSize(size, QSizeF(limit, limit));
    for (auto _ : state)
        benchmark::DoNotOptimize(image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void BM_CropImage(benchmark::State &state)
{
    const auto [size, limit] = imageBenchSize(state);
    const QImage image = benchPicture(size.width(), size.height());
    for (auto _ : state)
        benchmark::DoNotOptimize(VLImageExtensions::croppedImageToFitSize(image, QSizeF(limit, limit), 0));
}

// The crop's own scaling, bare: the square middle of the picture scaled to the target.
void BM_CropImageBare(benchmark::State &state)
{
    const auto [size, limit] = imageBenchSize(state);
    const QImage image = benchPicture(size.width(), size.height());
    const int side = std::min(size.width(), size.height());
    const QImage middle = image.copy((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    for (auto _ : state)
        benchmark::DoNotOptimize(middle.scaled(limit, limit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void imageBenchSizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("size")->Arg(1)->Unit(benchmark::kMillisecond);
}

void imageBenchTiny(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("size")->Arg(0)->Iterations(1);
}

} // namespace

BENCHMARK(BM_ResizeImage)->Apply(imageBenchSizes);
BENCHMARK(BM_ScaleImageBare)->Apply(imageBenchSizes);
BENCHMARK(BM_CropImage)->Apply(imageBenchSizes);
BENCHMARK(BM_CropImageBare)->Apply(imageBenchSizes);
BENCHMARK(BM_ResizeImage)->Name("BM_ResizeImageTiny")->Apply(imageBenchTiny);
BENCHMARK(BM_CropImage)->Name("BM_CropImageTiny")->Apply(imageBenchTiny);
