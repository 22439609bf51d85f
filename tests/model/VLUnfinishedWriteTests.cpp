// Saves cut short by a kill, and the clean-up of what they and older writers left, on a real package.

#include "VLLibraryPeer.h"
#include "VLLibraryTestFixture.h"

#include "platform/VLAtomicFileWriter.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"

#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QByteArray UnfinishedWriteChannelFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Show</title><link>https://example.com/</link>
<description>Episodes</description>
<item><title>Episode</title><guid isPermaLink="false">episode</guid></item>
</channel></rss>
)";

// Sets the modification time of the file (not of a link's target) this many seconds back.
void backdateEntry(const QString &path, int seconds)
{
    // The first entry is the access time, the second the modification time. AT_SYMLINK_NOFOLLOW
    // ages a link itself rather than the file it leads to. A failed ASSERT ends only this helper,
    // not the test that called it.
    const timespec times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString();
}

// The files below the folder, as paths relative to it.
QStringList packageFilesBelow(const QString &folder)
{
    // QDir::Hidden is needed because the writer's temporary files start with a dot; without it a
    // leftover would go unseen by the tests.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// The one file in the folder that is not hidden.
QString onlyVisibleFileIn(const QString &folder)
{
    // Without QDir::Hidden, entryList leaves out dot files, so a temporary file beside the record
    // doesn't count. No file and two or more files both give an empty string.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    return names.size() == 1 ? folder + u'/' + names.first() : QString();
}

} // namespace

// Each test starts with makeSavedLibrary(), which leaves a package on disk and no library open in
// this process, so that a peer process or the manager can then open or rebuild it.
class VLUnfinishedWriteTest : public VLLibraryTestFixture
{
protected:
    // A saved library with one feed ("world.rss", one item "episode"), closed again; answers the feed's
    // identifier.
    QString makeSavedLibrary()
    {
        auto library = installNewLibrary(true);
        const auto feed =
            placedFeed(*library->rootFolder(), QStringLiteral("world.rss"), UnfinishedWriteChannelFile);
        VLError error;
        EXPECT_TRUE(manager().saveFullLibrary(&error)) << error.toString().toStdString();
        // The queue is drained before the library is let go, so that no queued operation is still
        // at work when a test changes the package.
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        const QString identifier = feed->libraryObjectIdentifier();
        manager().setLibrary(nullptr);
        return identifier;
    }

    QString feedsPath() const { return m_folder + QStringLiteral("/Feeds"); }
    QString feedFolderPath(const QString &feed) const
    {
        return packagePath() + QStringLiteral("/Feed Data/") + feed + QStringLiteral(".vlfeed");
    }
};

// Kills a peer process at four points of a save for each of four kinds of file, 16 rounds in all.
// After each kill a fresh peer opens the package; the file must then hold one whole value, old or
// new, with nothing extra beside it.
TEST_F(VLUnfinishedWriteTest, KilledSaveLeavesTheOldOrTheNewFileAndNothingAfterTheNextOpening)
{
    const QString feed = makeSavedLibrary();
    const VLLibraryPeer peer(packagePath());
    // Each value has two digits and a closing x, so none is contained in another and a plain
    // contains() tells them apart.
    const QString first = QStringLiteral("Value00x");
    // This run isn't killed. It gives each of the four files a known old value, which rounds
    // killed before the replacement must find again.
    ASSERT_FALSE(peer.run({QStringLiteral("title=%1,%2").arg(feed, first),
                           QStringLiteral("markdown=%1,episode,%2").arg(feed, first),
                           QStringLiteral("draft=%1,episode,%2").arg(feed, first),
                           QStringLiteral("addServer=%1").arg(first)})
                     .isEmpty());

    // Only the last stage comes after the new file has taken the old one's place. Before creation
    // there is no hidden file yet, and after the replacement it has become the target, so just the
    // two middle stages leave one.
    const struct
    {
        const char *stage;
        bool replaced;
        int temporaries; // hidden files the kill leaves
    } stages[] = {{"WillCreateTemporary", false, 0},
                  {"DidWriteTemporary", false, 1},
                  {"DidSyncTemporary", false, 1},
                  {"DidReplaceTarget", true, 0}};
    struct Kind
    {
        const char *name;
        QString pathEnd;
        QString action; // FEED and VALUE stand for the feed and the new value
        // Called after each reopening instead of once at the start, because two of the kinds find
        // their file by looking into its folder.
        std::function<QString()> file;
        QString value;
    };
    Kind kinds[] = {
        {"feed file", QStringLiteral(".rss"), QStringLiteral("title=FEED,VALUE"),
         [&] { return feedsPath() + QStringLiteral("/world.rss"); }, first},
        {"item record", QStringLiteral(".vlitem"), QStringLiteral("markdown=FEED,episode,VALUE"),
         [&] { return onlyVisibleFileIn(feedFolderPath(feed) + QStringLiteral("/Item Attributes")); }, first},
        {"library data", QStringLiteral("Library.vllibdata"), QStringLiteral("addServer=VALUE"),
         [&] { return dataFilePath(); }, first},
        {"draft", QStringLiteral(".vldraft"), QStringLiteral("draft=FEED,episode,VALUE"),
         [&] { return onlyVisibleFileIn(feedFolderPath(feed) + QStringLiteral("/Drafts")); }, first},
    };
    // What a package holds, and nothing else: no hidden file, no copy beside a file.
    const QString uuid =
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    // One arg() call fills all three %1 markers. The anchors and fixed names make world.rss.FrGBCw
    // fail at its end and .world.rss.Qw12Er34.tmp at its leading dot.
    const QRegularExpression layout(
        QStringLiteral(
            "^(Feeds/world\\.rss|Velmor Library\\.vllib/(Library\\.vllibdata|Devices/%1\\.vldevice|"
            "Feed Data/%1\\.vlfeed/(Feed Attributes|iTunes Attributes|Item Attributes/%1\\.vlitem|"
            "Drafts/episode\\.vldraft)))$")
            .arg(uuid));

    int round = 0;
    for (Kind &kind : kinds) {
        for (const auto &stage : stages) {
            SCOPED_TRACE(std::string(kind.name) + " killed at " + stage.stage);
            const QString value = QStringLiteral("Value%1x").arg(++round, 2, 10, QLatin1Char('0'));
            // Round 1 sends killAt=WillCreateTemporary,.rss and then the title action with
            // Value01x; killAt goes first so that it is set when the action saves. The action is
            // copied because replace() edits in place and the next stage needs the placeholders
            // again.
            ASSERT_TRUE(peer.runUntilKilled({QStringLiteral("killAt=%1,%2").arg(stage.stage, kind.pathEnd),
                                             QString(kind.action)
                                                 .replace(QStringLiteral("FEED"), feed)
                                                 .replace(QStringLiteral("VALUE"), value)}));

            int temporaries = 0;
            for (const QString &file : packageFilesBelow(m_folder)) {
                // A hidden file left a moment ago would pass for a write still under way and be
                // kept, so its age is moved past that.
                if (VLAtomicFileWriter::isTemporaryFileName(QFileInfo(file).fileName())) {
                    ++temporaries;
                    // As the next opening finds it a while later.
                    backdateEntry(m_folder + u'/' + file, 120);
                }
            }
            EXPECT_EQ(temporaries, stage.temporaries);
            // The expected value carries over to the kind's next stage. The feed file must hold
            // Value00x in rounds 1 to 3 and Value04x in round 4; the item record starts again from
            // Value00x in round 5.
            if (stage.replaced)
                kind.value = value;

            // The library opens in a fresh process, which removes what the kill left.
            ASSERT_FALSE(peer.run().isEmpty());
            const QString path = kind.file();
            const QByteArray bytes = fileBytes(path);
            // In round 2 this wants Value00x in the file and the next check wants Value02x absent;
            // in round 4 both look for Value04x.
            EXPECT_TRUE(bytes.contains(kind.value.toUtf8())) << path.toStdString();
            EXPECT_EQ(bytes.contains(value.toUtf8()), stage.replaced);
            // A file cut off part-way could still contain the value, so it must also parse as a
            // whole.
            if (kind.pathEnd == QLatin1String(".rss"))
                EXPECT_TRUE(VLXMLDocument::documentWithData(bytes, VLXMLDocument::Strict, nullptr));
            else
                EXPECT_TRUE(VLPropertyList::propertyListFromData(bytes, nullptr,
                                                                 VLPropertyList::ReadOption::AllowUIDs)
                                .isValid());
            for (const QString &file : packageFilesBelow(m_folder))
                EXPECT_TRUE(layout.match(file).hasMatch()) << file.toStdString();
        }
    }
}

// Puts leftovers and lookalikes into one package and opens it once. The kept entries each miss
// something that marks a leftover, such as its age, the form of its name or its kind of content.
TEST_F(VLUnfinishedWriteTest, OpeningRemovesLeftoversOfBothFormsAndKeepsWhatOthersPlaced)
{
    const QString feed = makeSavedLibrary();
    const QString items = feedFolderPath(feed) + QStringLiteral("/Item Attributes");
    const QString record = onlyVisibleFileIn(items);
    ASSERT_FALSE(record.isEmpty());
    const QByteArray recordBytes = fileBytes(record);
    const QByteArray libraryBytes = fileBytes(dataFilePath());

    const QString package = packagePath();
    const QString feeds = feedsPath();
    ASSERT_TRUE(QDir().mkpath(feeds + QStringLiteral("/Talks")));
    // talk.rss has to exist beside its copy, which would otherwise be kept like other.rss.Ab12Cd
    // below. The subfolder shows that the clean-up reaches below Feeds.
    writeFile(feeds + QStringLiteral("/Talks/talk.rss"), UnfinishedWriteChannelFile);
    // Removed: this writer's hidden files, and older writers' copies of the same kind beside their file.
    const QStringList leftovers = {
        package + QStringLiteral("/.Library.vllibdata.Ab12Cd9Z.tmp"),
        package + QStringLiteral("/Library.vllibdata.Xy34Zw"),
        feeds + QStringLiteral("/.world.rss.Qw12Er34.tmp"),
        feeds + QStringLiteral("/world.rss.FrGBCw"),
        feeds + QStringLiteral("/Talks/talk.rss.k3LmN0"),
        record + QStringLiteral(".Ab12Cd"),
    };
    // Hidden files get broken content, as their name and age are enough for removal; the older
    // form must hold the same kind of content as its neighbour. The .tmp test comes first because
    // one such file also lies under Feeds.
    for (const QString &path : leftovers) {
        if (path.endsWith(QLatin1String(".tmp")))
            writeFile(path, "half a file");
        else if (path.startsWith(feeds))
            writeFile(path, UnfinishedWriteChannelFile);
        else
            writeFile(path, path.startsWith(items) ? recordBytes : libraryBytes);
    }
    // Kept: a write that may still be under way, names that only look alike, other kinds of content, links
    // and folders.
    const QStringList kept = {
        feeds + QStringLiteral("/.world.rss.Zx98Cv76.tmp"), // fresh
        feeds + QStringLiteral("/world.rss.backup"),
        feeds + QStringLiteral("/world.rss.Backup"),
        feeds + QStringLiteral("/world.rss.Ab12C"),
        feeds + QStringLiteral("/world.rss.Ab12Cd.tmp"),
        feeds + QStringLiteral("/other.rss.Ab12Cd"),           // nothing beside it
        feeds + QStringLiteral("/world.rss.Ab34Cd"),           // not XML
        feeds + QStringLiteral("/world.rss.Ab56Cd"),           // another root element
        package + QStringLiteral("/Library.vllibdata.Gh78Jk"), // not a property list
        feeds + QStringLiteral("/.sync-tool.Ab12Cd9Z"),
    };
    // The names not singled out here get a valid feed, so their content can't be the reason they
    // are kept.
    for (const QString &path : kept) {
        if (path.endsWith(QLatin1String("Ab34Cd")) || path.endsWith(QLatin1String("Gh78Jk")))
            writeFile(path, "notes");
        else if (path.endsWith(QLatin1String("Ab56Cd")))
            writeFile(path, "<opml version=\"2.0\"><head/><body/></opml>");
        else
            writeFile(path, UnfinishedWriteChannelFile);
    }
    // The name fits the writer's pattern and the link is aged below, so what keeps it is that it
    // is a link; the folder is the same case.
    const QString link = feeds + QStringLiteral("/.linked.rss.Mn12Bv34.tmp");
    ASSERT_TRUE(QFile::link(feeds + QStringLiteral("/world.rss"), link));
    const QString folder = feeds + QStringLiteral("/.folder.rss.Lk98Jh76.tmp");
    ASSERT_TRUE(QDir().mkpath(folder));
    // One file stays fresh; ageing the others makes sure that youth isn't what keeps them.
    for (const QString &path : leftovers + kept + QStringList{link, folder}) {
        if (!path.contains(QLatin1String("Zx98Cv76")))
            backdateEntry(path, 120);
    }

    VLLogCapture log;
    VLError error;
    ASSERT_TRUE(manager().loadLibrary(QUrl::fromLocalFile(package), &error))
        << error.toString().toStdString();
    for (const QString &path : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString &path : kept + QStringList{folder})
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // exists() follows links and would answer for world.rss, so the link itself is asked about.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(record), recordBytes);
    EXPECT_EQ(manager().library()->rootFolder()->allFeeds().size(), 1);

    // Each folder gets one log line, and the counts add up to the six leftovers: one among the
    // items, one in Talks, two in Feeds, two in the package. Both lists are sorted, so the order
    // of the folders doesn't matter.
    QStringList removals = log.lines().filter(QStringLiteral("unfinished temporary files"));
    removals.sort();
    const QString removed = QStringLiteral("Removed %1 unfinished temporary files in %2");
    QStringList expected{removed.arg(1).arg(items), removed.arg(1).arg(feeds + QStringLiteral("/Talks")),
                         removed.arg(2).arg(feeds), removed.arg(2).arg(package)};
    expected.sort();
    EXPECT_EQ(removals.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// With the data file gone, the rebuild has to go by the files in Feeds. Both extra copies hold a
// complete feed, so taking files by content alone would bring in the same feed three times.
// notes.rss is a real file the old library didn't have.
TEST_F(VLUnfinishedWriteTest, RebuildTakesOneFeedForEachRealFile)
{
    makeSavedLibrary();
    // Gone, as if spoilt; rebuilding would move a spoilt file to the Trash, which other tests look into.
    ASSERT_TRUE(QFile::remove(dataFilePath()));
    // Fresh, as right after the crash.
    writeFile(feedsPath() + QStringLiteral("/world.rss.FrGBCw"), UnfinishedWriteChannelFile);
    writeFile(feedsPath() + QStringLiteral("/.world.rss.Qw12Er34.tmp"), UnfinishedWriteChannelFile);
    writeFile(feedsPath() + QStringLiteral("/notes.rss"), MinimalChannelFile);

    VLLogCapture log;
    VLError error;
    ASSERT_TRUE(manager().rebuildLibrary(&error)) << error.toString().toStdString();
    // Each feed's record is written into the new library, not lost with the old one's folder.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("Couldn't save")).isEmpty())
        << log.lines().join(u'\n').toStdString();
    for (const auto &feed : manager().library()->rootFolder()->allFeeds())
        EXPECT_TRUE(QFileInfo::exists(feed->libraryFileURL().toLocalFile()))
            << feed->filename().toStdString();
    QStringList names;
    for (const auto &feed : manager().library()->rootFolder()->allFeeds())
        names.append(feed->filename());
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("notes.rss"), QStringLiteral("world.rss")}));
}
