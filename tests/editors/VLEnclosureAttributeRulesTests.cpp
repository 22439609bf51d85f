/*
 * Checks the rules that derive an enclosure's attributes: its type, total size and duration, the
 * files that may be chosen, the names and versions an application gives, the tags for a media
 * file, and the error to show. Most rules are plain functions tried with tables of inputs and
 * expected values. Those for applications read real folders, whose property lists are written by
 * Python from an expression in the table.
 */
#include "VLTestSupport.h"

#include "editors/VLEnclosureAttributeRules.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace VLEnclosureAttributeRules;

// An application folder whose Info.plist Python's plistlib writes from the expression (none: no list).
QString makeApplication(const QString &folder, const QString &name, const QString &plistExpression)
{
    // An empty expression still makes the folder with its Contents but writes no Info.plist. The
    // expression is pasted in as Python source, so a case may also give a list or a computed
    // value. The folder is checked with EXPECT because GoogleTest's ASSERT macros cannot be used
    // in a function that returns a value.
    const QString path = folder + u'/' + name;
    EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents/MacOS")));
    if (!plistExpression.isEmpty())
        VLTest::runPython(QStringLiteral("import plistlib, sys\n"
                                         "with open(sys.argv[1], 'wb') as f:\n"
                                         "    plistlib.dump(%1, f)\n")
                              .arg(plistExpression),
                          {path + QStringLiteral("/Contents/Info.plist")});
    return path;
}

} // namespace

TEST(VLEnclosureAttributeRules, FilesAreTypedByTheirNames)
{
    // The paths lead into a folder that is not made here, so the types come from the names alone.
    // Upper case makes no difference, and an unknown or missing suffix gives the general binary
    // type.
    const struct
    {
        const char *name;
        const char *type;
    } cases[] = {
        {"book.pdf", "application/pdf"},   {"Book.PDF", "application/pdf"},
        {"novel.epub", "document/x-epub"}, {"show.mp3", "audio/mpeg"},
        {"blob.xyzzy", "application/octet-stream"}, {"noextension", "application/octet-stream"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mimeTypeForFile(QStringLiteral("/nowhere/") + QLatin1String(c.name)), QLatin1String(c.type)) << c.name;
}

TEST(VLEnclosureAttributeRules, TheAddressDecidesTheTypeOfMPEG4AudioAndVideo)
{
    // The suffix is taken from the address's path, so a query such as ?x=1 does not disturb it. It
    // is recognised in either case, but an audio type repeats it as written, M4A giving
    // audio/x-M4A, while M4v gives video/x-m4v. Other addresses keep the type the server named.
    const struct
    {
        const char *url;
        const char *expected;
    } cases[] = {
        {"http://a.example/show.m4a", "audio/x-m4a"},
        {"http://a.example/show.M4A", "audio/x-M4A"},
        {"http://a.example/book.m4b?x=1", "audio/x-m4b"},
        {"http://a.example/film.M4v", "video/x-m4v"},
        {"http://a.example/show.mp3", "server/type"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(webMIMEType(QUrl(QLatin1String(c.url)), QStringLiteral("server/type")), QLatin1String(c.expected))
            << c.url;
}

TEST(VLEnclosureAttributeRules, ContentRangesTellTheirTotal)
{
    // The total is the number after the slash, and blanks around the header are ignored. A star
    // means that the server does not know the total, and a unit other than bytes is not accepted;
    // both give no value rather than 0.
    EXPECT_EQ(totalOfContentRange("bytes 0-0/1234"), 1234u);
    EXPECT_EQ(totalOfContentRange(" bytes 0-0/5 "), 5u);
    EXPECT_EQ(totalOfContentRange("bytes 0-0/*"), std::nullopt);
    EXPECT_EQ(totalOfContentRange("items 0-0/7"), std::nullopt);
    EXPECT_EQ(totalOfContentRange(""), std::nullopt);
}

TEST(VLEnclosureAttributeRules, DurationsAreCutToWholeSecondsAndSplit)
{
    // 3725.9 is cut to 3725, which is 3600 + 2 * 60 + 5. Likewise 59.99 stays at 59 seconds and is
    // not rounded up to a minute.
    EXPECT_EQ(durationOfSeconds(3725.9), (Duration{1, 2, 5}));
    EXPECT_EQ(durationOfSeconds(59.99), (Duration{0, 0, 59}));
    EXPECT_EQ(durationOfSeconds(0), (Duration{0, 0, 0}));
    // Hours are not carried into days: 90061 is 25 * 3600 + 60 + 1.
    EXPECT_EQ(durationOfSeconds(90061), (Duration{25, 1, 1}));
    // A length that is negative, infinite or not a number gives no duration. Converting the last
    // two to an integer is undefined in C++, so they have to be turned away before the cut.
    EXPECT_EQ(durationOfSeconds(-1), std::nullopt);
    EXPECT_EQ(durationOfSeconds(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(durationOfSeconds(std::nan("")), std::nullopt);
}

TEST(VLEnclosureAttributeRules, FoldersAreTakenOnlyAsApplicationsOfAnAppcast)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString application =
        makeApplication(folder, QStringLiteral("Tool.app"), QStringLiteral("{'CFBundleVersion': '42'}"));
    const QString listless = makeApplication(folder, QStringLiteral("Empty.app"), {});
    const QString notDictionary = makeApplication(folder, QStringLiteral("List.app"), QStringLiteral("['a']"));
    const QString plain = folder + QStringLiteral("/plain");
    QDir().mkpath(plain);
    const QString file = folder + QStringLiteral("/file.zip");
    // Opening for writing creates the empty file; the temporary object closes it at the end of the
    // line.
    QFile(file).open(QIODevice::WriteOnly);

    // The suffix .app is not enough: without a dictionary in Info.plist the folder counts as a
    // plain one. Enabled in the dialog does not mean accepted either, as plain folders are enabled
    // everywhere and accepted nowhere. A real application outside an appcast is both disabled and
    // refused.
    const struct
    {
        QString path;
        bool application, acceptedInAppcast, acceptedElsewhere, enabledInAppcast, enabledElsewhere;
    } cases[] = {
        {application, true, true, false, true, false},
        {listless, false, false, false, true, true},
        {notDictionary, false, false, false, true, true},
        {plain, false, false, false, true, true},
        {file, false, true, true, true, true},
    };
    for (const auto &c : cases) {
        const std::string name = c.path.toStdString();
        EXPECT_EQ(isApplicationBundle(c.path), c.application) << name;
        EXPECT_EQ(shouldAcceptEnclosureFile(c.path, true), c.acceptedInAppcast) << name;
        EXPECT_EQ(shouldAcceptEnclosureFile(c.path, false), c.acceptedElsewhere) << name;
        EXPECT_EQ(fileDialogShouldEnable(c.path, true), c.enabledInAppcast) << name;
        EXPECT_EQ(fileDialogShouldEnable(c.path, false), c.enabledElsewhere) << name;
    }
}

TEST(VLEnclosureAttributeRules, AnApplicationNamesItselfOnlyWithTextVersions)
{
    const QString folder = VLTest::makeTemporaryFolder();
    // The number 42 and the array are not text, so they count as missing. An empty short version
    // makes the title and the archive name fall back on 42. The last list has a proper version,
    // but its padding of 2 MiB makes it too large to be used, so it gives nothing.
    const struct
    {
        const char *plist;
        const char *title;
        const char *version;
        const char *shortVersion;
        const char *archive;
    } cases[] = {
        {"{'CFBundleVersion': '42', 'CFBundleShortVersionString': '1.2'}", "Tool 1.2", "42", "1.2", "Tool_1.2.zip"},
        {"{'CFBundleVersion': '42', 'CFBundleShortVersionString': ''}", "Tool 42", "42", "", "Tool_42.zip"},
        {"{'CFBundleVersion': '42'}", "Tool 42", "42", "", "Tool_42.zip"},
        {"{'CFBundleVersion': 42, 'CFBundleShortVersionString': ['1.2']}", "", "", "", "Tool.zip"},
        {"['CFBundleVersion', '42']", "", "", "", "Tool.zip"},
        {"{'Padding': 'x' * (2 * 1024 * 1024), 'CFBundleVersion': '42'}", "", "", "", "Tool.zip"},
    };
    for (const auto &c : cases) {
        const QString application =
            makeApplication(VLTest::makeTemporaryFolder(), QStringLiteral("Tool.app"), QLatin1String(c.plist));
        const ApplicationInfo info = applicationInfo(application);
        // The display name comes from the folder and so holds in every case, while the title stays
        // empty without a version.
        EXPECT_EQ(info.displayName, QStringLiteral("Tool")) << c.plist;
        EXPECT_EQ(info.title(), QLatin1String(c.title)) << c.plist;
        EXPECT_EQ(info.version, QLatin1String(c.version)) << c.plist;
        EXPECT_EQ(info.shortVersionString, QLatin1String(c.shortVersion)) << c.plist;
        EXPECT_EQ(defaultArchiveName(application), QLatin1String(c.archive)) << c.plist;
    }
    EXPECT_EQ(defaultArchiveName(folder), QFileInfo(folder).fileName() + QStringLiteral(".zip"));
}

TEST(VLEnclosureAttributeRules, TheArtistFallsBackAndTheYearNeedsTheAutomaticDate)
{
    TagSources sources;
    // The item's own iTunes author is left empty, so the feed's iTunes author is expected, ahead
    // of the item's plain author.
    sources.itemTitle = QStringLiteral("Episode");
    sources.feedITunesAuthor = QStringLiteral("Feed Voice");
    sources.itemAuthor = QStringLiteral("Writer");
    sources.feedTitle = QStringLiteral("Show");
    sources.currentYear = 2026;
    TagValues values = tagValues(sources);
    EXPECT_EQ(values.name, QStringLiteral("Episode"));
    EXPECT_EQ(values.artist, QStringLiteral("Feed Voice"));
    EXPECT_EQ(values.album, QStringLiteral("Show"));
    EXPECT_EQ(values.genre, QStringLiteral("Podcast"));
    // The current year is given, but without the automatic date the year stays 0, meaning none.
    EXPECT_EQ(values.year, 0);

    sources.itemITunesAuthor = QStringLiteral("Item Voice");
    sources.autoUpdatePubDate = true;
    values = tagValues(sources);
    EXPECT_EQ(values.artist, QStringLiteral("Item Voice"));
    EXPECT_EQ(values.year, 2026);

    // With both iTunes authors gone the plain author is the last resort; after that the artist is
    // empty, and the feed's title is not used in its place.
    sources.itemITunesAuthor.clear();
    sources.feedITunesAuthor.clear();
    EXPECT_EQ(tagValues(sources).artist, QStringLiteral("Writer"));
    sources.itemAuthor.clear();
    EXPECT_TRUE(tagValues(sources).artist.isEmpty());
}

TEST(VLEnclosureAttributeRules, OneEnclosureErrorIsShownItselfSeveralAsTheirCount)
{
    const VLError urlError = VLError::withDescription(QStringLiteral("Item Enclosure"), 1, QStringLiteral("No URL"));
    const VLError typeError = VLError::withDescription(QStringLiteral("Item Enclosure"), 2, QStringLiteral("No type"));
    const VLError fileError = VLError::withDescription(QStringLiteral("Upload"), 3, QStringLiteral("No file"));
    // Packs the errors of one part into a map of its own and wraps it in a QVariant, since the
    // outer map keeps such a nested map under the part's key.
    const auto errorsOf = [](const QList<std::pair<QString, VLError>> &entries) {
        VLValidationErrors errors;
        for (const auto &[key, error] : entries)
            VLValidation::addError(errors, key, error);
        return QVariant(errors);
    };

    EXPECT_TRUE(enclosureErrorToShow({}).isNull());
    const VLValidationErrors oneUpload{{QStringLiteral("enclosureUpload"), errorsOf({{"localFile", fileError}})}};
    // A single error is passed on unchanged, even when it belongs to the upload and not to the
    // enclosure itself.
    EXPECT_EQ(enclosureErrorToShow(oneUpload).localizedDescription(), QStringLiteral("No file"));

    // Two errors of the enclosure and one of the upload make 3. The title's error is in the same
    // map but is not counted.
    const VLValidationErrors three{
        {QStringLiteral("enclosure"), errorsOf({{"url", urlError}, {"type", typeError}})},
        {QStringLiteral("enclosureUpload"), errorsOf({{"localFile", fileError}})},
        {QStringLiteral("title"), QVariant::fromValue(urlError)}};
    EXPECT_EQ(enclosureErrorCount(three), 3);
    // With more than one error the result is a new one that gives the count and tells the user
    // where to look, and none of the single descriptions appears in it.
    const VLError summary = enclosureErrorToShow(three);
    EXPECT_EQ(summary.domain(), QStringLiteral("Item Enclosure"));
    EXPECT_EQ(summary.code(), 10001);
    EXPECT_EQ(summary.localizedDescription(), QStringLiteral("There are 3 errors with this enclosure."));
    EXPECT_EQ(summary.localizedFailureReason(), QStringLiteral("Expand the Enclosure view to review the errors."));
}
