/*
 * Checks the arithmetic and the pixels of picture scaling, cropping, tinting and badging, and the
 * bytes written by the encoder. The size tests compare plain numbers, while the drawing tests use
 * a picture of three coloured bands, so that a few sampled pixels show which part survived and
 * where it landed. Encoder results are read back through Qt's own reader, which also tells the
 * format, so the matching Qt image plugins, TIFF among them, must be installed. Everything stays
 * in memory and the tests share no state.
 */
#include "platform/VLImageEncoder.h"
#include "platform/VLImageExtensions.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

// Three upright bands, red, green and blue from left to right, to see what a crop keeps.
QImage threeBands(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x) {
        // Integer division sets the band edges: 300 wide gives 100 and 200. At width 1 both edges
        // are 0, so the single pixel is blue.
        const QRgb colour = x < width / 3       ? qRgb(255, 0, 0)
                            : x < 2 * width / 3 ? qRgb(0, 255, 0)
                                                : qRgb(0, 0, 255);
        for (int y = 0; y < height; ++y)
            image.setPixel(x, y, colour);
    }
    return image;
}

// Takes the format from the bytes themselves, since a buffer has no file name to go by. The reader
// opens the buffer itself, and bytes it cannot read give a null image.
QImage decoded(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Asked before reading: afterwards the reader no longer tells.
    if (format)
        *format = reader.format();
    return reader.read();
}

} // namespace

TEST(VLImageExtensionsTests, FitSizeScalesDownProportionallyAndRoundsDown)
{
    // The smaller of the two ratios wins and fractions are dropped: 3000 × 2000 within 1400 gives
    // 2000 × 1400 ÷ 3000 = 933.3, so 933. A side does not fall below 1, as 3000 × 1 shows, smaller
    // pictures are not enlarged, and a zero limit means no limit.
    const struct
    {
        QSize size;
        QSizeF maximum;
        QSize expected;
    } cases[] = {
        {QSize(400, 300), QSizeF(200, 200), QSize(200, 150)},
        {QSize(300, 400), QSizeF(200, 200), QSize(150, 200)},
        {QSize(3000, 2000), QSizeF(1400, 1400), QSize(1400, 933)},
        {QSize(300, 200), QSizeF(144, 400), QSize(144, 96)},
        {QSize(100, 50), QSizeF(144, 400), QSize(100, 50)},
        // 1400 ÷ 2099 × 2099 falls just short of 1400 in floating point.
        {QSize(2099, 2099), QSizeF(1400, 1400), QSize(1400, 1400)},
        {QSize(519, 100), QSizeF(144, 400), QSize(144, 27)},
        {QSize(3000, 1), QSizeF(144, 144), QSize(144, 1)},
        {QSize(3000, 2000), QSizeF(0, 0), QSize(3000, 2000)},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(VLImageExtensions::imageSizeWithMaxSize(testCase.size, testCase.maximum), testCase.expected)
            << testCase.size.width() << "x" << testCase.size.height();
}

TEST(VLImageExtensionsTests, FillRectangleCoversTheTargetCentred)
{
    // Here the larger ratio wins, and half of the overhang becomes a negative offset. For 300 ×
    // 200 on 100 × 100 the ratios are 1/3 and 1/2, so the picture is drawn at 150 × 100 from x =
    // (100 − 150) ÷ 2 = −25. An empty target keeps the picture's own rectangle, and an empty
    // picture gives an empty one.
    const struct
    {
        QSize size;
        QSizeF target;
        QRect expected;
    } cases[] = {
        {QSize(300, 200), QSizeF(100, 100), QRect(-25, 0, 150, 100)},
        {QSize(3000, 2000), QSizeF(1400, 1400), QRect(-350, 0, 2100, 1400)},
        {QSize(200, 300), QSizeF(100, 100), QRect(0, -25, 100, 150)},
        // A target taller than the picture's shape: scaled by the height so that no band stays empty.
        {QSize(100, 200), QSizeF(144, 400), QRect(-28, 0, 200, 400)},
        {QSize(300, 200), QSizeF(0, 0), QRect(0, 0, 300, 200)},
        {QSize(0, 0), QSizeF(100, 100), QRect()},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(VLImageExtensions::croppedImageRectToFitSize(testCase.size, testCase.target),
                  testCase.expected)
            << testCase.size.width() << "x" << testCase.size.height();
}

TEST(VLImageExtensionsTests, ResizingAndCroppingMakeNewPicturesOnlyWhenNeeded)
{
    const QImage image = threeBands(300, 200);
    // Equal cache keys mean that both images share the same data. Comparing pixels would not tell
    // a needless copy from the picture itself.
    EXPECT_EQ(VLImageExtensions::resizedImageWithMaxSize(image, QSizeF(400, 400)).cacheKey(),
              image.cacheKey());
    EXPECT_EQ(VLImageExtensions::resizedImageWithMaxSize(image, QSizeF(0, 0)).cacheKey(), image.cacheKey());
    EXPECT_EQ(VLImageExtensions::croppedImageToFitSize(image, QSizeF(0, 0)).cacheKey(), image.cacheKey());
    EXPECT_EQ(VLImageExtensions::resizedImageWithMaxSize(image, QSizeF(144, 400)).size(), QSize(144, 96));

    // Drawn at 210 × 140 from x = −35: a third of each outer band is cut off.
    const QImage cropped = VLImageExtensions::croppedImageToFitSize(image, QSizeF(140, 140));
    ASSERT_EQ(cropped.size(), QSize(140, 140));
    // At 210 wide each band takes 70, so after the shift by −35 the edges lie at 35 and 105. The
    // samples keep 10 or more pixels away from them, because smooth scaling may blend colours
    // there.
    EXPECT_EQ(cropped.pixel(10, 70), qRgb(255, 0, 0));
    EXPECT_EQ(cropped.pixel(70, 70), qRgb(0, 255, 0));
    EXPECT_EQ(cropped.pixel(130, 70), qRgb(0, 0, 255));
    EXPECT_EQ(cropped.pixel(45, 0), qRgb(0, 255, 0)) << "the band edge lies at 35";
    EXPECT_EQ(cropped.pixel(25, 139), qRgb(255, 0, 0));
}

TEST(VLImageExtensionsTests, ScaleFactorsScaleTheLimitsOverTheScreensRatio)
{
    // The factors below are multiples of the screen's own ratio, so the expected sizes hold on any
    // display.
    const qreal screen = VLImageExtensions::screenScaleFactor();
    EXPECT_EQ(VLImageExtensions::scaledLimits(QSizeF(200, 100), 0), QSizeF(200, 100));
    // The limits are multiplied by the factor over the screen's ratio, here 2, which turns 200 ×
    // 100 into 400 × 200. A factor of 0, as above, leaves them as they are.
    EXPECT_EQ(VLImageExtensions::scaledLimits(QSizeF(200, 100), 2 * screen), QSizeF(400, 200));

    const QImage image = threeBands(400, 300);
    EXPECT_EQ(VLImageExtensions::resizedImageWithMaxSize(image, QSizeF(200, 200), screen).size(), QSize(200, 150));
    EXPECT_EQ(VLImageExtensions::resizedImageWithMaxSize(image, QSizeF(200, 200), 0).size(), QSize(200, 150));
    // The limits doubled to 400 × 400: within them, so the very same picture.
    EXPECT_EQ(VLImageExtensions::resizedImageWithMaxSize(image, QSizeF(200, 200), 2 * screen).cacheKey(),
              image.cacheKey());
    EXPECT_EQ(VLImageExtensions::croppedImageToFitSize(image, QSizeF(100, 100), 2 * screen).size(), QSize(200, 200));
    EXPECT_EQ(VLImageExtensions::croppedImageToFitSize(image, QSizeF(100, 100), 0).size(), QSize(100, 100));
    // One side of 0 is enough to make the target count as none, even though the other side is 50.
    EXPECT_EQ(VLImageExtensions::croppedImageToFitSize(image, QSizeF(0, 50), 0).cacheKey(), image.cacheKey());
}

TEST(VLImageExtensionsTests, CroppingToATallTargetCoversItWithTheMiddleOfThePicture)
{
    // Three bands, each 100 wide: at 144 × 400 only the middle band shows, scaled by the height.
    const QImage cropped = VLImageExtensions::croppedImageToFitSize(threeBands(300, 100), QSizeF(144, 400), 0);
    ASSERT_EQ(cropped.size(), QSize(144, 400));
    for (const QPoint point : {QPoint(0, 0), QPoint(143, 0), QPoint(0, 399), QPoint(143, 399), QPoint(72, 200)})
        EXPECT_EQ(cropped.pixel(point), qRgb(0, 255, 0)) << point.x() << "," << point.y();
}

TEST(VLImageExtensionsTests, DegeneratePicturesAndLimitsGiveSoundAnswers)
{
    const QImage strip = threeBands(20000, 1);
    EXPECT_EQ(VLImageExtensions::resizedImageWithMaxSize(strip, QSizeF(144, 144)).size(), QSize(144, 1));
    // Covering a height of 400 from a single row needs a scale of 400, which would make the whole
    // strip 8,000,000 pixels wide. At four bytes a pixel that is about 12.8 GB, so scaling
    // everything before cropping is not workable.
    EXPECT_EQ(VLImageExtensions::croppedImageToFitSize(strip, QSizeF(144, 400)).size(), QSize(144, 400));
    const QImage dot = threeBands(1, 1);
    EXPECT_EQ(VLImageExtensions::resizedImageWithMaxSize(dot, QSizeF(144, 144)).cacheKey(), dot.cacheKey());
    // Cropping enlarges a picture that is too small for its target, whereas resizing hands the
    // same dot back.
    EXPECT_EQ(VLImageExtensions::croppedImageToFitSize(dot, QSizeF(3, 2)).size(), QSize(3, 2));
    // A zero or negative side on either axis switches the limit off, and the picture comes back
    // uncopied.
    for (const QSizeF limit : {QSizeF(0, 0), QSizeF(-5, 100), QSizeF(100, -1)}) {
        EXPECT_EQ(VLImageExtensions::resizedImageWithMaxSize(strip, limit, 0).cacheKey(), strip.cacheKey());
        EXPECT_EQ(VLImageExtensions::croppedImageToFitSize(strip, limit, 0).cacheKey(), strip.cacheKey());
    }
    EXPECT_TRUE(VLImageExtensions::resizedImageWithMaxSize(QImage(), QSizeF(10, 10), 0).isNull());
    EXPECT_TRUE(VLImageExtensions::croppedImageToFitSize(QImage(), QSizeF(10, 10), 0).isNull());
    EXPECT_TRUE(VLImageExtensions::imageWithColorOverlay(QImage(), Qt::black).isNull());
    EXPECT_TRUE(VLImageExtensions::iconWithAliasBadge(QImage()).isNull());
}

TEST(VLImageExtensionsTests, OverlayPaintsOnlyTheOpaquePixels)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 255, 255, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    QColor shade(Qt::black);
    shade.setAlphaF(0.25f);
    // Converted so that the samples are read from plain, unpremultiplied ARGB, whatever format the
    // overlay was drawn in.
    const QImage tinted = VLImageExtensions::imageWithColorOverlay(image, shade).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(tinted.size(), image.size());
    const QRgb opaque = tinted.pixel(0, 0);
    EXPECT_EQ(qAlpha(opaque), 255);
    // Black at a quarter opacity leaves three quarters of the white: 255 × 0.75 = 191.25. The
    // tolerance of 1 allows for rounding the opacity to eight bits.
    EXPECT_NEAR(qRed(opaque), 191, 1);
    EXPECT_NEAR(qBlue(opaque), 191, 1);
    EXPECT_EQ(qAlpha(tinted.pixel(1, 0)), 0);
    EXPECT_EQ(image.pixel(0, 0), qRgba(255, 255, 255, 255)) << "the original is left as it was";
}

TEST(VLImageExtensionsTests, AliasBadgeSitsInTheLowerLeftCornerAtTheIconsSize)
{
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(qRgb(0, 0, 255));
    const QImage badged = VLImageExtensions::iconWithAliasBadge(icon).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(badged.size(), icon.size());
    EXPECT_EQ(badged.pixel(60, 4), qRgb(0, 0, 255)) << "the upper right is the icon";
    EXPECT_EQ(badged.pixel(32, 20), qRgb(0, 0, 255));
    int badgePixels = 0;
    // Rows count downwards, so this 20 × 20 square lies 2 pixels in from the left and bottom
    // edges. More than 200 of its 400 pixels must differ from the icon's blue, which leaves room
    // for rounded corners or gaps in the badge.
    for (int y = 42; y < 62; ++y) {
        for (int x = 2; x < 22; ++x)
            badgePixels += badged.pixel(x, y) != qRgb(0, 0, 255);
    }
    EXPECT_GT(badgePixels, 200) << "the badge covers the lower left";
}

TEST(VLImageEncoderTests, GIFKeepsExactColoursAndTransparency)
{
    // Columns 0 to 9 are red, 10 to 19 green and 20 to 39 stay transparent. The copy of the left
    // 20 columns used below is therefore fully opaque.
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 10; ++x) {
            image.setPixel(x, y, qRgba(200, 10, 10, 255));
            image.setPixel(x + 10, y, qRgba(10, 200, 10, 255));
        }
    }
    const struct
    {
        QImage source;
        int tolerance;
    } cases[] = {
        // See-through pictures go through Qt's fixed palette; opaque ones of few colours keep them exactly.
        {image, 30},
        {image.copy(0, 0, 20, 20), 0},
    };
    for (const auto &[source, tolerance] : cases) {
        const QByteArray bytes = VLImageEncoder::encode(source, VLImageFileType::GIF, nullptr);
        // Both GIF signatures, GIF87a and GIF89a, begin this way, so either version passes.
        EXPECT_TRUE(bytes.startsWith("GIF8"));
        QByteArray format;
        const QImage read = decoded(bytes, &format);
        EXPECT_EQ(format, "gif");
        ASSERT_EQ(read.size(), source.size());
        for (const QPoint point : {QPoint(5, 5), QPoint(15, 5), QPoint(30, 5)}) {
            // The point at x = 30 exists only in the 40-wide picture, where it samples the
            // transparent part.
            if (!source.rect().contains(point))
                continue;
            const QRgb expected = source.pixel(point);
            const QRgb actual = read.pixel(point);
            EXPECT_EQ(qAlpha(actual), qAlpha(expected)) << point.x();
            // The colour behind a fully transparent pixel has no meaning and need not survive
            // encoding, so only its alpha is compared.
            if (qAlpha(expected) == 255) {
                EXPECT_LE(qAbs(qRed(actual) - qRed(expected)), tolerance) << point.x();
                EXPECT_LE(qAbs(qGreen(actual) - qGreen(expected)), tolerance) << point.x();
            }
        }
    }
}

TEST(VLImageEncoderTests, EveryTypeWritesItsFormatAndANullPictureFails)
{
    const QImage image = threeBands(30, 20);
    const struct
    {
        VLImageFileType type;
        const char *format;
    } cases[] = {
        {VLImageFileType::JPEG, "jpeg"}, {VLImageFileType::PNG, "png"},   {VLImageFileType::GIF, "gif"},
        {VLImageFileType::BMP, "bmp"},   {VLImageFileType::TIFF, "tiff"},
    };
    for (const auto &testCase : cases) {
        QByteArray format;
        const QImage read = decoded(VLImageEncoder::encode(image, testCase.type, nullptr), &format);
        EXPECT_EQ(format, testCase.format);
        // Only the size is compared, because JPEG is lossy and its colours need not come back
        // exactly.
        EXPECT_EQ(read.size(), image.size()) << testCase.format;

        // Made anew for each type, so that an error set by an earlier one cannot pass for this
        // one's. A null picture must give empty bytes as well as the error.
        VLError error;
        EXPECT_TRUE(VLImageEncoder::encode(QImage(), testCase.type, &error).isEmpty());
        EXPECT_EQ(error.domain(), VLErrorDomain::Cocoa);
        EXPECT_EQ(error.code(), 512);
    }
}
