/*
 * Tests the application's temporary directory and the symbolic link queries of VLFileManager
 * against the real file system. The expected directory path is worked out from TMPDIR and the
 * effective user id, so these tests depend on process-wide state: the fixture clears that path
 * before and after its tests, and two plain tests point TMPDIR elsewhere for their duration.
 * Answers and log lines are checked together, so the wording of a log message is part of what is
 * held fixed.
 */
#include "VLTestSupport.h"

#include "model/VLFileManager.h"
#include "platform/VLLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE leaves only this helper, and needs it to return void: after a failed open the caller
// runs on, with the test already marked as failed.
void writeFile(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
}

// Points the temporary directory elsewhere for the life of the object.
class ScopedTemporaryFolder
{
public:
    // The member is initialised before the body runs, so the old value is saved before it is
    // replaced. An unset TMPDIR is saved as empty and comes back set but empty.
    explicit ScopedTemporaryFolder(const QString &path) : m_saved(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~ScopedTemporaryFolder() { qputenv("TMPDIR", m_saved); }

private:
    QByteArray m_saved;
};

// The default argument is evaluated at each call, so it follows a TMPDIR changed in between. For
// user id 1000 and the folder /tmp the result is /tmp/Velmor-1000.
QString applicationTemporaryPath(const QString &folder = QDir::tempPath())
{
    return folder + QStringLiteral("/Velmor-") + QString::number(geteuid());
}

// The path depends on nothing but the user and TMPDIR, so two runs at the same time that share
// both would remove each other's directory.
class VLFileManagerTemporaryDirectory : public ::testing::Test
{
protected:
    void SetUp() override { removeAnything(); }
    void TearDown() override { removeAnything(); }

    static void removeAnything()
    {
        const QString path = applicationTemporaryPath();
        // Tried first because it takes away a file or the link itself and fails on a folder. Going
        // straight to removeRecursively would work through a link and empty the folder behind it.
        if (!QFile::remove(path))
            QDir(path).removeRecursively();
    }

    const QString m_path = applicationTemporaryPath();
};

} // namespace

TEST(VLFileManager, IsDirectoryAtPathOnlyForFoldersAndLinksToThem)
{
    const QString folder = VLTest::makeTemporaryFolder();
    writeFile(folder + QStringLiteral("/file"));
    QDir(folder).mkdir(QStringLiteral("sub"));
    QFile::link(folder + QStringLiteral("/sub"), folder + QStringLiteral("/linkToSub"));
    QFile::link(folder + QStringLiteral("/missing"), folder + QStringLiteral("/dangling"));

    const struct
    {
        const char *name;
        bool directory;
    } cases[] = {
        {"file", false}, {"sub", true}, {"linkToSub", true}, {"dangling", false}, {"missing", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLFileManager::isDirectoryAtPath(folder + QLatin1Char('/') + QLatin1String(c.name)),
                  c.directory)
            << c.name;
    EXPECT_FALSE(VLFileManager::isDirectoryAtPath(QString()));
}

TEST_F(VLFileManagerTemporaryDirectory, IsMadePrivateAndRemovedWithItsContent)
{
    EXPECT_EQ(VLFileManager::temporaryDirectoryForApplication(), m_path);
    struct stat status;
    // lstat does not follow a link, so a link to a suitable folder could not pass here as a
    // directory.
    ASSERT_EQ(lstat(QFile::encodeName(m_path).constData(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // The second call finds the directory made by the first and has to accept it.
    EXPECT_EQ(VLFileManager::temporaryDirectoryForApplication(), m_path);

    QDir(m_path).mkdir(QStringLiteral("sub"));
    writeFile(m_path + QStringLiteral("/sub/file"));
    VLLogCapture capture;
    EXPECT_TRUE(VLFileManager::removeTemporaryDirectoryForApplication());
    EXPECT_FALSE(QFileInfo::exists(m_path));
    EXPECT_TRUE(capture.lines().isEmpty());
}

TEST_F(VLFileManagerTemporaryDirectory, BlockedByAFileAnswersNothing)
{
    writeFile(m_path);
    VLLogCapture capture;
    EXPECT_TRUE(VLFileManager::temporaryDirectoryForApplication().isEmpty());
    EXPECT_EQ(capture.lines(),
              QStringList{QStringLiteral("Failed to create directory \"%1\" because a file already "
                                         "exists with the same name.")
                              .arg(m_path)});
    // Nothing to remove is no failure, and the file is left alone.
    EXPECT_TRUE(VLFileManager::removeTemporaryDirectoryForApplication());
    EXPECT_TRUE(QFileInfo(m_path).isFile());
}

TEST_F(VLFileManagerTemporaryDirectory, RefusesWhatOthersCouldHaveMadeOrCanEnter)
{
    const QString elsewhere = VLTest::makeTemporaryFolder();
    // The link's target is itself private and owned by this user, so being a link is all there is
    // to object to.
    ASSERT_TRUE(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    writeFile(elsewhere + QStringLiteral("/kept"));

    struct Case
    {
        const char *reason;
        std::function<void()> prepare;
    };
    std::vector<Case> cases{
        {"it is a symbolic link", [&] { ASSERT_TRUE(QFile::link(elsewhere, m_path)); }},
        {"other users can access it",
         [&] { ASSERT_EQ(mkdir(QFile::encodeName(m_path).constData(), 0755), 0); }},
    };
    // Only the superuser can give a folder away.
    if (geteuid() == 0)
        cases.push_back({"it belongs to another user", [&] {
                             // Made with mode 0700 before it is given away, so the owner is the
                             // only thing wrong with it.
                             ASSERT_EQ(mkdir(QFile::encodeName(m_path).constData(), 0700), 0);
                             ASSERT_EQ(chown(QFile::encodeName(m_path).constData(), 4321, 4321), 0);
                         }});
    for (const Case &c : cases) {
        // The entry refused in the last round is still there, as the removal below leaves it, and
        // would make the next prepare fail.
        removeAnything();
        c.prepare();
        VLLogCapture capture;
        EXPECT_TRUE(VLFileManager::temporaryDirectoryForApplication().isEmpty()) << c.reason;
        EXPECT_EQ(capture.lines(),
                  QStringList{QStringLiteral("Refusing to use temporary directory \"%1\" because %2.")
                                  .arg(m_path, QLatin1String(c.reason))});
        // Removal answers true and yet leaves the entry in place: what is refused for use is not
        // deleted either.
        EXPECT_TRUE(VLFileManager::removeTemporaryDirectoryForApplication()) << c.reason;
        EXPECT_TRUE(QFileInfo::exists(m_path)) << c.reason;
    }
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/kept")));
}

TEST(VLFileManager, TemporaryDirectoryMakesAMissingTemporaryFolder)
{
    const QString missing = VLTest::makeTemporaryFolder() + QStringLiteral("/not/yet");
    const ScopedTemporaryFolder scope(missing);
    EXPECT_EQ(VLFileManager::temporaryDirectoryForApplication(), applicationTemporaryPath(missing));
    EXPECT_TRUE(QFileInfo(applicationTemporaryPath(missing)).isDir());
}

TEST(VLFileManager, TemporaryDirectoryThatCannotBeMadeAnswersNothing)
{
    // Not even the superuser can make a folder at the top of /proc.
    const ScopedTemporaryFolder scope(QStringLiteral("/proc"));
    VLLogCapture capture;
    EXPECT_TRUE(VLFileManager::temporaryDirectoryForApplication().isEmpty());
    // Stops the test when the count is wrong, as constFirst() must not be called on an empty list.
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(
        capture.lines().constFirst().startsWith(QStringLiteral("Failed to create directory \"%1\": ")
                                                    .arg(applicationTemporaryPath(QStringLiteral("/proc")))))
        << capture.lines().constFirst().toStdString();
}

TEST(VLFileManager, AliasesAreSymbolicLinks)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString target = folder + QStringLiteral("/target");
    writeFile(target);
    QFile::link(target, folder + QStringLiteral("/link"));
    QFile::link(folder + QStringLiteral("/link"), folder + QStringLiteral("/chain"));
    QFile::link(folder + QStringLiteral("/gone"), folder + QStringLiteral("/dangling"));

    const struct
    {
        const char *name;
        // False when nothing could be examined at the path, which is a failure with an error and
        // not the answer that it is no alias.
        bool examined;
        bool alias;
    } cases[] = {
        {"link", true, true},    {"chain", true, true},     {"dangling", true, true},
        {"target", true, false}, {"missing", false, false},
    };
    for (const auto &c : cases) {
        const QUrl url = QUrl::fromLocalFile(folder + QLatin1Char('/') + QLatin1String(c.name));
        // Starts as the opposite of the expected answer, so a call that leaves it untouched fails
        // the test.
        bool alias = !c.alias;
        VLError error;
        EXPECT_EQ(VLFileManager::isAlias(&alias, url, &error), c.examined) << c.name;
        EXPECT_EQ(VLFileManager::isAliasAtURL(url), c.alias) << c.name;
        if (c.examined) {
            EXPECT_EQ(alias, c.alias) << c.name;
            EXPECT_TRUE(error.isNull()) << c.name;
        } else {
            EXPECT_EQ(error.domain(), VLErrorDomain::POSIX) << c.name;
            EXPECT_EQ(error.code(), ENOENT) << c.name;
        }
    }
}

TEST(VLFileManager, OriginalOfAnAliasIsItsFinalTarget)
{
    const QString folder = VLTest::makeTemporaryFolder();
    QDir(folder).mkdir(QStringLiteral("real"));
    const QString target = folder + QStringLiteral("/real/target");
    writeFile(target);
    QFile::link(folder + QStringLiteral("/real"), folder + QStringLiteral("/folderLink"));
    // Has a link in the middle of its path: throughFolderLink leads to folderLink/target and so to
    // real/target. The chain adds one more link before that.
    QFile::link(folder + QStringLiteral("/folderLink/target"), folder + QStringLiteral("/throughFolderLink"));
    QFile::link(folder + QStringLiteral("/throughFolderLink"), folder + QStringLiteral("/chain"));
    QFile::link(folder + QStringLiteral("/gone"), folder + QStringLiteral("/dangling"));
    QFile::link(folder + QStringLiteral("/loopB"), folder + QStringLiteral("/loopA"));
    QFile::link(folder + QStringLiteral("/loopA"), folder + QStringLiteral("/loopB"));

    // Canonical, because the temporary folder may itself lie behind a link that the resolved URL
    // no longer contains.
    const QUrl original = QUrl::fromLocalFile(QFileInfo(target).canonicalFilePath());
    for (const char *name : {"throughFolderLink", "chain"}) {
        VLError error;
        EXPECT_EQ(VLFileManager::originalURLForAliasAtURL(
                      QUrl::fromLocalFile(folder + QLatin1Char('/') + QLatin1String(name)), &error),
                  original)
            << name;
        EXPECT_TRUE(error.isNull()) << name;
    }

    const struct
    {
        const char *name;
        // The loop goes from loopA to loopB and back without end, which the system reports as
        // ELOOP, whereas a missing target gives ENOENT.
        int code;
    } failures[] = {{"dangling", ENOENT}, {"loopA", ELOOP}};
    for (const auto &f : failures) {
        VLError error;
        EXPECT_TRUE(VLFileManager::originalURLForAliasAtURL(
                        QUrl::fromLocalFile(folder + QLatin1Char('/') + QLatin1String(f.name)), &error)
                        .isEmpty())
            << f.name;
        EXPECT_EQ(error.domain(), VLErrorDomain::POSIX) << f.name;
        EXPECT_EQ(error.code(), f.code) << f.name;
        EXPECT_FALSE(error.localizedDescription().isEmpty()) << f.name;
    }
}
