/*
 * Checks the conversion between hexadecimal strings and colours in both directions, the fixed
 * editor and frame colours, the contrast of separator lines and the recognition of dark palettes.
 * The table-driven tests pass literal cases to the static functions and compare single channels or
 * whole colours. A log capture made anew for each string shows whether it was accepted in silence
 * or refused with one line.
 */
#include "platform/VLAppearanceExtensions.h"
#include "platform/VLColorExtensions.h"
#include "platform/VLLog.h"

#include <gtest/gtest.h>

namespace {

// Must match the logged line word for word, since the refusal test compares the whole list of
// captured lines with it.
QString blackInsteadLine(const QString &string)
{
    return QStringLiteral("Could not make color with string \"%1\". Returning black instead.").arg(string);
}

QPalette paletteWith(const QColor &window, const QColor &text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

} // namespace

TEST(VLColorExtensionsTests, HexStringsOfOneTwoThreeAndSixDigitsGiveTheirColours)
{
    // One or two digits are the value of all three channels, so "8" is 8 / 255 and is not doubled.
    // Of three digits each is doubled: the 8 of "0f8" becomes 0x88 = 136, and 136 / 255 = 0.533.
    const struct
    {
        const char *string;
        float red, green, blue;
    } cases[] = {
        {"ff8c00", 1.0f, 0.549f, 0.0f}, {"FF8C00", 1.0f, 0.549f, 0.0f}, {"fff", 1, 1, 1},
        {"0f8", 0, 1, 0.533f},          {"ff", 1, 1, 1},                {"0", 0, 0, 0},
        {"8", 8 / 255.f, 8 / 255.f, 8 / 255.f},
    };
    for (const auto &testCase : cases) {
        VLLogCapture log;
        const QColor color = VLColorExtensions::colorWithHexString(QString::fromLatin1(testCase.string), 0.5);
        // The tolerance of one 8-bit step absorbs the rounding of the three-decimal values in the
        // table.
        EXPECT_NEAR(color.redF(), testCase.red, 1 / 255.0) << testCase.string;
        EXPECT_NEAR(color.greenF(), testCase.green, 1 / 255.0) << testCase.string;
        EXPECT_NEAR(color.blueF(), testCase.blue, 1 / 255.0) << testCase.string;
        EXPECT_NEAR(color.alphaF(), 0.5, 1 / 255.0) << testCase.string;
        EXPECT_TRUE(log.lines().isEmpty()) << testCase.string;
    }
}

TEST(VLColorExtensionsTests, AnyOtherStringLogsAndGivesBlackWithoutReadingPartOfIt)
{
    // "1g" and "12345g" begin with valid digits, and "-1" and " ff" are strings a lenient number
    // parser may take; all must be refused whole.
    for (const QString &string :
         {QString(), QStringLiteral("ffff"), QStringLiteral("fffff"), QStringLiteral("#fff"), QStringLiteral("zz"),
          QStringLiteral("1g"), QStringLiteral("12345g"), QStringLiteral("-1"), QStringLiteral(" ff"),
          QStringLiteral("ffffff0"),
          // Arabic-Indic and full-width digits are digits, but not hexadecimal ones.
          QStringLiteral("\u0661\u0662\u0663"), QStringLiteral("\uff11\uff12")}) {
        VLLogCapture log;
        EXPECT_EQ(VLColorExtensions::colorWithHexString(string, 1.0), QColor(Qt::black)) << string.toStdString();
        EXPECT_EQ(log.lines(), QStringList{blackInsteadLine(string)}) << string.toStdString();
    }
}

TEST(VLColorExtensionsTests, EveryByteOfEachChannelRoundTripsThroughHexString)
{
    // Each byte goes through one channel at a time and then through all three, so a swapped or
    // shifted channel shows: 0x12 gives "120000", "001200", "000012" and "121212".
    for (int value = 0; value < 256; ++value) {
        const QString byte = QString::asprintf("%02x", value);
        for (const QString &hex : {byte + QStringLiteral("0000"), QStringLiteral("00") + byte + QStringLiteral("00"),
                                   QStringLiteral("0000") + byte, byte + byte + byte}) {
            EXPECT_EQ(VLColorExtensions::hexString(VLColorExtensions::colorWithHexString(hex, 1.0)),
                      QLatin1Char('#') + hex)
                << hex.toStdString();
        }
    }
    // Upper-case digits come back in lower case, and the alpha of 0.3 leaves no trace in the
    // string.
    EXPECT_EQ(VLColorExtensions::hexString(VLColorExtensions::colorWithHexString(QStringLiteral("A0B1C2"), 0.3)),
              QStringLiteral("#a0b1c2"));
    EXPECT_EQ(VLColorExtensions::hexString(QColor::fromHsv(0, 255, 255)), QStringLiteral("#ff0000"));
    // An invalid colour gives a null string, which keeps it apart from black.
    EXPECT_TRUE(VLColorExtensions::hexString(QColor()).isNull());
}

TEST(VLColorExtensionsTests, EditorDefaultsAndFrameColourAreTheFixedValues)
{
    const struct
    {
        QColor color;
        int red, green, blue;
    } cases[] = {
        {VLColorExtensions::defaultHTMLTagsColor(), 136, 18, 128},
        {VLColorExtensions::defaultHTMLAttributesColor(), 153, 69, 0},
        {VLColorExtensions::defaultHTMLValuesColor(), 26, 26, 166},
        {VLColorExtensions::defaultDarkHTMLTagsColor(), 245, 61, 233},
        {VLColorExtensions::defaultDarkHTMLAttributesColor(), 250, 151, 69},
        {VLColorExtensions::defaultDarkHTMLValuesColor(), 153, 153, 252},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(testCase.color, QColor(testCase.red, testCase.green, testCase.blue, 255));
    // QColor compares 16-bit channels, and 0.75 * 255 = 191.25 is no whole byte, so a colour built
    // from bytes would not be equal here.
    EXPECT_EQ(VLColorExtensions::frameColorForView(nullptr), QColor::fromRgbF(0.75f, 0.75f, 0.75f));
}

TEST(VLColorExtensionsTests, SeparatorLinesStandOutOnLightAndDarkPalettes)
{
    const QPalette light = paletteWith(QColor(239, 239, 239), Qt::black);
    const QPalette dark = paletteWith(QColor(45, 45, 45), QColor(230, 230, 230));
    const QColor onLight = VLColorExtensions::separatorColor(light);
    const QColor onDark = VLColorExtensions::separatorColor(dark);
    // On the light window of 239 the line's lightness must lie between 150 and 209, on the dark
    // one of 45 between 75 and 120.
    EXPECT_LT(onLight.lightness(), light.color(QPalette::Window).lightness() - 30);
    EXPECT_GT(onDark.lightness(), dark.color(QPalette::Window).lightness() + 30);
    // Still a separator, not text.
    EXPECT_GT(onLight.lightness(), 150);
    EXPECT_LT(onDark.lightness(), 120);
}

TEST(VLAppearanceExtensionsTests, OnlyPalettesWithLightTextOnDarkBackgroundsAreDark)
{
    EXPECT_FALSE(VLAppearanceExtensions::isDarkAppearance(paletteWith(Qt::white, Qt::black)));
    EXPECT_FALSE(VLAppearanceExtensions::isDarkAppearance(paletteWith(QColor(239, 239, 239), QColor(60, 60, 60))));
    EXPECT_TRUE(VLAppearanceExtensions::isDarkAppearance(paletteWith(QColor(30, 30, 30), QColor(220, 220, 220))));
    EXPECT_TRUE(VLAppearanceExtensions::isDarkAppearance(paletteWith(Qt::black, Qt::white)));
}
