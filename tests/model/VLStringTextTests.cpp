/*
 * Checks a set of Unicode characters and functions that clean, split, compare, count and change Qt
 * strings. The two meet where a function takes a set as argument, so both must treat a character
 * outside the basic plane as one character and not as its two UTF-16 halves. Many tests walk a
 * table of inputs and expected results and print the input when a row fails. File name order is
 * tested under several default locales; that default belongs to the whole process, so the fixture
 * sets it and puts it back.
 */
#include "model/VLCharacterSet.h"
#include "model/VLStringText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

namespace {

// Stored as the two units D83D DE00.
const QString TextGrinning = QString::fromUcs4(U"\U0001F600");
// Stored as D83D DE01, so code that looks at single units would confuse it with the character
// above.
const QString BeamingFace = QString::fromUcs4(U"\U0001F601"); // same high surrogate as TextGrinning

} // namespace

// A set of single UTF-16 units would pass for letters but would wrongly report the second face as
// a member once the first is in.
TEST(VLCharacterSet, TellsSupplementaryCharactersApartByWholeCodePoint)
{
    VLCharacterSet set = VLCharacterSet::fromString(QStringLiteral("a") + TextGrinning);
    EXPECT_TRUE(set.contains(U'a'));
    EXPECT_TRUE(set.contains(0x1F600));
    EXPECT_FALSE(set.contains(0x1F601));
    EXPECT_FALSE(set.contains(TextGrinning[0].unicode())); // its high surrogate alone is not a member

    set.insertRange(0x20000, 0x2FFFF);
    // The string holds two units that must be read as one code point. The neighbours 0x2000F and
    // 0x20011 show that the removal takes exactly one character out of the range.
    set.removeCharactersInString(QString::fromUcs4(U"\U00020010"));
    EXPECT_TRUE(set.contains(0x2000F));
    EXPECT_FALSE(set.contains(0x20010));
    EXPECT_TRUE(set.contains(0x20011));
    // Neither the added range nor the removal touches a member from before.
    EXPECT_TRUE(set.contains(0x1F600));
}

TEST(VLCharacterSet, StandardSetsFollowUnicodeCategories)
{
    const VLCharacterSet whitespaceAndPunctuation = VLCharacterSet::whitespaceAndPunctuationSet();
    // The no-break space, the em dash and the inverted question mark show that membership goes
    // beyond ASCII. The cast prints the code as a number, since char32_t has no stream output.
    for (char32_t c : {U' ', U'\t', U'\u00A0', U'#', U';', U'\u2014', U'\u00BF'})
        EXPECT_TRUE(whitespaceAndPunctuation.contains(c)) << quint32(c);
    // The tab is a member and the line feed is not, so this set cannot stand in for one that
    // includes newlines.
    for (char32_t c : {U'\n', U'a', U'+', U'<', U'$'}) // line breaks and symbols are neither
        EXPECT_FALSE(whitespaceAndPunctuation.contains(c)) << quint32(c);

    // Besides NUL these are unassigned code points, U+0378 and U+E0080, and noncharacters, U+FFFF
    // and U+10FFFF.
    const VLCharacterSet illegal = VLCharacterSet::nullAndIllegalCharacterSet();
    for (char32_t c : {U'\0', U'\u0378', U'\uFFFF', U'\U0010FFFF', U'\U000E0080'})
        EXPECT_TRUE(illegal.contains(c)) << quint32(c);
    // Control characters other than NUL and private use characters count as legal here; removing
    // controls takes more than this set.
    for (char32_t c : {U'a', U'\u0001', U'\uE000', U'\U0001F600'})
        EXPECT_FALSE(illegal.contains(c)) << quint32(c);

    // Upper case and the accented letter are members too, so the set is wider than lower-case
    // ASCII letters and digits.
    const VLCharacterSet bucketName = VLCharacterSet::validAmazonS3BucketNameSet();
    for (char32_t c : {U'a', U'Z', U'7', U'.', U'-', U'\u00E9'})
        EXPECT_TRUE(bucketName.contains(c)) << quint32(c);
    for (char32_t c : {U'_', U' ', U'/', U'@'})
        EXPECT_FALSE(bucketName.contains(c)) << quint32(c);
}

TEST(VLCharacterSet, DelimiterSetsAreNewOnEveryCall)
{
    // Not const, because the end of the test changes this copy.
    VLCharacterSet email = VLCharacterSet::emailDelimiterCharacterSet();
    for (char32_t c : {U' ', U'\n', U',', U';', U'\u2029', U'!'})
        EXPECT_TRUE(email.contains(c)) << quint32(c);
    // These characters occur inside addresses, so they must not end one, while the exclamation
    // mark above does.
    for (char32_t c : {U'@', U'_', U'.', U'-', U'a'})
        EXPECT_FALSE(email.contains(c)) << quint32(c);

    const VLCharacterSet url = VLCharacterSet::urlDelimiterCharacterSet();
    for (char32_t c : {U' ', U'\r', U'(', U')', U'{', U'}', U'[', U']'})
        EXPECT_TRUE(url.contains(c)) << quint32(c);
    // A comma may be part of a URL, although it ends an email address.
    EXPECT_FALSE(url.contains(U','));

    // One character is added and one removed, so a shared set would show the change in both
    // directions in the next calls.
    email.insert(U'a');
    email.removeCharactersInString(u" ");
    EXPECT_FALSE(VLCharacterSet::emailDelimiterCharacterSet().contains(U'a'));
    EXPECT_TRUE(VLCharacterSet::emailDelimiterCharacterSet().contains(U' '));
    // The removed space must not vanish from this other standard set either.
    EXPECT_TRUE(VLCharacterSet::whitespaceAndNewlineCharacterSet().contains(U' '));
}

// The result is an optional: an empty string is a valid answer, and no value means that the bytes
// could not be read.
TEST(VLStringText, StringWithCStringStopsAtZeroByteAndRefusesInvalidBytes)
{
    // The array has five bytes before its own terminator, so a length of 5 reaches past the zero
    // byte in the middle.
    const char text[] = "ab\0cd";
    EXPECT_EQ(VLString::stringWithCString(text, QStringConverter::Utf8, 5), QStringLiteral("ab"));
    // The length is an upper limit: here it ends the text before the zero byte does.
    EXPECT_EQ(VLString::stringWithCString(text, QStringConverter::Utf8, 1), QStringLiteral("a"));
    // A length of zero gives an empty string and not a missing value.
    EXPECT_EQ(VLString::stringWithCString(text, QStringConverter::Utf8, 0), QString());
    EXPECT_EQ(VLString::stringWithCString("caf\xE9", QStringConverter::Latin1, 4),
              QStringLiteral("caf\u00E9"));
    EXPECT_EQ(VLString::stringWithCString("caf\xC3\xA9", QStringConverter::Utf8, 5),
              QStringLiteral("caf\u00E9"));

    // In UTF-8 the byte E9 opens a sequence of three bytes, and nothing follows it. The same bytes
    // read as Latin-1 above are a good text.
    EXPECT_FALSE(VLString::stringWithCString("caf\xE9", QStringConverter::Utf8, 4).has_value());
    // A length that cuts a character in half leaves bytes that are not valid on their own.
    EXPECT_FALSE(VLString::stringWithCString("caf\xC3\xA9", QStringConverter::Utf8, 4).has_value());
    EXPECT_FALSE(VLString::stringWithCString(nullptr, QStringConverter::Utf8, 4).has_value());
}

TEST(VLStringText, RemovesNewlinesAndControlAndIllegalCharacters)
{
    // The tab survives, as it does not end a line, and the pair \r\n goes as two newlines.
    EXPECT_EQ(VLString::stringByRemovingNewlines(
                  QStringLiteral("a\nb\rc\u000Bd\u000Ce\u0085f\u2028g\u2029h\r\ni\tj")),
              QStringLiteral("abcdefghi\tj"));
    // Each newline alone is found too, and a text without one comes back as it is.
    for (const char16_t newline : {u'\n', u'\u000B', u'\u000C', u'\r', u'\u0085', u'\u2028', u'\u2029'})
        EXPECT_EQ(VLString::stringByRemovingNewlines(QStringLiteral("a") + QChar(newline) + u'b'),
                  QStringLiteral("ab"))
            << int(newline);
    EXPECT_EQ(VLString::stringByRemovingNewlines(QStringLiteral("https://example.com/a\tb\u00E9")),
              QStringLiteral("https://example.com/a\tb\u00E9"));

    // Holds a control character, a zero width space, an unassigned character, a noncharacter, a
    // tab and a language tag, which takes two units. The face and the accented letter must stay,
    // and unlike in the newline test the tab goes.
    const QString dirty = QStringLiteral("a\u0001b\u200Bc\u0378d\uFFFFe\t") + TextGrinning +
                          QString::fromUcs4(U"\U000E0001") + QStringLiteral("\u00E9");
    EXPECT_EQ(VLString::stringByRemovingControlAndIllegalCharacters(dirty),
              QStringLiteral("abcde") + TextGrinning + QStringLiteral("\u00E9"));
}

// The two faces share their first unit. Removal unit by unit would tear the second face apart and
// leave half of it behind.
TEST(VLStringText, RemovingCharactersInSetTakesSurrogatePairsWhole)
{
    const VLCharacterSet set = VLCharacterSet::fromString(TextGrinning);
    EXPECT_EQ(VLString::stringByRemovingCharactersInSet(
                  TextGrinning + QStringLiteral("x") + BeamingFace + TextGrinning, set),
              QStringLiteral("x") + BeamingFace);
}

// Works on a whole address: signs such as ?, &, = and # keep their meaning and stay, so a # in a
// file name is not escaped. A percent sign stays when two hex digits follow, as in %20; otherwise
// it becomes %25, which turns %4 into %254. Other characters are encoded by their UTF-8 bytes, so
// the accented e gives %C3%A9.
TEST(VLStringText, PercentEncodesWhatMayNotStandInAURL)
{
    const struct
    {
        QString text;
        QString encoded;
    } cases[] = {
        {QStringLiteral("http://host/my file \u00E9.mp3?a=b&c=d#top"),
         QStringLiteral("http://host/my%20file%20%C3%A9.mp3?a=b&c=d#top")},
        {QStringLiteral("https://u@host:8080/a%20b/[x]!$'()*+,;=~"),
         QStringLiteral("https://u@host:8080/a%20b/[x]!$'()*+,;=~")},
        {QStringLiteral("/100%.mp3 \"q\" <a> {b} |c| ^d\\"),
         QStringLiteral("/100%25.mp3%20%22q%22%20%3Ca%3E%20%7Bb%7D%20%7Cc%7C%20%5Ed%5C")},
        {QStringLiteral("%4"), QStringLiteral("%254")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLString::stringByPercentEncodingURLString(c.text), c.encoded) << c.text.toStdString();
}

// A separator at the end opens one more, empty line, so a single line feed gives two empty lines,
// while an empty text gives no line at all. The pair \r\n counts as one separator, but \n\r counts
// as two. Vertical tab and form feed do not split, although the newline removal above drops them.
TEST(VLStringText, SplitsIntoLinesWithoutTerminators)
{
    const struct
    {
        QString text;
        QStringList lines;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("a"), {QStringLiteral("a")}},
        {QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\n"), {QStringLiteral("a"), QString()}},
        {QStringLiteral("\n"), {QString(), QString()}},
        {QStringLiteral("a\r\rb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a\n\r b"), {QStringLiteral("a"), QString(), QStringLiteral(" b")}},
        {QStringLiteral("a\u2028b\u2029c\u0085d"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        {QStringLiteral("a\u000Bb\u000Cc"), {QStringLiteral("a\u000Bb\u000Cc")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLString::componentsSeparatedByLineSeparators(c.text), c.lines) << c.text.toStdString();
}

TEST(VLStringText, CaseInsensitiveTests)
{
    const QString text = QStringLiteral("My Feed");
    EXPECT_TRUE(VLString::startsWith(text, QStringLiteral("my f")));
    // The empty string is a start and an end of the text, but the search further down does not
    // find it.
    EXPECT_TRUE(VLString::startsWith(text, QString()));
    EXPECT_FALSE(VLString::startsWith(text, QStringLiteral("My Feeds")));
    EXPECT_FALSE(VLString::startsWith(text, QStringLiteral("feed")));
    EXPECT_TRUE(VLString::endsWith(text, QStringLiteral("FEED")));
    EXPECT_TRUE(VLString::endsWith(text, QString()));
    // The suffix is longer than the text, so the comparison must not begin before the text's first
    // character.
    EXPECT_FALSE(VLString::endsWith(text, QStringLiteral("All My Feed")));

    EXPECT_TRUE(VLString::containsString(QStringLiteral("my feed"), QStringLiteral("FEED")));
    // Ignoring case has to work for accented letters too, not just for ASCII.
    EXPECT_TRUE(VLString::containsString(QStringLiteral("\u00C9T\u00C9"), QStringLiteral("\u00E9t")));
    EXPECT_FALSE(VLString::containsString(QStringLiteral("my feed"), QString()));
    // Holds even where both are empty, so two equal strings do not always contain each other.
    EXPECT_FALSE(VLString::containsString(QString(), QString()));
    EXPECT_FALSE(VLString::containsString(QStringLiteral("my feed"), QStringLiteral("feeds")));

    EXPECT_TRUE(VLString::isCaseInsensitiveEqualToString(QStringLiteral("Feed"), QStringLiteral("fEED")));
    // A common beginning is not enough; the lengths must agree as well.
    EXPECT_FALSE(VLString::isCaseInsensitiveEqualToString(QStringLiteral("Feed"), QStringLiteral("Feeds")));
}

// The search goes on behind a match: for aa in aaaa it finds matches at 0 and 2 and counts 2,
// where overlapping matches would give 3. Case matters here, unlike in the tests above, so Abab
// holds ab once. An empty search string counts 0.
TEST(VLStringText, CountsOccurrencesWithoutOverlap)
{
    const struct
    {
        QString text;
        QString string;
        quint64 count;
    } cases[] = {
        {QStringLiteral("a//"), QStringLiteral("/"), 2},
        {QStringLiteral("ababab"), QStringLiteral("ab"), 3},
        {QStringLiteral("aaaa"), QStringLiteral("aa"), 2},
        {QStringLiteral("aaa"), QStringLiteral("aa"), 1},
        {QStringLiteral("Abab"), QStringLiteral("ab"), 1},
        {QStringLiteral("abc"), QString(), 0},
        {QStringLiteral("abc"), QStringLiteral("x"), 0},
        {QString(), QStringLiteral("x"), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLString::numberOfOccurencesOfString(c.text, c.string), c.count) << c.text.toStdString();
}

TEST(VLStringText, UUIDStringIsNewUpperCaseUUID)
{
    // Anchored at both ends and without lower-case digits or braces, unlike the form QUuid writes
    // by default.
    const QRegularExpression format(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QString first = VLString::UUIDString();
    EXPECT_TRUE(format.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, VLString::UUIDString());
    // A random (version 4) UUID of the standard variant, as other programs read it.
    const QUuid uuid(first);
    // The version and variant sit in fixed digits, which the pattern above does not check.
    EXPECT_EQ(uuid.version(), QUuid::Random);
    EXPECT_EQ(uuid.variant(), QUuid::DCE);
}

// Each thread draws from a generator of its own: threads started together must not repeat each other.
TEST(VLStringText, UUIDStringsOfConcurrentThreadsDiffer)
{
    constexpr int PerThread = 2000;
    // One list per thread, so the threads need no lock. The array does not move its elements,
    // which keeps the captured references valid.
    std::array<QStringList, 4> made;
    std::vector<std::thread> threads;
    for (QStringList &list : made)
        threads.emplace_back([&list] {
            for (int i = 0; i < PerThread; ++i)
                list.append(VLString::UUIDString());
        });
    // Joining comes before the lists are read, as the threads write to them until they end;
    // destroying a thread that was not joined would end the program.
    for (std::thread &thread : threads)
        thread.join();
    // A set drops repeats, so its size tells whether two threads, or one thread twice, made the
    // same UUID.
    QSet<QString> all;
    for (const QStringList &list : made)
        for (const QString &uuid : list) {
            EXPECT_TRUE(VLString::isUUIDString(uuid)) << uuid.toStdString();
            all.insert(uuid);
        }
    // Four lists of 2000 must give 8000 different strings.
    EXPECT_EQ(all.size(), qsizetype(made.size()) * PerThread);
}

// Just the layout counts: 36 characters, hyphens in their four places and upper-case hex digits
// elsewhere. The version is not looked at, since the accepted row has a 6 where a random UUID has
// a 4. A path fails even when its hyphens stand in the right places.
TEST(VLStringText, IsUUIDStringAcceptsOnlyUpperCaseUUIDs)
{
    const struct
    {
        QString text;
        bool accepted;
    } cases[] = {
        {QStringLiteral("0A1B2C3D-4E5F-6789-ABCD-EF0123456789"), true},
        {QStringLiteral("0a1b2c3d-4e5f-6789-abcd-ef0123456789"), false},
        {QStringLiteral("0A1B2C3D-4E5F-6789-ABCD-EF012345678"), false},
        {QStringLiteral("0A1B2C3D-4E5F-6789-ABCD-EF01234567890"), false},
        {QStringLiteral("0A1B2C3D4E5F-6789-ABCD-EF0123456789-"), false},
        {QStringLiteral("0A1B2C3D-4E5F-6789-ABCD-EF012345678G"), false},
        {QStringLiteral("{A1B2C3D-4E5F-6789-ABCD-EF012345678}"), false},
        // Characters whose low byte is a hex digit or a hyphen must not pass.
        {QStringLiteral("0A1B2C3D-4E5F-6789-ABCD-EF012345678") + QChar(0x0141), false},
        {QStringLiteral("0A1B2C3D") + QChar(0x012D) + QStringLiteral("4E5F-6789-ABCD-EF0123456789"), false},
        {QStringLiteral("../../../../../../../../../../../x/y"), false},
        {QStringLiteral("0A1B2C3D-4E5F-6789-ABCD-EF01/../x/aa"), false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLString::isUUIDString(c.text), c.accepted) << c.text.toStdString();
    // Ties the two functions together: what one makes the other must accept.
    EXPECT_TRUE(VLString::isUUIDString(VLString::UUIDString()));
}

// Runs its tests once per language, because the collation behind the comparison may differ with
// the default locale.
class VLStringFilenameCompare : public ::testing::TestWithParam<QLocale::Language>
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(GetParam())); }
    // Needed because tests that run later in this process would otherwise inherit the language.
    void TearDown() override { QLocale::setDefault(m_savedLocale); }

private:
    // A QLocale made without arguments copies the current default. The member is made with the
    // fixture, before SetUp, so it holds the locale from before the change.
    QLocale m_savedLocale;
};

TEST_P(VLStringFilenameCompare, OrdersNumbersByValueAndIsNeverEqualForDifferentNames)
{
    using VLString::filenameCompare;
    // Compared character by character, 10 would come first, as 1 sorts before 2.
    EXPECT_EQ(filenameCompare(QStringLiteral("file 2"), QStringLiteral("file 10")),
              std::strong_ordering::less);
    EXPECT_EQ(filenameCompare(QStringLiteral("file 10"), QStringLiteral("file 2")),
              std::strong_ordering::greater);
    // By code value the capital B would come before the small a.
    EXPECT_EQ(filenameCompare(QStringLiteral("apple"), QStringLiteral("Banana")), std::strong_ordering::less);
    EXPECT_EQ(filenameCompare(QStringLiteral("file"), QStringLiteral("file")), std::strong_ordering::equal);

    // Which of the two comes first is left to the locale; the test asks just that they differ and
    // that swapping them reverses the answer.
    const auto upperFirst = filenameCompare(QStringLiteral("File"), QStringLiteral("file"));
    EXPECT_NE(upperFirst, std::strong_ordering::equal);
    // Comparing the literal 0 with an ordering gives the reverse ordering, so less becomes
    // greater.
    EXPECT_EQ(filenameCompare(QStringLiteral("file"), QStringLiteral("File")), 0 <=> upperFirst);

    // Case and width set names apart only when nothing else does.
    QStringList names = {QStringLiteral("b"), QStringLiteral("\uFF41"), QStringLiteral("A 10"),
                         QStringLiteral("a 9"), QStringLiteral("A")};
    // Sorting needs a consistent order, so the comparison must not contradict itself between
    // pairs.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return VLString::filenameCompare(a, b) < 0; });
    // Next to each other, since 9 is less than 10 and the capital letter does not count while the
    // numbers differ.
    EXPECT_EQ(names.indexOf(QStringLiteral("a 9")) + 1, names.indexOf(QStringLiteral("A 10")));
    EXPECT_LT(names.indexOf(QStringLiteral("A 10")), names.indexOf(QStringLiteral("b")));
    // The full-width letter counts as a plain a, and a name that is the beginning of another comes
    // first. The sorted list is the two forms of a, then a 9, A 10 and b.
    EXPECT_LT(names.indexOf(QStringLiteral("\uFF41")), names.indexOf(QStringLiteral("a 9")));
    EXPECT_LT(names.indexOf(QStringLiteral("A")), names.indexOf(QStringLiteral("a 9")));
}

// The C locale stands beside two real languages, so the rules above must hold without the help of
// a language's own collation.
INSTANTIATE_TEST_SUITE_P(Locales, VLStringFilenameCompare,
                         ::testing::Values(QLocale::English, QLocale::German, QLocale::C));

// These functions change the string they are given instead of returning a new one.
TEST(VLStringText, MutableOperations)
{
    QString text = QStringLiteral("first");
    // The line break goes behind the new text and none before it, so the first text runs straight
    // into the second.
    VLString::appendLine(text, QStringLiteral("second"));
    EXPECT_EQ(text, QStringLiteral("firstsecond\n"));

    text = QStringLiteral("a\nb\r\nc");
    // Replaces character by character, so \r\n leaves two spaces.
    VLString::replaceCharactersInSet(text, VLCharacterSet::newlineCharacterSet(), QStringLiteral(" "));
    EXPECT_EQ(text, QStringLiteral("a b  c"));

    // The inserted text is not searched again.
    text = QStringLiteral("aXa");
    // The replacement contains the character searched for; looking at it again would go on without
    // end.
    VLString::replaceCharactersInSet(text, VLCharacterSet::fromString(u"a"), QStringLiteral("aa"));
    EXPECT_EQ(text, QStringLiteral("aaXaa"));

    text = QStringLiteral(" \t\n text \u00A0\r\n");
    // Line breaks and the no-break space are trimmed as well as blanks and tabs.
    VLString::trimWhitespace(text);
    EXPECT_EQ(text, QStringLiteral("text"));
}

// Repeats are counted in whole copies from the left. With aa, the text aaaaa is two copies and one
// a, which leaves aaa; the text aaa is one copy and one a, so nothing changes. Copies with
// something between them stay, as in ab-ab, and an empty string leaves the text as it is.
TEST(VLStringText, CollapsesConsecutiveRepeats)
{
    const struct
    {
        QString text;
        QString string;
        QString collapsed;
    } cases[] = {
        {QStringLiteral("a   b  c"), QStringLiteral(" "), QStringLiteral("a b c")},
        {QStringLiteral("x///y//z"), QStringLiteral("/"), QStringLiteral("x/y/z")},
        {QStringLiteral("//x//"), QStringLiteral("/"), QStringLiteral("/x/")},
        {QStringLiteral("ababab-ab"), QStringLiteral("ab"), QStringLiteral("ab-ab")},
        {QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("aaa")},
        {QStringLiteral("aaaaa"), QStringLiteral("aa"), QStringLiteral("aaa")},
        {QStringLiteral("a  b"), QString(), QStringLiteral("a  b")},
    };
    for (const auto &c : cases) {
        // The table row is const and the function writes to its argument, so it works on a copy.
        QString text = c.text;
        VLString::removeDuplicateConsecutiveOccurrencesOfString(text, c.string);
        EXPECT_EQ(text, c.collapsed) << c.text.toStdString();
    }
}
