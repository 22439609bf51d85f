/*
 * Checks the functions that make file names fit for upload or for local disk, find a free name in
 * a folder, and build or relate paths. Upload names depend on a style number kept in the shared
 * user defaults, so those tests use a fixture that sets it and clears it afterwards. The
 * unique-name test works on real files in a temporary folder, while the path and prefix tests only
 * compare strings.
 */
#include "model/VLStringFileNames.h"

#include "platform/VLUserDefaults.h"

#include "VLTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Lies outside the Basic Multilingual Plane, so it takes two UTF-16 units; the length tests below
// rely on that.
const QString Grinning = QString::fromUcs4(U"\U0001F600");

class VLStringOnlineFileName : public ::testing::Test
{
protected:
    // The defaults outlive a single test, so a style left behind would change the results of
    // whichever test runs next.
    void TearDown() override
    {
        VLUserDefaults::standardUserDefaults().removeObjectForKey(VLString::GeneratedFilenameStyleKey);
    }

    static void setStyle(qint64 style)
    {
        VLUserDefaults::standardUserDefaults().setObject(style, VLString::GeneratedFilenameStyleKey);
    }
};

// ASSERT_TRUE returns from this helper alone, so the calling test carries on after a failure. The
// empty file is closed when QFile goes out of scope.
void touch(const QString &folder, const QString &name)
{
    QFile file(folder + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
}

} // namespace

TEST_F(VLStringOnlineFileName, FollowsTheGeneratedFilenameStyle)
{
    const QString name = QStringLiteral("My Episode #1?.MP3");
    // Styles 0 and 1 lower the case of name and extension and join words with their separator.
    // Style 2 keeps the case and closes the gaps, and style 3 changes nothing. An unknown number
    // such as 7 behaves like 2.
    const struct
    {
        qint64 style;
        const char *expected;
        const char *separator;
    } cases[] = {
        {0, "my-episode-1.mp3", "-"},  {1, "my_episode_1.mp3", "_"}, {2, "MyEpisode1.MP3", ""},
        {3, "My Episode #1?.MP3", ""}, {7, "MyEpisode1.MP3", ""},
    };
    for (const auto &c : cases) {
        setStyle(c.style);
        EXPECT_EQ(VLString::stringSanitizedForOnlineFileName(name), QString::fromUtf8(c.expected)) << c.style;
        EXPECT_EQ(VLString::onlineFilenameSeparator(), QString::fromUtf8(c.separator)) << c.style;
    }

    // With no stored value the result is that of style 0.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(VLString::GeneratedFilenameStyleKey);
    EXPECT_EQ(VLString::stringSanitizedForOnlineFileName(name), QStringLiteral("my-episode-1.mp3"));
    EXPECT_EQ(VLString::onlineFilenameSeparator(), QStringLiteral("-"));
}

TEST_F(VLStringOnlineFileName, RemovesWhatServersDoNotTakeFromTheNameButNotFromTheExtension)
{
    // Style 2 keeps case and adds no separators, so what is missing from the result was removed by
    // the cleaning itself.
    setStyle(2);
    // An unwanted character stands before or between the letters a to p, including quotes, control
    // characters, a line separator and the unassigned U+0378. The emoji is an assigned character
    // and survives, and so does the "#" in the extension.
    const QString name =
        QStringLiteral("~a#b'c\"d\u201De\u201Cf\u2019g\u2018h?i&j,k`l\u0007m\nn\u2028o\u0378p") + Grinning +
        QStringLiteral(".M#4a");
    EXPECT_EQ(VLString::stringSanitizedForOnlineFileName(name),
              QStringLiteral("abcdefghijklmnop") + Grinning + QStringLiteral(".M#4a"));
    EXPECT_EQ(VLString::stringSanitizedForOnlineFileName(QStringLiteral("No Extension")),
              QStringLiteral("NoExtension"));
    // A leading dot does not start an extension: the space after it is removed, which would not
    // happen inside an extension.
    EXPECT_EQ(VLString::stringSanitizedForOnlineFileName(QStringLiteral(".hidden file")),
              QStringLiteral(".hiddenfile"));
}

TEST_F(VLStringOnlineFileName, CutsTheNameBeforeTheExtensionTo50Units)
{
    // The limit covers the part before the extension, so 60 letters plus ".Mp3" end up as 50 plus
    // 4 units.
    setStyle(2);
    const QString stem(60, QLatin1Char('A'));
    EXPECT_EQ(VLString::stringSanitizedForOnlineFileName(stem + QStringLiteral(".Mp3")),
              QString(50, QLatin1Char('A')) + QStringLiteral(".Mp3"));
    EXPECT_EQ(VLString::stringSanitizedForOnlineFileName(stem), QString(50, QLatin1Char('A')));

    setStyle(0);
    // The separator counts towards the limit: 30 letters, one hyphen and 19 letters make 50.
    EXPECT_EQ(VLString::stringSanitizedForOnlineFileName(QString(30, QLatin1Char('B')) + QLatin1Char(' ') +
                                                         QString(29, QLatin1Char('C')) +
                                                         QStringLiteral(".MP3")),
              QString(30, QLatin1Char('b')) + QLatin1Char('-') + QString(19, QLatin1Char('c')) +
                  QStringLiteral(".mp3"));

    // The cut falls inside a surrogate pair: the whole character goes.
    setStyle(2);
    // The emoji fills units 50 and 51. Keeping unit 50 alone would leave half a pair, so the stem
    // ends up with 49 units.
    const QString split = QString(49, QLatin1Char('x')) + Grinning + QStringLiteral("yz.txt");
    EXPECT_EQ(VLString::stringSanitizedForOnlineFileName(split),
              QString(49, QLatin1Char('x')) + QStringLiteral(".txt"));
    // Here the emoji fills units 49 and 50 and just fits; only "yz" is cut.
    const QString fits = QString(48, QLatin1Char('x')) + Grinning + QStringLiteral("yz.txt");
    EXPECT_EQ(VLString::stringSanitizedForOnlineFileName(fits),
              QString(48, QLatin1Char('x')) + Grinning + QStringLiteral(".txt"));
}

TEST(VLStringFileNames, SanitizesLocalFileNames)
{
    // Blanks are trimmed before the name is cut at its first line break, otherwise "\n .x" would
    // come out empty. They are trimmed again after the cut, as "one \t\r\ntwo" shows. Slash,
    // colon, tilde and a first leading dot each become a hyphen. A name of blanks alone gives an
    // empty string, so callers must be ready for one.
    const struct
    {
        QString name;
        QString sanitized;
    } cases[] = {
        {QStringLiteral("  My/Feed: News~ \nsecond line"), QStringLiteral("My-Feed- News-")},
        {QStringLiteral(".profile"), QStringLiteral("-profile")},
        {QStringLiteral("..x"), QStringLiteral("-.x")},
        {QStringLiteral("\n .x"), QStringLiteral("-x")},
        {QStringLiteral("a.b.c"), QStringLiteral("a.b.c")},
        {QStringLiteral("one\u2028two"), QStringLiteral("one")},
        {QStringLiteral("one \t\r\ntwo"), QStringLiteral("one")},
        {QStringLiteral("\u00A0\t x \t"), QStringLiteral("x")},
        {QStringLiteral("   "), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLString::stringSanitizedForFileName(c.name), c.sanitized) << c.name.toStdString();
}

TEST(VLStringFileNames, MakesNamesUniqueIgnoringCaseAndNormalisation)
{
    const QString folder = VLTest::makeTemporaryFolder();
    // "Feed 1.xml" occupies the first number that would be tried for "Feed.xml", which forces the
    // search on to 2.
    for (const char *name :
         {"Feed.xml", "Feed 1.xml", "Notes", "caf\u0065\u0301.xml", "README.TXT", ".hidden"})
        touch(folder, QString::fromUtf8(name));
    // Folders occupy names just as files do, so "folder" below must move on to "folder 1".
    QDir(folder).mkdir(QStringLiteral("Folder"));

    // The number goes before the extension, or at the end if there is none; ".hidden" counts as
    // having none. Names are compared without regard to case, but the result keeps the caller's
    // spelling: "feed.XML" clashes with both "Feed.xml" and "Feed 1.xml" and becomes "feed 2.XML".
    const struct
    {
        const char *name;
        const char *unique;
    } cases[] = {
        {"Feed.xml", "Feed 2.xml"},
        {"feed.XML", "feed 2.XML"},
        {"Notes", "Notes 1"},
        {"Caf\u00E9.xml", "Caf\u00E9 1.xml"}, // composed, while the folder holds the decomposed form
        {"readme.txt", "readme 1.txt"},
        {"folder", "folder 1"},
        {".hidden", ".hidden 1"},
        {"Free.xml", "Free.xml"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLString::makeFilenameUniqueInDirectory(QString::fromUtf8(c.name), folder),
                  QString::fromUtf8(c.unique))
            << c.name;

    // In a folder that does not exist nothing can clash, so the name comes back as given.
    EXPECT_EQ(VLString::makeFilenameUniqueInDirectory(QStringLiteral("Feed.xml"),
                                                      folder + QStringLiteral("/missing")),
              QStringLiteral("Feed.xml"));
}

TEST(VLStringFileNames, RelativePaths)
{
    // Shared leading components are dropped, and each one left over in the base becomes "..": from
    // "/a/b" to "/a/x" only "b" is left, giving "../x". Trailing slashes make no difference, equal
    // paths give an empty string, and a target that is not absolute is returned as it is.
    const struct
    {
        const char *base;
        const char *target;
        const char *relative;
    } cases[] = {
        {"/a/b", "/a/b/c", "c"},
        {"/a/b", "/a/b/c/", "c"},
        {"/a/b", "/a/x", "../x"},
        {"/a/b", "/a/b", ""},
        {"/a/b/", "/a/b/c/d", "c/d"},
        {"/a/b", "foo/bar", "foo/bar"},
        {"/a/b/c", "/", "../../.."},
        {"/", "/a", "a"},
        {"/a/b", "/x/y", "../../x/y"},
        {"/b", "/a/b", "../a/b"}, // the target ends with the base, which says nothing
        {"/pub/www", "/var/pub/www", "../../var/pub/www"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLString::relativePathFromPath(QString::fromUtf8(c.base), QString::fromUtf8(c.target)),
                  QString::fromUtf8(c.relative))
            << c.base << " " << c.target;
}

TEST(VLStringFileNames, AppendsPathComponentsWithOneSlashBetween)
{
    using VLString::stringByAppendingPathComponents;
    EXPECT_EQ(
        stringByAppendingPathComponents(QStringLiteral("/a"), {QStringLiteral("b"), QStringLiteral("c.xml")}),
        QStringLiteral("/a/b/c.xml"));
    // Slashes around a component are stripped before joining, so neither a double nor a trailing
    // slash appears.
    EXPECT_EQ(stringByAppendingPathComponents(QStringLiteral("/a/"), {QStringLiteral("/b/")}),
              QStringLiteral("/a/b"));
    EXPECT_EQ(stringByAppendingPathComponents(QStringLiteral("/"), {QStringLiteral("a")}),
              QStringLiteral("/a"));
    // An empty base must not yield a leading slash, which would turn a relative path into an
    // absolute one.
    EXPECT_EQ(stringByAppendingPathComponents(QString(), {QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("a/b"));
    // Empty components are skipped and leave no double slash.
    EXPECT_EQ(stringByAppendingPathComponents(QStringLiteral("a"), {QString(), QStringLiteral("b")}),
              QStringLiteral("a/b"));
    // With nothing to append the base is returned untouched, its trailing slash included.
    EXPECT_EQ(stringByAppendingPathComponents(QStringLiteral("x/"), {}), QStringLiteral("x/"));
}

TEST(VLStringFileNames, RecognisesNamespacePrefixesAndEmailAddresses)
{
    // The prefix must be followed directly by a colon and match in case; the bare word is not
    // enough.
    EXPECT_TRUE(VLString::hasNamespacePrefix(QStringLiteral("itunes:author"), QStringLiteral("itunes")));
    EXPECT_FALSE(VLString::hasNamespacePrefix(QStringLiteral("itunesauthor"), QStringLiteral("itunes")));
    EXPECT_FALSE(VLString::hasNamespacePrefix(QStringLiteral("itunes"), QStringLiteral("itunes")));
    EXPECT_FALSE(VLString::hasNamespacePrefix(QStringLiteral("ITUNES:author"), QStringLiteral("itunes")));
    EXPECT_FALSE(VLString::hasNamespacePrefix(QStringLiteral("media:title"), QStringLiteral("itunes")));

    // This is a loose test, not address validation: the rows fit a rule that the first "@" has
    // text before it and at least one character after it. So "a@@" passes, while "@a@b" fails.
    for (const char *yes : {"a@b", "name@example.com", "a@@"})
        EXPECT_TRUE(VLString::containsEmailAddress(QString::fromUtf8(yes))) << yes;
    for (const char *no : {"@name", "name@", "name", "", "@", "@a@b"})
        EXPECT_FALSE(VLString::containsEmailAddress(QString::fromUtf8(no))) << no;
}
