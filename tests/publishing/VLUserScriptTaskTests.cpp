/*
 * Checks how a user's script is accepted, started and reported on, with real shell scripts written
 * to disk. initWithURL inspects the file and gives a task or an error; executeWithArguments then
 * starts the program and tells the result later through a handler, so the tests run the event loop
 * until it arrives. Place, kind, owner and mode bits of the file decide whether it is accepted.
 * The checks use POSIX calls for owner and mode.
 */
#include "VLTestSupport.h"

#include "model/VLLibraryManager.h"
#include "publishing/VLUserScriptTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {

QString scriptsFolder()
{
    return VLLibraryManager::sharedManager().userScriptsFolderURL().toLocalFile();
}

// The random part keeps tests and repeated runs from meeting each other's files, since nothing
// here deletes them. Links and folders get their names this way too, so they end in .sh like the
// scripts.
QString uniqueName(const QString &stem)
{
    return stem + u'-' + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".sh");
}

// Writes the file with exactly these mode bits, whatever the umask.
QString writeFile(const QString &path, const QByteArray &contents, mode_t mode)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(contents);
    // Closed before anyone runs it: the contents must be on disk, and Linux refuses to execute a
    // file that is still open for writing.
    file.close();
    // The mode is set in a separate step because the umask takes bits away from a newly created
    // file but does not affect chmod.
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    return path;
}

// Puts the interpreter line in front of the body, which lets the system start the file directly
// without a shell to read it.
QString writeScript(const QString &body, mode_t mode = 0700, const QString &folder = scriptsFolder())
{
    return writeFile(folder + u'/' + uniqueName(QStringLiteral("script")),
                     "#!/bin/sh\n" + body.toUtf8() + '\n', mode);
}

// Runs the task and waits for its handler; the handler's error.
VLError runToEnd(const VLUserScriptTask &task, const QStringList &arguments = {})
{
    // An optional, because a null error is the normal result of success; only has_value tells that
    // the handler has been called at all.
    std::optional<VLError> result;
    task.executeWithArguments(arguments, [&result](const VLError &error) { result = error; });
    EXPECT_TRUE(VLTest::waitUntil([&] { return result.has_value(); }));
    return result.value_or(VLError());
}

} // namespace

TEST(VLUserScriptTaskTest, OnlyAnExecutableOfTheUserInsideTheScriptsFolderIsAccepted)
{
    const QString outside = VLTest::makeTemporaryFolder();
    const QString linkedOutside = scriptsFolder() + u'/' + uniqueName(QStringLiteral("link"));
    // The link itself lies in the scripts folder while its target does not. It is refused as not
    // being a regular file, so the check looks at the link and not at what it leads to.
    ASSERT_TRUE(QFile::link(writeScript(QStringLiteral("exit 0"), 0700, outside), linkedOutside));
    const QString subfolder = scriptsFolder() + u'/' + uniqueName(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(subfolder));
    // Lies right beside the scripts folder, where a path that begins with that folder and goes on
    // with /../ arrives.
    const QString besideFolder =
        writeScript(QStringLiteral("exit 0"), 0700, QFileInfo(scriptsFolder()).path());
    const QString foreign = writeScript(QStringLiteral("exit 0"));
    // Giving a file to another user needs root rights, so the test has to run with them. A group
    // of -1 leaves the group as it was.
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, gid_t(-1)), 0);

    // A row without a code expects a task. Mode 0755 is accepted because others may read and run
    // but not write; 0770 gives the group the write bit, 0702 gives it to everyone else, and 0600
    // has no execute bit. A missing file reports the system's ENOENT instead of a code of the
    // class.
    const struct
    {
        const char *name;
        QUrl url;
        std::optional<qint64> code;
    } cases[] = {
        {"owner-only executable", QUrl::fromLocalFile(writeScript(QStringLiteral("exit 0"))), std::nullopt},
        {"readable by all", QUrl::fromLocalFile(writeScript(QStringLiteral("exit 0"), 0755)), std::nullopt},
        {"outside the folder", QUrl::fromLocalFile(writeScript(QStringLiteral("exit 0"), 0700, outside)),
         VLUserScriptTask::NotInScriptsFolder},
        {"led out by ..",
         QUrl::fromLocalFile(scriptsFolder() + QStringLiteral("/../") + QFileInfo(besideFolder).fileName()),
         VLUserScriptTask::NotInScriptsFolder},
        {"in a subfolder", QUrl::fromLocalFile(writeScript(QStringLiteral("exit 0"), 0700, subfolder)),
         VLUserScriptTask::NotInScriptsFolder},
        {"a program elsewhere", QUrl::fromLocalFile(QStringLiteral("/bin/sh")),
         VLUserScriptTask::NotInScriptsFolder},
        {"not a file address", QUrl(QStringLiteral("https://example.com/script.sh")),
         VLUserScriptTask::NotInScriptsFolder},
        {"a link to a program outside", QUrl::fromLocalFile(linkedOutside),
         VLUserScriptTask::NotARegularFile},
        {"a folder", QUrl::fromLocalFile(subfolder), VLUserScriptTask::NotARegularFile},
        {"another user's", QUrl::fromLocalFile(foreign), VLUserScriptTask::NotOwnedByUser},
        {"group-writable", QUrl::fromLocalFile(writeScript(QStringLiteral("exit 0"), 0770)),
         VLUserScriptTask::WritableByOthers},
        {"writable by others", QUrl::fromLocalFile(writeScript(QStringLiteral("exit 0"), 0702)),
         VLUserScriptTask::WritableByOthers},
        {"not executable", QUrl::fromLocalFile(writeScript(QStringLiteral("exit 0"), 0600)),
         VLUserScriptTask::NotExecutable},
        {"missing", QUrl::fromLocalFile(scriptsFolder() + QStringLiteral("/missing.sh")), ENOENT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VLError error;
        const std::optional<VLUserScriptTask> task = VLUserScriptTask::initWithURL(c.url, &error);
        EXPECT_EQ(task.has_value(), !c.code.has_value());
        // A refusal must come with a code and a reason to show to the user; an accepted file must
        // leave the error null.
        if (c.code) {
            EXPECT_EQ(error.code(), *c.code);
            EXPECT_FALSE(error.localizedFailureReason().isEmpty());
        } else {
            EXPECT_TRUE(error.isNull());
        }
    }
}

TEST(VLUserScriptTaskTest, TheProgramGetsEachArgumentLiterallyWithoutAShell)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString record = folder + QStringLiteral("/arguments");
    // The script records the number of arguments first and then each on its own line, so an
    // argument split at a space would show as a count above 1.
    const QString script = writeScript(QStringLiteral("printf '%s\\n' \"$#\" \"$@\" > '%1'").arg(record));
    const auto task = VLUserScriptTask::initWithURL(QUrl::fromLocalFile(script), nullptr);
    ASSERT_TRUE(task);

    // Holds a space, a semicolon, a command substitution and backticks. If a shell read any of the
    // commands, a file named ran would appear in the folder.
    const QString argument =
        QStringLiteral("https://example.com/a b/$(touch %1/ran);touch %1/ran`touch %1/ran`.xml").arg(folder);
    EXPECT_TRUE(runToEnd(*task, {argument}).isNull());
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("1\n") + argument + u'\n');
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/ran")));
}

TEST(VLUserScriptTaskTest, TheHandlerTellsHowTheProgramEnded)
{
    // Has the execute bit and passes initWithURL, but the system cannot start it without an
    // interpreter line. A shell would run such a file by itself, so the failure also shows that
    // none is in between.
    const QString noInterpreter = writeFile(scriptsFolder() + u'/' + uniqueName(QStringLiteral("plain")),
                                            "echo no interpreter line\n", 0700);
    // Output on the error channel does not make a failure: the first script writes there and still
    // ends with code 0. The third kills itself with signal 9, which is reported as a crash and not
    // as an exit status.
    const struct
    {
        const char *name;
        QString script;
        qint64 code;
        QString description;
    } cases[] = {
        {"exit 0 with output", writeScript(QStringLiteral("echo out; echo err >&2; exit 0")), 0, {}},
        {"exit 3", writeScript(QStringLiteral("exit 3")), VLUserScriptTask::ExitedWithFailure,
         QStringLiteral("ended with exit status 3.")},
        {"killed", writeScript(QStringLiteral("kill -9 $$")), VLUserScriptTask::Crashed,
         QStringLiteral("crashed.")},
        {"not a program the system can start", noInterpreter, VLUserScriptTask::FailedToStart,
         QStringLiteral("could not be started.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto task = VLUserScriptTask::initWithURL(QUrl::fromLocalFile(c.script), nullptr);
        ASSERT_TRUE(task);
        const VLError error = runToEnd(*task);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_TRUE(error.localizedDescription().endsWith(c.description)) << error.toString().toStdString();
        if (c.code != 0) {
            EXPECT_EQ(error.domain(), VLUserScriptTask::ErrorDomain);
        }
    }
}

TEST(VLUserScriptTaskTest, StartingReturnsAtOnceAndTheProcessIsKeptUntilItEnds)
{
    const QString folder = VLTest::makeTemporaryFolder();
    // The script waits for a file named go, so the test decides when it ends and need not guess
    // how long it runs.
    const QString script = writeScript(
        QStringLiteral("while [ ! -e '%1/go' ]; do sleep 0.02; done; touch '%1/done'").arg(folder));
    const auto task = VLUserScriptTask::initWithURL(QUrl::fromLocalFile(script), nullptr);
    ASSERT_TRUE(task);
    bool ended = false;
    task->executeWithArguments({}, [&ended](const VLError &) { ended = true; });
    // The event loop runs during these 200 milliseconds, so a handler called too early would have
    // its chance to be seen.
    VLTest::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_FALSE(ended);

    // Opening for writing creates the empty file, and that is all the script is waiting for.
    QFile(folder + QStringLiteral("/go")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(VLTest::waitUntil([&] { return ended; }));
    // The script writes this file after its loop, so its presence shows that the process ran to
    // its end and was not stopped on the way.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/done")));
}
