/*
 * Checks that a file is replaced as a whole or left as it was, with no temporary file remaining. A
 * stage hook looks into the folder in the middle of a write, a child process writes under
 * restrictions that would otherwise bind the whole test program, and a folder watcher records
 * which names it reports. Most checks end by comparing the folder's listing or the old bytes, so
 * the helpers below list hidden entries as well.
 */
#include "platform/VLAtomicFileWriter.h"
#include "platform/VLFileChangeWatcher.h"

#include "VLTestChild.h"
#include "VLTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray atomicWriterBytes(const QString &path)
{
    // A missing file and an empty one both give an empty array, so callers compare with bytes that
    // aren't empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void atomicWriterPut(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Every entry of the folder, hidden ones included.
QStringList atomicWriterListing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

mode_t atomicWriterMode(const QString &path)
{
    // lstat() reports on a link itself, not its target. The mask drops the file type and keeps the
    // permission bits; 0 means that the entry couldn't be read.
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Writes "new" to the path ("otherUser": as a user other than root, who may write anywhere; "sizeLimit":
// 9000 bytes under a file-size limit of 4096). Exits 0 when the write answered NO with an error.
int writeUnderRestriction(const QStringList &arguments)
{
    QByteArray data = "new";
    if (arguments.value(0) == QLatin1String("otherUser")) {
        // Root could write into a read-only folder, so it first becomes another user. The group
        // changes before the user, because after setuid() the process would no longer have the
        // right to change it. Exit code 2 marks a failed set-up, 1 a wrong outcome of the write.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return 2;
    } else {
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error the writer can return. With 9000 bytes against 4096, the
        // failure can come after part of the data is already written.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        data = QByteArray(9000, 'x');
    }
    VLError error;
    const bool written = VLAtomicFileWriter::writeData(data, arguments.value(1), &error);
    std::fputs(error.toString().toUtf8().constData(), stdout);
    return !written && !error.isNull() ? 0 : 1;
}
// The parent test starts this function by the name given here, after the --child argument.
VL_TEST_CHILD(atomicWriteUnderRestriction, writeUnderRestriction);

} // namespace

TEST(VLAtomicFileWriter, ReplacesTheFileKeepingItsModeAndTheLinkToIt)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString path = folder + QStringLiteral("/world.rss");
    atomicWriterPut(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    // While the bytes are written they are in a hidden file that only the user may read.
    QString temporaryName;
    mode_t temporaryMode = 0;
    // The hook refers to local variables and stays set for the later writes in this test, which is
    // how temporaryName follows the long names below. It must be cleared before the function ends.
    VLAtomicFileWriter::setStageHook([&](VLAtomicFileWriter::Stage stage, const QString &) {
        if (stage != VLAtomicFileWriter::Stage::DidWriteTemporary)
            return;
        for (const QString &name : atomicWriterListing(folder)) {
            if (name.startsWith(u'.'))
                temporaryName = name;
        }
        temporaryMode = atomicWriterMode(folder + u'/' + temporaryName);
    });
    VLError error;
    const bool written = VLAtomicFileWriter::writeData("new", path, &error);
    ASSERT_TRUE(written) << error.toString().toStdString();
    EXPECT_TRUE(VLAtomicFileWriter::isTemporaryFileName(temporaryName)) << temporaryName.toStdString();
    EXPECT_TRUE(temporaryName.startsWith(QStringLiteral(".world.rss."))) << temporaryName.toStdString();
    // The target's 0640 would already let the group read, so the stricter mode has to last while
    // the bytes are being written; the old mode is back once the write is done.
    EXPECT_EQ(temporaryMode, mode_t(0600));
    EXPECT_EQ(atomicWriterBytes(path), QByteArray("new"));
    EXPECT_EQ(atomicWriterMode(path), mode_t(0640));

    // A new file gets the mode a plain open would give it.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const QString fresh = folder + QStringLiteral("/fresh.plist");
    ASSERT_TRUE(VLAtomicFileWriter::writeData("fresh", fresh, nullptr));
    // umask() can be read only by setting it, hence the two calls above. With a mask of 022 the
    // expected mode is 0644.
    EXPECT_EQ(atomicWriterMode(fresh), mode_t(0666 & ~mask));

    // A feed kept outside the library through a link: the file it leads to is replaced, the link stays.
    const QString outside = VLTest::makeTemporaryFolder() + QStringLiteral("/outside.rss");
    atomicWriterPut(outside, "outside");
    const QString link = folder + QStringLiteral("/linked.rss");
    ASSERT_TRUE(QFile::link(outside, link));
    ASSERT_TRUE(VLAtomicFileWriter::writeData("through the link", link, nullptr));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), outside);
    EXPECT_EQ(atomicWriterBytes(outside), QByteArray("through the link"));

    // The longest names a file may have leave room for the temporary file beside them, which holds as much
    // of the name as fits in whole characters.
    const QString longest = QString(251, u'm') + QStringLiteral(".xml");
    // The first name takes 255 bytes, the second 81 * 3 + 4 = 247 in UTF-8. A temporary name adds
    // 14: two dots, eight characters and ".tmp". Of 255 bytes that leaves 241, which is 80 of the
    // wide characters and one byte over, so a cut by bytes alone would split a character.
    const QString longestWide = QString(81, QChar(0x65E5)) + QStringLiteral(".xml");
    for (const QString &name : {longest, longestWide}) {
        ASSERT_TRUE(VLAtomicFileWriter::writeData("long", folder + u'/' + name, &error))
            << error.toString().toStdString();
        EXPECT_TRUE(VLAtomicFileWriter::isTemporaryFileName(temporaryName));
        EXPECT_TRUE(temporaryName.startsWith(u'.' + name.left(60))) << temporaryName.toStdString();
        // Half a character would be decoded as the replacement character.
        EXPECT_FALSE(temporaryName.contains(QChar::ReplacementCharacter));
    }
    VLAtomicFileWriter::setStageHook({});

    EXPECT_EQ(atomicWriterListing(folder),
              (QStringList{QStringLiteral("fresh.plist"), QStringLiteral("linked.rss"), longest,
                           QStringLiteral("world.rss"), longestWide}));
}

TEST(VLAtomicFileWriter, FailedWriteReturnsTheErrorKeepsTheOldFileAndLeavesNothing)
{
    // Outside the private test root, which is closed to the other user the child becomes when run as root.
    QTemporaryDir shared(QDir::rootPath() + QStringLiteral("tmp/velmor-atomic-XXXXXX"));
    ASSERT_TRUE(shared.isValid());
    // QTemporaryDir makes a folder only its owner can enter; the child's other user needs to get
    // through it to the case folders.
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0755), 0);

    enum Runner { InProcess, Child };
    struct Case
    {
        const char *name;
        Runner runner;
        const char *childCase;
        // The target path in the folder, which holds "target" with "old" in it.
        QString (*target)(const QString &folder);
        mode_t folderMode;
    };
    const Case cases[] = {
        {"read-only folder", Child, "otherUser",
         [](const QString &folder) { return folder + QStringLiteral("/target"); }, 0555},
        {"full disk", Child, "sizeLimit",
         [](const QString &folder) { return folder + QStringLiteral("/target"); }, 0755},
        {"a file where the folder should be", InProcess, nullptr,
         [](const QString &folder) { return folder + QStringLiteral("/target/inside"); }, 0755},
        {"missing folder", InProcess, nullptr,
         [](const QString &folder) { return folder + QStringLiteral("/missing/target"); }, 0755},
    };
    int index = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const QString folder = shared.path() + QStringLiteral("/case") + QString::number(index++);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString old = folder + QStringLiteral("/target");
        atomicWriterPut(old, "old");
        // The old file itself is writable for everyone, so in the read-only folder a writer that
        // fell back to overwriting it in place would succeed and be found out.
        ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0666), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), row.folderMode), 0);
        const QString target = row.target(folder);

        if (row.runner == Child) {
            // The child exits with 0 when its write failed with an error, which is the outcome
            // wanted here. Its output is the error text, shown if the code differs.
            QProcess child;
            child.start(VLTest::testProgramPath(),
                        {QStringLiteral("--child"), QStringLiteral("atomicWriteUnderRestriction"),
                         QString::fromLatin1(row.childCase), target});
            ASSERT_TRUE(child.waitForFinished(30000));
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        } else {
            VLError error;
            EXPECT_FALSE(VLAtomicFileWriter::writeData("new", target, &error));
            EXPECT_FALSE(error.isNull());
            EXPECT_TRUE(error.localizedDescription().contains(QFileInfo(target).fileName()));
        }
        // Write permission is given back so that the temporary folder can be deleted at the end.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        EXPECT_EQ(atomicWriterBytes(old), QByteArray("old"));
        EXPECT_EQ(atomicWriterListing(folder), QStringList{QStringLiteral("target")});
    }

    // A write given up before its commit leaves the old file too.
    const QString folder = VLTest::makeTemporaryFolder();
    atomicWriterPut(folder + QStringLiteral("/target"), "old");
    {
        // The writer goes out of scope without a commit. Inside the block the listing has two
        // entries, the target and the hidden file; afterwards just the target.
        VLAtomicFileWriter writer(folder + QStringLiteral("/target"));
        ASSERT_TRUE(writer.open(nullptr));
        ASSERT_TRUE(writer.write("new", 3, nullptr));
        EXPECT_EQ(atomicWriterListing(folder).size(), 2);
    }
    EXPECT_EQ(atomicWriterListing(folder), QStringList{QStringLiteral("target")});
    EXPECT_EQ(atomicWriterBytes(folder + QStringLiteral("/target")), QByteArray("old"));
}

TEST(VLAtomicFileWriter, TemporaryNamesAreOnlyTheWritersOwn)
{
    // A temporary name is a dot, a target name of at least one character, a dot, exactly eight
    // letters or digits, and ".tmp" at the very end. The false rows each break a part of this.
    const struct
    {
        const char *name;
        bool temporary;
    } cases[] = {
        {".world.rss.Ab12Cd9Z.tmp", true},
        {".Library.vllibdata.00000000.tmp", true},
        {".x.abcdefgh.tmp", true},
        {"world.rss.Ab12Cd9Z.tmp", false},  // not hidden
        {".world.rss.Ab12Cd.tmp", false},   // six characters: no name of ours
        {".world.rss.Ab12-d9Z.tmp", false}, // not letters and digits
        {"..Ab12Cd9Z.tmp", false},          // no target name
        {".world.rss.Ab12Cd9Z.tmp~", false},
        {".world.rss.Ab12Cd9Z.temp", false},
        {".hidden", false},
        {"world.rss.FrGBCw", false},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(VLAtomicFileWriter::isTemporaryFileName(QString::fromLatin1(row.name)), row.temporary)
            << row.name;
    }
}

TEST(VLAtomicFileWriter, WatcherReportsTheTargetButNeverTheTemporaryFile)
{
    const QString folder = VLTest::makeTemporaryFolder();
    std::mutex mutex;
    std::vector<std::string> names;
    VLFileChangeWatcher watcher(
        [&](const std::vector<VLFileChangeWatcher::Change> &changes) {
            // The lock guards names, which the test thread also reads while it waits.
            std::lock_guard lock(mutex);
            for (const auto &change : changes)
                names.push_back(change.name);
        },
        std::chrono::milliseconds(20), std::chrono::milliseconds(200));
    // The folder is watched before the first write, so that both creating the target and replacing
    // it can be reported.
    watcher.retainFolder(QFile::encodeName(folder).toStdString());
    const QString path = folder + QStringLiteral("/record.vlitem");
    ASSERT_TRUE(VLAtomicFileWriter::writeData("first", path, nullptr));
    ASSERT_TRUE(VLAtomicFileWriter::writeData("second", path, nullptr));
    ASSERT_TRUE(VLTest::waitUntil([&] {
        std::lock_guard lock(mutex);
        return std::find(names.begin(), names.end(), "record.vlitem") != names.end();
    }));
    // The watcher is stopped before the names are checked, and before the mutex is taken, so that
    // a callback still running isn't held up by this thread. The list keeps each name reported, so
    // a temporary file seen even once would fail the check.
    watcher.stop();
    std::lock_guard lock(mutex);
    for (const std::string &name : names)
        EXPECT_EQ(name, "record.vlitem");
}
