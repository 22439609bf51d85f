/*
 * Checks the texts shown for remaining time, data rates and transfer progress, and the measured
 * height of wrapped text. Number formats follow the default QLocale, which is global to the
 * process, so the fixture fixes it to US English for each test and puts the earlier one back.
 */
#include "model/VLStringFormatting.h"

#include <QFontMetricsF>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class VLStringFormatting : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(m_savedLocale); }

private:
    // A default-constructed QLocale takes the current default. The member is built with the
    // fixture, before SetUp runs, so it holds the locale to restore.
    QLocale m_savedLocale;
};

} // namespace

TEST_F(VLStringFormatting, RemainingTimeNamesTheLargestWholeUnit)
{
    // From a minute upwards the value is cut down to whole units, so 119.9 gives 1 minute. Below a
    // minute it is rounded up, so 59.1 reads "60 seconds" and does not move on to minutes.
    // Negative values and NaN count as zero.
    const struct
    {
        double seconds;
        const char *text;
    } cases[] = {
        {172800, "2 days remaining"},   {172799, "1 day remaining"},
        {86400, "1 day remaining"},     {86399, "23 hours remaining"},
        {7200, "2 hours remaining"},    {3600, "1 hour remaining"},
        {3599, "59 minutes remaining"}, {119.9, "1 minute remaining"},
        {60, "1 minute remaining"},     {59.1, "60 seconds remaining"},
        {1.5, "2 seconds remaining"},   {1, "1 second remaining"},
        {0.2, "1 second remaining"},    {0, "0 seconds remaining"},
        {-5, "0 seconds remaining"},    {std::numeric_limits<double>::quiet_NaN(), "0 seconds remaining"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLString::stringForTimeInterval(c.seconds), QString::fromUtf8(c.text)) << c.seconds;

    // Infinity has no meaningful day count, so just the unit is checked.
    EXPECT_TRUE(VLString::stringForTimeInterval(std::numeric_limits<double>::infinity())
                    .endsWith(QStringLiteral(" days remaining")));
}

TEST_F(VLStringFormatting, ByteCountsInDecimalUnitsWithTheFractionDigitKept)
{
    // Units step by 1000, so 1024 bytes show as "1.0 kB". Plain bytes have no fraction; larger
    // units keep one digit even when it is zero.
    const struct
    {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0 bytes"},   {999, "999 bytes"},  {1000, "1.0 kB"},
        {1024, "1.0 kB"}, {1500000, "1.5 MB"}, {12345678901, "12.3 GB"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(VLString::stringForDataRate(c.bytes), text + QStringLiteral("/sec")) << c.bytes;
    }
    EXPECT_EQ(VLString::stringForBytesCompleted(1500000, 12000000), QStringLiteral("1.5 MB of 12.0 MB"));
    EXPECT_EQ(VLString::stringForBytesCompleted(0, 999), QStringLiteral("0 bytes of 999 bytes"));

    // The locale is read at the time of the call, so the change takes effect at once; TearDown
    // undoes it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(VLString::stringForDataRate(1500000), QStringLiteral("1,5 MB/sec"));
}

TEST_F(VLStringFormatting, TextHeightGrowsWithWrappedAndBrokenLines)
{
    // Later heights are compared with this single line rather than with fixed numbers, which vary
    // with the font in use. Font metrics need a running QGuiApplication.
    const QFont font(QStringLiteral("DejaVu Sans"), 12);
    const qreal lineHeight = VLString::heightOfStringWithMaxWidth(QStringLiteral("Error"), 400, font);
    EXPECT_GT(lineHeight, 0);
    EXPECT_NEAR(lineHeight, QFontMetricsF(font).height(), 1.0);

    // Empty text takes no height at all, not that of one blank line.
    EXPECT_EQ(VLString::heightOfStringWithMaxWidth(QString(), 400, font), 0);

    // CR LF must count as one break; taken as two, it would give three lines.
    for (const QString &twoLines :
         {QStringLiteral("a\nb"), QStringLiteral("a\r\nb"), QStringLiteral("a\u2029b")})
        EXPECT_NEAR(VLString::heightOfStringWithMaxWidth(twoLines, 400, font), 2 * lineHeight, 1.0);

    // The same sentence fits one line at 2000 but has to wrap to more than three at 60.
    const QString sentence = QStringLiteral("The feed could not be written because the disk is full.");
    const qreal wide = VLString::heightOfStringWithMaxWidth(sentence, 2000, font);
    const qreal narrow = VLString::heightOfStringWithMaxWidth(sentence, 60, font);
    EXPECT_NEAR(wide, lineHeight, 1.0);
    EXPECT_GT(narrow, 3 * lineHeight);

    // A word longer than the width is broken rather than left overflowing on one line.
    EXPECT_GT(VLString::heightOfStringWithMaxWidth(QString(40, QLatin1Char('W')), 50, font), 3 * lineHeight);
}
