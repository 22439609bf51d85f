/*
 * Checks the value transformers as plain static functions from one QVariant to another, without
 * any controller or widget. Most tests are tables: expectTexts() runs a transformer over inputs
 * and compares each result in the readable form that text() gives it. Where the type, the identity
 * of an object or a number matters more than the text, a test looks at the QVariant itself. Null,
 * unknown and malformed inputs stand beside the ordinary ones, since the transformers differ in
 * what they return for them.
 */
#include "controls/VLArrayToStringTransformer.h"
#include "controls/VLBoolToStringTransformer.h"
#include "controls/VLColorComponentValueTransformer.h"
#include "controls/VLDateWithZeroSecondsTransformer.h"
#include "controls/VLFileDisplayNameTransformer.h"
#include "controls/VLFileExistsColorTransformer.h"
#include "controls/VLFloatStyleTransformer.h"
#include "controls/VLHTMLTextTransformer.h"
#include "controls/VLHTMLToStringTransformer.h"
#include "controls/VLInfoMenuTitleTransformer.h"
#include "controls/VLItemCategoriesErrorDictionaryToErrorTransformer.h"
#include "controls/VLItemCategoriesWindowTitleTransformer.h"
#include "controls/VLItemNumberTransformer.h"
#include "controls/VLLanguageCodeTransformer.h"
#include "controls/VLSWUpdateIntervalToSecondsTransformer.h"
#include "controls/VLShortFilenameTransformer.h"
#include "controls/VLStringToURLTransformer.h"
#include "controls/VLTimeDateFormatTransformer.h"
#include "controls/VLValidFilenameTransformer.h"
#include "model/VLFeedLanguage.h"
#include "platform/VLError.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Gives a result a printable form that keeps "no value" apart from "empty". A variant holding an
// empty string is not null in Qt 6, so it prints as "" and not as "(none)". Addresses are printed
// fully encoded, so a space shows up as %20.
std::string text(const QVariant &value)
{
    if (value.isNull())
        return "(none)";
    if (value.metaType() == QMetaType::fromType<QUrl>())
        return value.toUrl().toString(QUrl::FullyEncoded).toStdString();
    return value.toString().toStdString();
}

struct TextCase
{
    QVariant input;
    const char *expected; // "(none)": no value
};

// Uses non-fatal checks, so one wrong case does not hide those after it, and prints the input to
// tell the cases apart. The left side is a std::string, so characters are compared and not
// pointers.
void expectTexts(QVariant (*transform)(const QVariant &), const std::initializer_list<TextCase> &cases)
{
    for (const TextCase &c : cases)
        EXPECT_EQ(text(transform(c.input)), c.expected) << "input: " << text(c.input);
}

} // namespace

TEST(VLStringToURLTransformer, MakesAddressesOfTypedText)
{
    // Surrounding white space is dropped first. A bare host gets http, a bare mail address gets
    // mailto, and the feed and itpc schemes are replaced by http, while https stays. Text of white
    // space alone gives no value instead of an empty address.
    expectTexts(&VLStringToURLTransformer::reverseTransformedValue,
                {{QStringLiteral("example.com"), "http://example.com"},
                 {QStringLiteral("  me@example.com\n"), "mailto:me@example.com"},
                 {QStringLiteral("feed://example.com/rss"), "http://example.com/rss"},
                 {QStringLiteral("itpc://example.com/p.xml"), "http://example.com/p.xml"},
                 {QStringLiteral("https://example.com/a b"), "https://example.com/a%20b"},
                 {QStringLiteral(" \t "), "(none)"},
                 {QVariant(), "(none)"}});
    // The table compares text only, so a result holding a plain string would pass it; this check
    // insists on a QUrl.
    EXPECT_EQ(VLStringToURLTransformer::reverseTransformedValue(QStringLiteral("example.com")).metaType(),
              QMetaType::fromType<QUrl>());
    // For display the address is decoded, so %20 turns back into a space.
    expectTexts(
        &VLStringToURLTransformer::transformedValue,
        {{QUrl(QStringLiteral("http://example.com/a%20b")), "http://example.com/a b"}, {QUrl(), "(none)"}});
}

TEST(VLShortFilenameTransformer, AbbreviatesTheHomeFolder)
{
    const QString home = QDir::homePath();
    expectTexts(&VLShortFilenameTransformer::transformedValue,
                {{home + QStringLiteral("/Documents/report.txt"), "~/Documents/report.txt"},
                 {home + QStringLiteral("/report.txt"), "~/report.txt"},
                 {home + QStringLiteral("x/report.txt"), qPrintable(home + QStringLiteral("x/report.txt"))},
                 {QStringLiteral("/report.txt"), "/report.txt"},
                 {QString(), "(none)"}});
    // Only a leading tilde stands for the home folder; the one inside /tmp/~x is part of a name.
    expectTexts(&VLShortFilenameTransformer::reverseTransformedValue,
                {{QStringLiteral("~/Music/a.mp3"), qPrintable(home + QStringLiteral("/Music/a.mp3"))},
                 {QStringLiteral("~"), qPrintable(home)},
                 {QStringLiteral("/tmp/~x"), "/tmp/~x"}});
}

TEST(VLSWUpdateIntervalToSecondsTransformer, MapsIntervalsAndPopUpIndexes)
{
    // Indexes 0, 1 and 2 stand for 86400, 604800 and 2592000 seconds, which are 1, 7 and 30 days.
    // An interval outside the list, such as 12345, falls back to index 0, as null does, so it
    // would come back as 86400.
    expectTexts(&VLSWUpdateIntervalToSecondsTransformer::transformedValue,
                {{2592000, "2"}, {604800, "1"}, {86400, "0"}, {12345, "0"}, {QVariant(), "0"}});
    expectTexts(&VLSWUpdateIntervalToSecondsTransformer::reverseTransformedValue,
                {{2, "2592000"}, {1, "604800"}, {0, "86400"}, {7, "86400"}});
}

TEST(VLArrayToStringTransformer, SplitsAtCommasAndJoinsWithoutSpaces)
{
    // Spaces and tabs around a piece are trimmed and an empty piece is dropped, so the double
    // comma adds no entry.
    EXPECT_EQ(VLArrayToStringTransformer::transformedValue(QStringLiteral(" a, b ,, c\t")).toStringList(),
              QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // Line breaks are no spaces: they stay in their piece.
    EXPECT_EQ(VLArrayToStringTransformer::transformedValue(QStringLiteral("a,\nb")).toStringList(),
              QStringList({QStringLiteral("a"), QStringLiteral("\nb")}));
    // Joining adds no space after a comma, so the spacing a user typed is not restored by a round
    // trip.
    EXPECT_EQ(text(VLArrayToStringTransformer::reverseTransformedValue(
                  QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}))),
              "a,b,c");
}

// Decoding is a single pass whose output is not read again: "&amp;#60;" ends as "&#60;" and does
// not go on to become "<". A second pass would change text that was escaped on purpose.
TEST(VLHTMLToStringTransformer, DecodesEachReferenceOnceAndLeavesMalformedOnes)
{
    // Numbers that name no usable character stay as typed: 0, 55296 (0xD800, the first surrogate)
    // and 1114112 (0x110000, one past the last code point). 128512 lies beyond 16 bits and must
    // come out as one character, four bytes in UTF-8. Leading zeros are accepted in "&#0065;" but
    // the eleven digits of "&#00000000065;" are not. An empty string stays empty, while null gives
    // no value.
    expectTexts(&VLHTMLToStringTransformer::transformedValue,
                {{QStringLiteral("&lt;b&gt; &quot;x&quot; &apos;y&apos; &amp;"), "<b> \"x\" 'y' &"},
                 {QStringLiteral("&amp;#60;"), "&#60;"},
                 {QStringLiteral("&amp;amp;"), "&amp;"},
                 {QStringLiteral("&#65;&#x41;&#X61;"), "AAa"},
                 {QStringLiteral("&#128512;"), "\xF0\x9F\x98\x80"},
                 {QStringLiteral("&#0065;"), "A"},
                 {QStringLiteral("a &#abc; b"), "a &#abc; b"},
                 {QStringLiteral("&#; &#x; &#0; &#55296; &#1114112;"), "&#; &#x; &#0; &#55296; &#1114112;"},
                 {QStringLiteral("&#65 and much later;"), "&#65 and much later;"},
                 {QStringLiteral("&#00000000065;"), "&#00000000065;"},
                 {QStringLiteral("&nbsp;&#"), "&nbsp;&#"},
                 {QStringLiteral(""), ""},
                 {QVariant(), "(none)"}});
}

TEST(VLHTMLTextTransformer, EditsParagraphsAsLines)
{
    // A paragraph boundary becomes a blank line and a br a single line break, while character
    // references are decoded, so &#233; arrives as the two UTF-8 bytes C3 A9.
    expectTexts(
        &VLHTMLTextTransformer::transformedValue,
        {{QStringLiteral("<p>caf&#233;</p><p>b<br>c</p>"), "caf\xC3\xA9\n\nb\nc"}, {QVariant(), "(none)"}});
    // The way back wraps the blocks in p elements only when there are several lines here; the
    // single line "one" stays without markup. The line breaks written between the tags mean that
    // the markup need not match what was first loaded.
    expectTexts(
        &VLHTMLTextTransformer::reverseTransformedValue,
        {{QStringLiteral("a\n\nb\nc"), "<p>a</p>\n\n<p>b\n<br />c</p>"}, {QStringLiteral("one"), "one"}});
}

TEST(VLItemNumberTransformer, ShowsNothingForTheNotFoundNumber)
{
    // The largest qint64 is the not-found marker and gives an empty string, not a missing value.
    // Zero is an ordinary number and has to be shown.
    expectTexts(&VLItemNumberTransformer::transformedValue,
                {{std::numeric_limits<qint64>::max(), ""}, {3, "3"}, {qint64(0), "0"}});
}

TEST(VLColorComponentValueTransformer, ScalesComponentsTo255AndBack)
{
    // The product is cut, not rounded: 0.5 * 255 is 127.5 and gives 127. Half intensity therefore
    // comes back as 127 / 255, about 0.498.
    EXPECT_DOUBLE_EQ(VLColorComponentValueTransformer::transformedValue(0.5).toDouble(), 127.0);
    EXPECT_DOUBLE_EQ(VLColorComponentValueTransformer::transformedValue(1.0).toDouble(), 255.0);
    // Going back divides by 255 and keeps the fraction, so 51 gives 0.2.
    EXPECT_DOUBLE_EQ(VLColorComponentValueTransformer::reverseTransformedValue(255).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(VLColorComponentValueTransformer::reverseTransformedValue(51).toDouble(), 0.2);
}

TEST(VLDateWithZeroSecondsTransformer, CutsDatesToTheMinuteBothWays)
{
    const QDateTime date(QDate(2026, 3, 29), QTime(14, 25, 37, 500), Qt::UTC);
    // Both directions have the same signature and must behave alike, so one loop covers them.
    for (auto transform : {&VLDateWithZeroSecondsTransformer::transformedValue,
                           &VLDateWithZeroSecondsTransformer::reverseTransformedValue}) {
        const QDateTime cut = transform(date).toDateTime();
        // Seconds and milliseconds are dropped, not rounded: 14:25:37.500 becomes 14:25:00 and not
        // 14:26.
        EXPECT_EQ(cut, QDateTime(QDate(2026, 3, 29), QTime(14, 25), Qt::UTC));
        EXPECT_TRUE(transform(QVariant()).isNull());
    }
}

TEST(VLFloatStyleTransformer, KnowsOnlyExactlyLeftAndRight)
{
    // The comparison is case-sensitive, so "Left" counts as unknown and shares 0 with "none" and
    // null.
    expectTexts(&VLFloatStyleTransformer::transformedValue, {{QStringLiteral("left"), "1"},
                                                             {QStringLiteral("right"), "2"},
                                                             {QStringLiteral("Left"), "0"},
                                                             {QStringLiteral("none"), "0"},
                                                             {QVariant(), "0"}});
    // Since 0 covers several inputs, it goes back to no value, and so does a number outside the
    // list.
    expectTexts(&VLFloatStyleTransformer::reverseTransformedValue,
                {{1, "left"}, {2, "right"}, {0, "(none)"}, {5, "(none)"}});
}

TEST(VLValueTransformers, TitlesAndNames)
{
    expectTexts(&VLInfoMenuTitleTransformer::transformedValue,
                {{true, "Hide Feed Info"}, {false, "Show Feed Info"}});
    expectTexts(&VLBoolToStringTransformer::transformedValue,
                {{true, "Yes"}, {false, "No"}, {QVariant(), "No"}});
    expectTexts(&VLItemCategoriesWindowTitleTransformer::transformedValue,
                {{QStringLiteral("Episode 1"), "Item Categories - Episode 1"}});
    // The leading space goes, the text ends at the line break, and the leading dot, the slash, the
    // colon and the tilde each become a dash. The result is "-a-b-c-d".
    expectTexts(&VLValidFilenameTransformer::transformedValue,
                {{QStringLiteral(" .a/b:c~d\nrest"), "-a-b-c-d"}, {QVariant(), "(none)"}});
    // The reverse direction hands the text through untouched, including its slash and outer
    // spaces.
    expectTexts(&VLValidFilenameTransformer::reverseTransformedValue, {{QStringLiteral(" a/b "), " a/b "}});
    expectTexts(&VLFileDisplayNameTransformer::transformedValue,
                {{QStringLiteral("/a/b/report.txt"), "report.txt"}, {QString(), "(none)"}});
    expectTexts(&VLTimeDateFormatTransformer::transformedValue, {{QDateTime(), "(none)"}});
    // The wording of a formatted date can vary with the settings of the machine, so the test asks
    // only for some text.
    EXPECT_FALSE(
        VLTimeDateFormatTransformer::transformedValue(QDateTime::currentDateTimeUtc()).toString().isEmpty());
}

TEST(VLFileExistsColorTransformer, MarksMissingFilesRed)
{
    // The expected colour is read from the palette, so the test holds under a dark or a light
    // theme.
    EXPECT_EQ(VLFileExistsColorTransformer::transformedValue(true).value<QColor>(),
              QGuiApplication::palette().color(QPalette::Text));
    EXPECT_EQ(VLFileExistsColorTransformer::transformedValue(false).value<QColor>(), QColor(Qt::red));
}

TEST(VLLanguageCodeTransformer, TurnsCodesIntoListedLanguagesAndBack)
{
    const auto language = VLLanguageCodeTransformer::transformedValue(QStringLiteral("EN-us"))
                              .value<std::shared_ptr<VLFeedLanguage>>();
    // Fatal, because the checks below dereference the pointer.
    ASSERT_TRUE(language);
    // Shared pointers compare by address, so the differently cased code has to lead to the very
    // same language object and not to an equal copy.
    EXPECT_EQ(language, VLFeedLanguage::languageWithCode(QStringLiteral("en-us")));
    EXPECT_EQ(text(VLLanguageCodeTransformer::reverseTransformedValue(QVariant::fromValue(language))),
              language->code().toStdString());
    // Null gives the default language, so the caller gets an entry it can select.
    EXPECT_EQ(
        VLLanguageCodeTransformer::transformedValue(QVariant()).value<std::shared_ptr<VLFeedLanguage>>(),
        VLFeedLanguage::defaultLanguage());
}

TEST(VLItemCategoriesErrorDictionaryToErrorTransformer, OneFaultyCategoryOrSeveral)
{
    // Each error carries a failure reason, so the empty reason expected further down for several
    // categories cannot come from an input that lacked one.
    const auto error = [](const char *domain, qint64 code, const char *description) {
        return QVariant::fromValue(VLError::withDescription(QString::fromUtf8(domain), code,
                                                            QString::fromUtf8(description),
                                                            QStringLiteral("Enter a name.")));
    };
    const QString one =
        QStringLiteral("There is a problem with one of the categories for this item. Choose Edit "
                       "Categories from the Categories menu to correct this problem.\n\n");
    const QString some =
        QStringLiteral("There are some problems with the categories for this item. Choose Edit "
                       "Categories from the Categories menu to correct these problems.");

    // A category without errors counts for nothing, whatever its place.
    const QVariantMap oneFaulty{
        {QStringLiteral("A"), QVariantMap()},
        {QStringLiteral("B"), QVariantMap{{QStringLiteral("name"), error("Category", 10001, "No name.")}}}};
    // With one faulty category its own error shows through: domain, code and failure reason are
    // taken over, and its description follows the introductory text.
    const VLError single =
        VLItemCategoriesErrorDictionaryToErrorTransformer::transformedValue(oneFaulty).value<VLError>();
    EXPECT_EQ(single.domain(), QStringLiteral("Category"));
    EXPECT_EQ(single.code(), 10001);
    EXPECT_EQ(single.localizedDescription(), one + QStringLiteral("No name."));
    EXPECT_EQ(single.localizedFailureReason(), QStringLiteral("Enter a name."));

    // The first category by identifier gives domain and code, whatever order the entries were added in.
    QVariantMap twoFaulty;
    twoFaulty.insert(QStringLiteral("Z"), QVariantMap{{QStringLiteral("name"), error("Late", 2, "Z")}});
    twoFaulty.insert(QStringLiteral("M"), QVariantMap{{QStringLiteral("name"), error("Early", 1, "M")}});
    // "M" sorts before "Z" because QVariantMap orders its keys. The description is now the general
    // text alone and the failure reason is dropped, as neither could speak for both categories.
    const VLError several =
        VLItemCategoriesErrorDictionaryToErrorTransformer::transformedValue(twoFaulty).value<VLError>();
    EXPECT_EQ(several.domain(), QStringLiteral("Early"));
    EXPECT_EQ(several.code(), 1);
    EXPECT_EQ(several.localizedDescription(), some);
    EXPECT_TRUE(several.localizedFailureReason().isEmpty());

    // Nothing to report is a null variant and not an empty VLError. That holds for null, for a map
    // without entries and for one whose only category has no errors.
    for (const QVariant &none :
         {QVariant(), QVariant(QVariantMap()), QVariant(QVariantMap{{QStringLiteral("A"), QVariantMap()}})})
        EXPECT_TRUE(VLItemCategoriesErrorDictionaryToErrorTransformer::transformedValue(none).isNull());
}
