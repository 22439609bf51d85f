/*
 * Exercises coordinated file access and change reporting on a real file system, with threads and
 * child processes. The test program starts itself again with "--child" and a function's name, so
 * that changes and locks really belong to another process. Presenters are registered, files are
 * changed by a child or inside a coordinated write, and a test waits for the callbacks it expects
 * and then for a settling time that would bring out surplus ones. Callbacks run on operation
 * queues while the test's thread reads the results, so the recorded state is guarded by mutexes.
 */
#include "platform/VLFileCoordinator.h"
#include "platform/VLFilePresenter.h"
#include "platform/VLFilePresenterRegistry.h"
#include "platform/VLMainQueue.h"
#include "platform/VLOperationQueue.h"

#include "VLTestChild.h"
#include "VLTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <atomic>
#include <future>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Bursts settle after 100 ms of quiet; a callback still to come for a burst arrives well within this.
constexpr auto SettleTime = 400ms;

// Changes a file the way other programs do: "atomic" saves by renaming a temporary file onto it, "inplace"
// truncates and rewrites it, "touch" only sets its modification time.
bool changeFile(const QString &mode, const QString &path, const QByteArray &content)
{
    // Makes the folder too, so a test can name a file in a folder that does not exist yet and have
    // both appear almost at once.
    QDir().mkpath(QFileInfo(path).path());
    if (mode == QLatin1String("atomic")) {
        // The path keeps its old content until commit() renames the temporary file onto it, so a
        // reader finds either the old or the new version, not a part of one.
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
    }
    if (mode == QLatin1String("inplace")) {
        QFile file(path);
        // Truncating and writing are separate steps on the same file, so one change can raise
        // several events, and a reader between them finds the file empty.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
    }
    // Null times set the time stamps to now and leave the content alone. The call fails if the
    // file does not exist, and an unknown mode gives false as well.
    return mode == QLatin1String("touch") && ::utimensat(AT_FDCWD, QFile::encodeName(path), nullptr, 0) == 0;
}

// Child: MODE PATH [COUNT]. Writes "version 1" ... "version COUNT" one after another.
int changeFileVersions(const QStringList &arguments)
{
    // Without a COUNT one version is written. Numbers start at 1, so the last content tells how
    // many there were: "version 50" after 50.
    const int count = arguments.value(2, QStringLiteral("1")).toInt();
    for (int i = 1; i <= count; ++i) {
        if (!changeFile(arguments.value(0), arguments.value(1), "version " + QByteArray::number(i)))
            return 1;
    }
    return 0;
}
// The name given here is the one that follows "--child" on the command line. The function gets
// what comes after it, so its argument 0 is the MODE.
VL_TEST_CHILD(changeFile, changeFileVersions);

// Child: PATH. Deletes the file.
int removeFile(const QStringList &arguments)
{
    return QFile::remove(arguments.value(0)) ? 0 : 1;
}
VL_TEST_CHILD(removeFile, removeFile);

// Opens, appends and closes on each call, so lines of parent and child stand in the log in the
// order of the calls. It makes the file if need be, which is how the marker files come about.
void appendLine(const QString &path, const QByteArray &line)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line + '\n');
}

// Child: MODE PATH HELD RELEASE LOG. Holds the coordination lock of PATH ("read" or "write") until the
// file RELEASE exists or 1.5 s have passed; makes HELD once the lock is held and appends "child" to LOG
// before giving it up.
int holdLock(const QStringList &arguments)
{
    const QString held = arguments.value(2), release = arguments.value(3), log = arguments.value(4);
    const auto accessor = [&](const QUrl &, VLError *) {
        // Made inside the accessor, so the file's existence proves that the lock is held and not
        // merely asked for.
        appendLine(held, "held");
        // A parent that is shut out cannot make RELEASE before it gets the lock, so the child has
        // to give up by itself; without the deadline both would wait for ever.
        QDeadlineTimer deadline(1500);
        while (!QFile::exists(release) && !deadline.hasExpired())
            QThread::msleep(5);
        // Still under the lock, so the line of a parent that is shut out can only come after it.
        appendLine(log, "child");
        return true;
    };
    const QUrl url = QUrl::fromLocalFile(arguments.value(1));
    VLFileCoordinator coordinator;
    const bool done = arguments.value(0) == QLatin1String("read")
                          ? coordinator.coordinateReadingItemAtURL(url, nullptr, accessor)
                          : coordinator.coordinateWritingItemAtURL(url, VLFileCoordinator::WritingNormally,
                                                                   nullptr, accessor);
    return done ? 0 : 1;
}
VL_TEST_CHILD(holdLock, holdLock);

// Returns when the child has ended: its changes are on disk, but their callbacks may be still to
// come. A failed ASSERT_TRUE leaves only this helper, so the calling test goes on with the failure
// recorded.
void runChild(const QStringList &arguments)
{
    QProcess child;
    child.start(VLTest::testProgramPath(), QStringList{QStringLiteral("--child")} + arguments);
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

// Gives empty bytes for a file that cannot be opened as well as for an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a presenter was told; outlives the presenter.
class Observed
{
public:
    void record(const QByteArray &content, bool onRightThread)
    {
        // Count, content and flag change under one lock, as callbacks arrive on a queue's thread
        // while the test's thread reads them.
        std::lock_guard lock(m_mutex);
        ++m_changes;
        m_lastContent = content;
        // Sticky: one callback on the wrong thread keeps the flag set, whatever follows.
        m_calledOnWrongThread |= !onRightThread;
    }
    int changes() const
    {
        std::lock_guard lock(m_mutex);
        return m_changes;
    }
    QByteArray lastContent() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastContent;
    }
    bool calledOnWrongThread() const
    {
        std::lock_guard lock(m_mutex);
        return m_calledOnWrongThread;
    }

private:
    mutable std::mutex m_mutex;
    int m_changes = 0;
    QByteArray m_lastContent;
    bool m_calledOnWrongThread = false;
};

// Presents a single file and reads it anew in each change callback, so the record shows what a
// reader would have found at that moment. The record is a shared object that a test can keep when
// it drops the presenter, which is how a callback that came too late would be noticed.
class TestPresenter : public VLFilePresenter
{
public:
    // NeverUnregisters lets a test drop a presenter whose registration was not taken back.
    enum Unregistration { UnregistersWhenDestroyed, NeverUnregisters };

    // Registered at once; callbacks arrive on the given queue, or on the presenter's own.
    static std::shared_ptr<TestPresenter> add(const QString &path, VLOperationQueue *queue = nullptr,
                                              Unregistration unregistration = UnregistersWhenDestroyed)
    {
        // Built completely before it is registered, because a callback may come from another
        // thread as soon as the coordinator knows it.
        auto presenter = std::make_shared<TestPresenter>(path, queue, unregistration);
        VLFileCoordinator::addFilePresenter(presenter);
        return presenter;
    }

    // A null queue selects the presenter's own. A queue passed in is not owned and must outlive
    // its use by the presenter.
    TestPresenter(const QString &path, VLOperationQueue *queue, Unregistration unregistration)
        : m_path(path), m_queue(queue ? queue : &m_ownQueue), m_unregistration(unregistration)
    {
    }
    ~TestPresenter() override
    {
        if (m_unregistration == UnregistersWhenDestroyed)
            VLFileCoordinator::removeFilePresenter(this);
    }

    QUrl presentedItemURL() const override
    {
        // Pairs with setPath(), which the test's thread may call while a callback reads the path
        // on the queue's thread.
        std::lock_guard lock(m_mutex);
        return QUrl::fromLocalFile(m_path);
    }
    VLOperationQueue *presentedItemOperationQueue() override { return m_queue; }
    void presentedItemDidChange() override
    {
        // Both halves count: the callback must be off the main thread and on the very queue that
        // presentedItemOperationQueue() returns.
        const bool onRightThread = !VLMainQueue::isMainThread() && m_queue->isCurrentQueue();
        m_observed->record(contentOf(path()), onRightThread);
    }

    QString path() const
    {
        std::lock_guard lock(m_mutex);
        return m_path;
    }
    // Changes only what the presenter answers when asked. Nothing is announced here; the new path
    // is taken up when a coordinator naming this presenter is used.
    void setPath(const QString &path)
    {
        std::lock_guard lock(m_mutex);
        m_path = path;
    }
    const std::shared_ptr<Observed> &observed() const { return m_observed; }
    int changes() const { return m_observed->changes(); }

private:
    mutable std::mutex m_mutex;
    QString m_path;
    VLOperationQueue m_ownQueue;
    VLOperationQueue *m_queue;
    Unregistration m_unregistration;
    std::shared_ptr<Observed> m_observed = std::make_shared<Observed>();
};

// Presents a folder and its sub-items; records what it is told, as "appeared", "changed" or "deleted" and the
// entry's path inside the folder, and whether each callback came on its queue, off the main thread.
class TreePresenter : public VLFilePresenter
{
public:
    static std::shared_ptr<TreePresenter> add(const QString &folder)
    {
        auto presenter = std::make_shared<TreePresenter>(folder);
        VLFileCoordinator::addFilePresenter(presenter);
        return presenter;
    }

    explicit TreePresenter(const QString &folder) : m_folder(folder) {}
    ~TreePresenter() override { VLFileCoordinator::removeFilePresenter(this); }

    QUrl presentedItemURL() const override { return QUrl::fromLocalFile(m_folder); }
    VLOperationQueue *presentedItemOperationQueue() override { return &m_queue; }
    bool presentsSubitems() const override { return true; }
    void presentedItemDidChange() override { record(QStringLiteral("item changed"), QUrl()); }
    void accommodatePresentedItemDeletion(const std::function<void(const VLError &)> &completion) override
    {
        record(QStringLiteral("item deleted"), QUrl());
        // Calls the completion at once, with a null error, so that nothing waits on this
        // presenter.
        completion(VLError());
    }
    void presentedSubitemDidAppearAtURL(const QUrl &url) override { record(QStringLiteral("appeared"), url); }
    void presentedSubitemDidChangeAtURL(const QUrl &url) override { record(QStringLiteral("changed"), url); }
    void
    accommodatePresentedSubitemDeletionAtURL(const QUrl &url,
                                             const std::function<void(const VLError &)> &completion) override
    {
        record(QStringLiteral("deleted"), url);
        completion(VLError());
    }

    QStringList events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // The events about entries with the name, in order.
    QStringList eventsAbout(const QString &name) const
    {
        QStringList matching;
        // events() returns a copy, so the search holds no lock while further callbacks append.
        for (const QString &event : events()) {
            // The name must be the whole last component: "x.vldraft" matches "changed
            // Drafts/x.vldraft" through the slash, and "Drafts" matches "appeared Drafts" through
            // the space. Neither "Drafts" for a file inside it nor a longer name such as
            // "x.vldraft.abc" matches.
            if (event.endsWith(u'/' + name) || event.endsWith(u' ' + name))
                matching.append(event);
        }
        return matching;
    }
    bool calledOnWrongThread() const
    {
        std::lock_guard lock(m_mutex);
        return m_calledOnWrongThread;
    }

private:
    void record(const QString &what, const QUrl &url)
    {
        const bool onRightThread = !VLMainQueue::isMainThread() && m_queue.isCurrentQueue();
        // An empty URL stands for the folder itself and gives a bare event such as "item deleted".
        // Otherwise the path inside the folder follows, as in "deleted Drafts/y.vldraft".
        const QString entry = url.isEmpty() ? QString() : QDir(m_folder).relativeFilePath(url.toLocalFile());
        std::lock_guard lock(m_mutex);
        m_events.append(entry.isEmpty() ? what : what + u' ' + entry);
        m_calledOnWrongThread |= !onRightThread;
    }

    // Constant, so it is read on each thread without the lock.
    const QString m_folder;
    VLOperationQueue m_queue;
    mutable std::mutex m_mutex;
    QStringList m_events;
    bool m_calledOnWrongThread = false;
};

// Runs the write under the lock for the path, in the name of the presenter, so that the changes it
// makes count as that presenter's own. The result is that of the write, or false if the lock could
// not be had; the null error pointer drops the reason.
bool writeCoordinated(VLFilePresenter *presenter, const QString &path, const std::function<bool()> &write)
{
    return VLFileCoordinator(presenter).coordinateWritingItemAtURL(
        QUrl::fromLocalFile(path), VLFileCoordinator::WritingNormally, nullptr,
        [&](const QUrl &, VLError *) { return write(); });
}

} // namespace

TEST(VLFileCoordinator, AnotherProcessChangeIsReportedOnceOffTheMainThreadOnThePresentersQueue)
{
    const QString folder = VLTest::makeTemporaryFolder();
    for (const char *mode : {"atomic", "inplace", "touch"}) {
        SCOPED_TRACE(mode);
        const QString path = folder + QStringLiteral("/%1.vlitem").arg(QLatin1String(mode));
        // The file is there before the presenter is added, so its making is not among the reported
        // changes.
        ASSERT_TRUE(changeFile(QStringLiteral("atomic"), path, "original"));
        const auto presenter = TestPresenter::add(path);

        runChild({QStringLiteral("changeFile"), QLatin1String(mode), path});
        // The wait fails if no callback comes at all; the settling time after it gives a surplus
        // callback for the same change the chance to show.
        ASSERT_TRUE(VLTest::waitUntil([&] { return presenter->changes() >= 1; }));
        VLTest::spinEventLoop(SettleTime);
        EXPECT_EQ(presenter->changes(), 1);
        EXPECT_FALSE(presenter->observed()->calledOnWrongThread());
        // A touch leaves the content as it was, and still has to be reported.
        EXPECT_EQ(presenter->observed()->lastContent(),
                  QByteArray(qstrcmp(mode, "touch") == 0 ? "original" : "version 1"));
    }
}

TEST(VLFileCoordinator, BurstOfRewritesIsReportedAfterItsLastWrite)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/Feed Attributes");
    ASSERT_TRUE(changeFile(QStringLiteral("atomic"), path, "original"));
    const auto presenter = TestPresenter::add(path);

    runChild({QStringLiteral("changeFile"), QStringLiteral("atomic"), path, QStringLiteral("50")});
    // Waits for the last content rather than for a number of callbacks, since that number depends
    // on how the machine splits the burst.
    ASSERT_TRUE(VLTest::waitUntil([&] { return presenter->observed()->lastContent() == "version 50"; }));
    VLTest::spinEventLoop(SettleTime);
    // The child writes its 50 versions within a few milliseconds, and a callback needs 100 ms of quiet, so
    // only a badly stalled machine splits the burst at all; 50 callbacks would mean no coalescing.
    EXPECT_LE(presenter->changes(), 5);
    EXPECT_EQ(presenter->observed()->lastContent(), "version 50");
}

TEST(VLFileCoordinator, CoordinatedWriteIsNotReportedToThePresenterItNames)
{
    const QString folder = VLTest::makeTemporaryFolder();
    for (const char *mode : {"atomic", "inplace", "touch"}) {
        SCOPED_TRACE(mode);
        const QString path = folder + QStringLiteral("/%1.vldevice").arg(QLatin1String(mode));
        ASSERT_TRUE(changeFile(QStringLiteral("atomic"), path, "original"));
        const auto writer = TestPresenter::add(path);
        // Not named by the coordinator, so it must be told. Its callback shows that the change was
        // noticed and has settled, which makes the writer's count of 0 mean something.
        const auto other = TestPresenter::add(path);

        ASSERT_TRUE(writeCoordinated(writer.get(), path, [&] { return changeFile(mode, path, "own"); }));
        ASSERT_TRUE(VLTest::waitUntil([&] { return other->changes() == 1; }));
        VLTest::spinEventLoop(SettleTime);
        EXPECT_EQ(writer->changes(), 0);
        EXPECT_EQ(other->changes(), 1);

        // Its own write does not hide a later change by someone else.
        runChild({QStringLiteral("changeFile"), QStringLiteral("atomic"), path});
        // The child's change is the first the writer hears of and the second for the other
        // presenter.
        ASSERT_TRUE(VLTest::waitUntil([&] { return writer->changes() == 1 && other->changes() == 2; }));
        EXPECT_EQ(writer->observed()->lastContent(), "version 1");
    }
}

TEST(VLFileCoordinator, ChangeSettlingWhileThePresentersWriteRunsIsThatWrites)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/Library.vllibdata");
    const auto writer = TestPresenter::add(path);
    const auto other = TestPresenter::add(path);

    // The wait inside the accessor keeps the write open beyond the quiet period, so the change is
    // delivered before the write ends. The other presenter reads the file without a coordinator in
    // its callback, so it does not wait for the lock held here.
    ASSERT_TRUE(writeCoordinated(writer.get(), path, [&] {
        // Stays in the write until the change has settled and been delivered to the other presenter.
        return changeFile(QStringLiteral("atomic"), path, "own") &&
               VLTest::waitUntil([&] { return other->changes() == 1; });
    }));
    VLTest::spinEventLoop(SettleTime);
    EXPECT_EQ(writer->changes(), 0);
    EXPECT_EQ(other->changes(), 1);
}

// A presenter reads its item when it is added: a change made before, though it settles later, is not news
// to it, while the next one is.
TEST(VLFileCoordinator, APresenterAddedAfterAChangeHearsOnlyOfLaterOnes)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/two.vldraft");
    ASSERT_TRUE(changeFile(QStringLiteral("atomic"), path, "original"));
    const auto witness = TestPresenter::add(path);

    runChild({QStringLiteral("changeFile"), QStringLiteral("atomic"), path});
    // Added as soon as the child has ended, when the 100 ms of quiet are normally not over yet.
    // The witness, added before the change, shows when the change has been delivered.
    const auto late = TestPresenter::add(path);
    ASSERT_TRUE(VLTest::waitUntil([&] { return witness->changes() == 1; }));
    VLTest::spinEventLoop(SettleTime);
    EXPECT_EQ(late->changes(), 0);

    runChild({QStringLiteral("changeFile"), QStringLiteral("atomic"), path});
    EXPECT_TRUE(VLTest::waitUntil([&] { return late->changes() == 1 && witness->changes() == 2; }));
}

TEST(VLFileCoordinator, DestroyedPresenterGetsNoCallback)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/record.vlitem");
    ASSERT_TRUE(changeFile(QStringLiteral("atomic"), path, "original"));
    const auto witness = TestPresenter::add(path);
    auto unregistered = TestPresenter::add(path);
    auto forgotten = TestPresenter::add(path, nullptr, TestPresenter::NeverUnregisters);
    // The records are reached through the presenters, so they must be taken before the presenters
    // go.
    const auto observedUnregistered = unregistered->observed();
    const auto observedForgotten = forgotten->observed();
    unregistered.reset();
    // Goes without telling the coordinator, so a registration left behind must not lead to a call
    // on an object that is gone.
    forgotten.reset();

    runChild({QStringLiteral("changeFile"), QStringLiteral("atomic"), path});
    ASSERT_TRUE(VLTest::waitUntil([&] { return witness->changes() == 1; }));
    VLTest::spinEventLoop(SettleTime);
    EXPECT_EQ(observedUnregistered->changes(), 0);
    EXPECT_EQ(observedForgotten->changes(), 0);
}

TEST(VLFileCoordinator, PresenterDestroyedWhileItsCallbackWaitsOnItsQueueIsNotCalled)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/record.vlitem");
    ASSERT_TRUE(changeFile(QStringLiteral("atomic"), path, "original"));
    // One operation at a time, so the blocker below keeps the presenter's callback waiting behind
    // it.
    VLOperationQueue queue(1);
    auto presenter = TestPresenter::add(path, &queue);
    const auto observed = presenter->observed();
    std::promise<void> release;
    // share() turns the future into a copyable one, so the lambda that holds it can be copied too.
    queue.addOperation([blocker = release.get_future().share()] { blocker.wait(); });

    runChild({QStringLiteral("changeFile"), QStringLiteral("atomic"), path});
    // Two operations are the blocker, which is running, and the callback, which now waits behind
    // it.
    ASSERT_TRUE(VLTest::waitUntil([&] { return queue.operationCount() == 2; }));
    // The presenter must go before the blocker is released; in the other order the callback could
    // run while the presenter still lives.
    presenter.reset();
    release.set_value();
    // With the queue empty the callback has had its turn, so a count of 0 means that it was
    // dropped and is not just late.
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(observed->changes(), 0);
}

TEST(VLFileCoordinator, ManyPresentersInTwoFoldersShareTwoWatches)
{
    const QString root = VLTest::makeTemporaryFolder();
    const QString folders[] = {root + QStringLiteral("/Item Attributes"), root + QStringLiteral("/Devices")};
    for (const QString &folder : folders)
        QDir().mkpath(folder);
    // The registry is shared by the whole process, so the test looks at differences in the count
    // and not at totals.
    const int watchesBefore = VLFilePresenterRegistry::shared().watchCount();

    std::vector<std::shared_ptr<TestPresenter>> presenters;
    // Even numbers go to the first folder and odd ones to the second, 10,000 each. So
    // presenters[1234] presents "Item Attributes/1234.vlitem". None of the files exists yet.
    for (int i = 0; i < 20000; ++i)
        presenters.push_back(TestPresenter::add(folders[i % 2] + QStringLiteral("/%1.vlitem").arg(i)));
    EXPECT_EQ(VLFilePresenterRegistry::shared().watchCount(), watchesBefore + 2);

    // A change reaches the presenter of that file and no other.
    const auto &changed = presenters[1234];
    runChild({QStringLiteral("changeFile"), QStringLiteral("atomic"), changed->path()});
    ASSERT_TRUE(VLTest::waitUntil([&] { return changed->changes() == 1; }));
    VLTest::spinEventLoop(SettleTime);
    // The sum over all presenters must be 1, the changed file's own callback; a stray one anywhere
    // among the 20,000 would raise it.
    int told = 0;
    for (const auto &presenter : presenters)
        told += presenter->changes();
    EXPECT_EQ(told, 1);

    // Destroying the presenters unregisters them, and a folder's watch must go with the last
    // presenter in it.
    presenters.clear();
    EXPECT_EQ(VLFilePresenterRegistry::shared().watchCount(), watchesBefore);
}

TEST(VLFileCoordinator, FolderMadeByThePresentersOwnWriteIsWatched)
{
    const QString path =
        VLTest::makeTemporaryFolder() + QStringLiteral("/Feed Data/A.vlfeed/Feed Attributes");
    // Neither "Feed Data" nor "A.vlfeed" exists when the two presenters are added; the write below
    // makes both.
    const auto writer = TestPresenter::add(path);
    const auto other = TestPresenter::add(path);

    ASSERT_TRUE(writeCoordinated(writer.get(), path,
                                 [&] { return changeFile(QStringLiteral("atomic"), path, "own"); }));
    // The other presenter missed the file's making while its folder was not watched; it is told now.
    ASSERT_TRUE(VLTest::waitUntil([&] { return other->changes() == 1; }));
    VLTest::spinEventLoop(SettleTime);
    EXPECT_EQ(writer->changes(), 0);

    // A change from outside must now reach both presenters, so the folder has to be watched for
    // later changes and not just looked at once.
    runChild({QStringLiteral("changeFile"), QStringLiteral("atomic"), path});
    ASSERT_TRUE(VLTest::waitUntil([&] { return writer->changes() == 1 && other->changes() == 2; }));
}

TEST(VLFileCoordinator, FolderMadeInsideAWatchedFolderIsWatched)
{
    const QString root = VLTest::makeTemporaryFolder();
    // Its file lies in the root itself, so the root is watched when the child makes "Devices" in
    // it.
    const auto neighbour = TestPresenter::add(root + QStringLiteral("/Library.vllibdata"));
    const auto presenter = TestPresenter::add(root + QStringLiteral("/Devices/D.vldevice"));

    // The child makes the folder and at once the file in it, before a watch of the folder may exist.
    runChild({QStringLiteral("changeFile"), QStringLiteral("atomic"), presenter->path()});
    ASSERT_TRUE(VLTest::waitUntil([&] { return presenter->observed()->lastContent() == "version 1"; }));
    VLTest::spinEventLoop(SettleTime);
    // Making the folder and the file may take one callback or several, so counting starts afresh
    // here, and the rewrite below must add exactly one.
    const int changesOfMaking = presenter->changes();

    runChild({QStringLiteral("changeFile"), QStringLiteral("inplace"), presenter->path()});
    ASSERT_TRUE(VLTest::waitUntil([&] { return presenter->changes() == changesOfMaking + 1; }));
    EXPECT_EQ(neighbour->changes(), 0);
}

TEST(VLFileCoordinator, CoordinatorNamingAPresenterRefreshesItsPath)
{
    const QString root = VLTest::makeTemporaryFolder();
    const QString oldPath = root + QStringLiteral("/a/old.vlitem");
    const QString newPath = root + QStringLiteral("/b/new.vlitem");
    QDir(root).mkpath(QStringLiteral("a"));
    QDir(root).mkpath(QStringLiteral("b"));
    const auto presenter = TestPresenter::add(oldPath);
    // One witness at each path shows when the change there has been delivered.
    const auto oldWitness = TestPresenter::add(oldPath);
    const auto newWitness = TestPresenter::add(newPath);

    presenter->setPath(newPath);
    // A coordinated read in the presenter's name is enough for its new path to be taken up; the
    // file need not exist for that.
    ASSERT_TRUE(VLFileCoordinator(presenter.get())
                    .coordinateReadingItemAtURL(QUrl::fromLocalFile(newPath), nullptr,
                                                [](const QUrl &, VLError *) { return true; }));

    runChild({QStringLiteral("changeFile"), QStringLiteral("atomic"), oldPath});
    ASSERT_TRUE(VLTest::waitUntil([&] { return oldWitness->changes() == 1; }));
    runChild({QStringLiteral("changeFile"), QStringLiteral("atomic"), newPath});
    ASSERT_TRUE(VLTest::waitUntil([&] { return newWitness->changes() == 1; }));
    VLTest::spinEventLoop(SettleTime);
    EXPECT_EQ(presenter->changes(), 1);
    // A count of 1 would also fit a presenter still tied to the old path. That one would have read
    // the new path before its file existed and recorded empty content, so "version 1" tells the
    // two apart.
    EXPECT_EQ(presenter->observed()->lastContent(), "version 1");
}

TEST(VLFileCoordinator, LockGuardsTheLibraryPackageOrTheFilesFolderAgainstOtherProcesses)
{
    // Files in one "Test.vllib" share a lock however deep they lie, while "plain/x" and "plain/y"
    // have one each. Two readers go together; a writer shuts out the rest.
    const struct
    {
        const char *childMode;
        const char *childPath;
        const char *parentMode;
        const char *parentPath;
        // If true, the parent waits until the child gives up, and the log reads child, parent. If
        // false, the parent gets in at once and its RELEASE lets the child finish, so the order is
        // reversed.
        bool excludes;
    } cases[] = {
        {"write", "Test.vllib/Library.vllibdata", "write", "Test.vllib/Library.vllibdata", true},
        {"read", "Test.vllib/Library.vllibdata", "read", "Test.vllib/Library.vllibdata", false},
        {"read", "Test.vllib/Library.vllibdata", "write", "Test.vllib/Feed Data/A.vlfeed/Feed Attributes",
         true},
        {"write", "Test.vllib", "read", "Test.vllib/Devices/D.vldevice", true},
        {"write", "plain/x/a.txt", "write", "plain/y/b.txt", false},
        // A folder still to be made is guarded by its nearest existing ancestor.
        {"write", "plain/missing/a.txt", "write", "plain/b.txt", true},
    };
    const QString root = VLTest::makeTemporaryFolder();
    // The last case relies on "plain/missing" not being made here.
    for (const char *folder : {"Test.vllib/Feed Data/A.vlfeed", "Test.vllib/Devices", "plain/x", "plain/y"})
        QDir(root).mkpath(QLatin1String(folder));

    int row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(row);
        // The row number starts each marker's name, as in "0-held", so no case finds the files of
        // another.
        const QString marker = root + QStringLiteral("/%1-").arg(row++);
        const QString held = marker + QStringLiteral("held"), release = marker + QStringLiteral("release"),
                      log = marker + QStringLiteral("log");
        QProcess child;
        child.start(VLTest::testProgramPath(),
                    {QStringLiteral("--child"), QStringLiteral("holdLock"), QLatin1String(c.childMode),
                     root + QLatin1Char('/') + QLatin1String(c.childPath), held, release, log});
        // The parent may ask for its lock only when the child has one; otherwise the order in the
        // log would prove nothing.
        ASSERT_TRUE(VLTest::waitUntil([&] { return QFile::exists(held); }));

        const auto accessor = [&](const QUrl &, VLError *) {
            // Logged before RELEASE is made: a child that shares the lock writes its line only
            // when it sees RELEASE, so it comes second.
            appendLine(log, "parent");
            appendLine(release, "release");
            return true;
        };
        const QUrl url = QUrl::fromLocalFile(root + QLatin1Char('/') + QLatin1String(c.parentPath));
        VLFileCoordinator coordinator;
        ASSERT_TRUE(qstrcmp(c.parentMode, "read") == 0
                        ? coordinator.coordinateReadingItemAtURL(url, nullptr, accessor)
                        : coordinator.coordinateWritingItemAtURL(url, VLFileCoordinator::WritingNormally,
                                                                 nullptr, accessor));
        // The child's line is certain to be in the log only when it has ended.
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_EQ(contentOf(log), QByteArray(c.excludes ? "child\nparent\n" : "parent\nchild\n"));
    }
}

TEST(VLFileCoordinator, ThreadsOfOneProcessExcludeEachOther)
{
    const QString package = VLTest::makeTemporaryFolder() + QStringLiteral("/Test.vllib");
    QDir().mkpath(package);
    std::atomic<int> readers{0}, writers{0}, overlaps{0};
    // Counts itself in, looks for company, stays 200 microseconds so that others can run into it,
    // and counts itself out. fetch_add() returns the number before the call, so with 1 writer
    // allowed a second one gets 1 >= 1 and is an overlap. Readers have no real limit of their own,
    // so for them only a writer inside counts.
    const auto access = [&](std::atomic<int> &mine, const std::atomic<int> &excluding, int allowedOfMine) {
        if (mine.fetch_add(1) >= allowedOfMine || excluding.load() > 0)
            ++overlaps;
        QThread::usleep(200);
        mine.fetch_sub(1);
        return true;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                // Each access has a file of its own, so any exclusion must come from the package
                // that holds them all.
                const QUrl url = QUrl::fromLocalFile(package + QStringLiteral("/%1-%2").arg(t).arg(i));
                // A new coordinator each time, so the exclusion cannot rest on the state of one
                // object.
                VLFileCoordinator coordinator;
                // About a third of the accesses write, at shifted turns: thread 0 at i = 0, 3, 6
                // and thread 1 at i = 2, 5, 8.
                if ((t + i) % 3 == 0)
                    coordinator.coordinateWritingItemAtURL(
                        url, VLFileCoordinator::WritingNormally, nullptr,
                        [&](const QUrl &, VLError *) { return access(writers, readers, 1); });
                else
                    coordinator.coordinateReadingItemAtURL(url, nullptr, [&](const QUrl &, VLError *) {
                        return access(readers, writers, std::numeric_limits<int>::max());
                    });
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(overlaps.load(), 0);
}

TEST(VLFileCoordinator, NestedCoordinationOfTheSameFolderRunsUnderTheOuterLock)
{
    const QString package = VLTest::makeTemporaryFolder() + QStringLiteral("/Test.vllib");
    QDir().mkpath(package);
    const QUrl outer = QUrl::fromLocalFile(package + QStringLiteral("/Library.vllibdata"));
    const QUrl inner = QUrl::fromLocalFile(package + QStringLiteral("/Devices/D.vldevice"));
    const auto succeed = [](const QUrl &, VLError *) { return true; };
    VLFileCoordinator coordinator;

    EXPECT_TRUE(coordinator.coordinateWritingItemAtURL(
        outer, VLFileCoordinator::WritingNormally, nullptr, [&](const QUrl &, VLError *) {
            // Both inner items lie in the package already locked for writing, so reading and
            // deleting run under that lock; waiting for it would block this thread for ever.
            return coordinator.coordinateReadingItemAtURL(inner, nullptr, succeed) &&
                   coordinator.coordinateWritingItemAtURL(inner, VLFileCoordinator::WritingForDeleting,
                                                          nullptr, succeed);
        }));

    // A shared lock cannot become exclusive without waiting for itself: an error instead of a hang.
    VLError error;
    bool innerRan = false;
    EXPECT_FALSE(
        coordinator.coordinateReadingItemAtURL(outer, &error, [&](const QUrl &, VLError *innerError) {
            // Passes on the error pointer the outer call gave its accessor and returns the inner
            // result, so the EDEADLK of the inner call comes out through the outer one.
            return coordinator.coordinateWritingItemAtURL(
                inner, VLFileCoordinator::WritingNormally, innerError,
                [&](const QUrl &, VLError *) { return innerRan = true; });
        }));
    EXPECT_FALSE(innerRan);
    EXPECT_EQ(error.domain(), VLErrorDomain::POSIX);
    EXPECT_EQ(error.code(), EDEADLK);

    // Released afterwards: another thread gets the exclusive lock.
    auto other = std::async(std::launch::async, [&] {
        // Runs on a thread of its own, because on this one a lock left behind could be taken for
        // nesting and go unnoticed.
        return VLFileCoordinator().coordinateWritingItemAtURL(outer, VLFileCoordinator::WritingNormally,
                                                              nullptr, succeed);
    });
    EXPECT_TRUE(other.get());
}

TEST(VLFileCoordinator, ResultIsTheAccessorsAndNoLockFileAppears)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString path = folder + QStringLiteral("/Library.vllibdata");
    const QUrl url = QUrl::fromLocalFile(path);
    VLFileCoordinator coordinator;
    VLError error;

    QUrl given;
    EXPECT_TRUE(coordinator.coordinateWritingItemAtURL(
        url, VLFileCoordinator::WritingNormally, &error, [&](const QUrl &accessorURL, VLError *) {
            given = accessorURL;
            return changeFile(QStringLiteral("atomic"), path, "x");
        }));
    EXPECT_EQ(given, url);
    const VLError readError =
        VLError::withDescription(VLErrorDomain::Cocoa, 260, QStringLiteral("Unreadable"));
    // An accessor that returns false makes the whole call false, and the error it set reaches the
    // caller unchanged.
    EXPECT_FALSE(
        coordinator.coordinateReadingItemAtURL(url, &error, [&](const QUrl &, VLError *accessorError) {
            VLError::set(accessorError, readError);
            return false;
        }));
    EXPECT_EQ(error, readError);
    // Hidden and system entries are listed too, so a lock file under any name in this folder would
    // show up beside the data file.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Library.vllibdata")});
    EXPECT_TRUE(coordinator.coordinateWritingItemAtURL(
        url, VLFileCoordinator::WritingForDeleting, &error,
        [](const QUrl &u, VLError *) { return QFile::remove(u.toLocalFile()); }));
    // The deletion must leave the folder empty in the same wide sense.
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST(VLFileCoordinator, FailedLockIsAPOSIXErrorAndTheAccessorDoesNotRun)
{
    // Longer than the 255 bytes that common Linux file systems allow for one name. The folder then
    // fails with ENAMETOOLONG and is not treated as one still to be made, which its nearest
    // ancestor would guard.
    const QString tooLongName(300, QLatin1Char('a'));
    // A URL that is no local file offers nothing to lock and gives EINVAL.
    const struct
    {
        QUrl url;
        int code;
    } cases[] = {
        {QUrl(QStringLiteral("https://example.com/feed.xml")), EINVAL},
        {QUrl::fromLocalFile(VLTest::makeTemporaryFolder() + QLatin1Char('/') + tooLongName +
                             QStringLiteral("/f")),
         ENAMETOOLONG},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        bool ran = false;
        VLError error;
        EXPECT_FALSE(VLFileCoordinator().coordinateWritingItemAtURL(
            c.url, VLFileCoordinator::WritingNormally, &error,
            [&](const QUrl &, VLError *) { return ran = true; }));
        EXPECT_FALSE(ran);
        EXPECT_EQ(error.domain(), VLErrorDomain::POSIX);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_FALSE(error.localizedDescription().isEmpty());
    }
}

TEST(VLFileCoordinator, AnotherProcessesChangesBelowAPresentedFolderAreReportedAtAnyDepth)
{
    const QString folder = VLTest::makeTemporaryFolder() + QStringLiteral("/A.vlfeed");
    QDir().mkpath(folder);
    const QString draft = folder + QStringLiteral("/Drafts/x.vldraft");
    const auto presenter = TreePresenter::add(folder);

    // The child makes the "Drafts" folder and at once the file in it, before a watch of it may exist. The
    // file is reported once, whichever way the watch caught it; the temporary file of the atomic write,
    // made and gone within the burst, is never reported as there.
    runChild({QStringLiteral("changeFile"), QStringLiteral("atomic"), draft});
    ASSERT_TRUE(
        VLTest::waitUntil([&] { return presenter->eventsAbout(QStringLiteral("x.vldraft")).size() == 1; }));
    VLTest::spinEventLoop(SettleTime);
    // The new folder is an entry of its own and is reported once; the file made in it does not
    // count as a change of "Drafts".
    EXPECT_EQ(presenter->eventsAbout(QStringLiteral("Drafts")),
              QStringList{QStringLiteral("appeared Drafts")});
    const QString made = presenter->eventsAbout(QStringLiteral("x.vldraft")).constFirst();
    EXPECT_TRUE(made == QStringLiteral("appeared Drafts/x.vldraft") ||
                made == QStringLiteral("changed Drafts/x.vldraft"))
        << made.toStdString();
    for (const QString &event : presenter->events()) {
        // QSaveFile names its temporary file after the target, with a dot and more characters, so
        // the dot at the end picks it out and leaves "x.vldraft" itself alone.
        EXPECT_FALSE(event.startsWith(QStringLiteral("appeared")) &&
                     event.contains(QStringLiteral("x.vldraft.")))
            << event.toStdString();
    }

    // Now that the folder is watched: replaced, rewritten in place, deleted, and made anew.
    const struct
    {
        QStringList child;
        const char *expected;
    } steps[] = {
        {{QStringLiteral("changeFile"), QStringLiteral("atomic"), draft}, "changed Drafts/x.vldraft"},
        {{QStringLiteral("changeFile"), QStringLiteral("inplace"), draft}, "changed Drafts/x.vldraft"},
        {{QStringLiteral("removeFile"), draft}, "deleted Drafts/x.vldraft"},
        {{QStringLiteral("changeFile"), QStringLiteral("inplace"), draft}, "appeared Drafts/x.vldraft"},
    };
    // The making of the file has left one event. Each step must add exactly one more, found at
    // index seen, so after the four steps seen is 5.
    qsizetype seen = 1;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.expected);
        runChild(step.child);
        ASSERT_TRUE(VLTest::waitUntil(
            [&] { return presenter->eventsAbout(QStringLiteral("x.vldraft")).size() == seen + 1; }));
        EXPECT_EQ(presenter->eventsAbout(QStringLiteral("x.vldraft")).at(seen), QLatin1String(step.expected))
            << presenter->events().join(u',').toStdString();
        ++seen;
    }
    VLTest::spinEventLoop(SettleTime);
    EXPECT_EQ(presenter->eventsAbout(QStringLiteral("x.vldraft")).size(), seen);
    // Changes to entries must come as events about those entries, not as a change of the presented
    // folder.
    EXPECT_FALSE(presenter->events().contains(QStringLiteral("item changed")));
    EXPECT_FALSE(presenter->calledOnWrongThread());
}

TEST(VLFileCoordinator, APresentedFolderDeletedOrRenamedAwayIsReportedOnceButOneRenamedBackIsNot)
{
    const struct
    {
        const char *name;
        // Run by the test's own process but without a coordinator, so nothing marks the change as
        // the presenter's own.
        std::function<void(const QString &folder)> change;
        bool reported;
    } cases[] = {
        {"deleted with its content", [](const QString &folder) { QDir(folder).removeRecursively(); }, true},
        {"renamed away", [](const QString &folder) { QDir().rename(folder, folder + QStringLiteral(" moved")); },
         true},
        {"renamed away and back",
         [](const QString &folder) {
             // Both renames fall within one quiet period, so when the burst has settled the folder
             // is back at its path and there is nothing to report.
             QDir().rename(folder, folder + QStringLiteral(" moved"));
             QDir().rename(folder + QStringLiteral(" moved"), folder);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = VLTest::makeTemporaryFolder() + QStringLiteral("/Library.vllib");
        QDir().mkpath(folder + QStringLiteral("/Devices"));
        const auto presenter = TreePresenter::add(folder);
        c.change(folder);
        // The unreported case has no event to wait for; there the settling time alone must show
        // that none comes.
        if (c.reported) {
            EXPECT_TRUE(VLTest::waitUntil(
                [&] { return presenter->events().contains(QStringLiteral("item deleted")); }));
        }
        VLTest::spinEventLoop(SettleTime);
        EXPECT_EQ(presenter->events().count(QStringLiteral("item deleted")), c.reported ? 1 : 0)
            << presenter->events().join(u',').toStdString();
        EXPECT_FALSE(presenter->calledOnWrongThread());
    }
}

TEST(VLFileCoordinator, ThePresentersOwnWritesAndDeletionsBelowItsFolderAreNotReportedBack)
{
    const QString folder = VLTest::makeTemporaryFolder() + QStringLiteral("/A.vlfeed");
    const QString draft = folder + QStringLiteral("/Drafts/y.vldraft");
    // Both presenters are added before their folder exists; the first write makes it.
    const auto writer = TreePresenter::add(folder);
    const auto other = TreePresenter::add(folder);

    // A write of the whole folder, which it makes, and a write and a deletion of one entry.
    ASSERT_TRUE(writeCoordinated(writer.get(), folder, [&] {
        return changeFile(QStringLiteral("atomic"), folder + QStringLiteral("/Feed Attributes"), "own") &&
               changeFile(QStringLiteral("atomic"), folder + QStringLiteral("/Item Attributes/r.vlitem"),
                          "own");
    }));
    ASSERT_TRUE(writeCoordinated(writer.get(), draft,
                                 [&] { return changeFile(QStringLiteral("atomic"), draft, "own"); }));
    // Waits until the draft has been reported before it is deleted, since a file made and deleted
    // within one burst may not be reported as made at all.
    ASSERT_TRUE(VLTest::waitUntil([&] {
        return other->eventsAbout(QStringLiteral("r.vlitem")).size() == 1 &&
               other->eventsAbout(QStringLiteral("y.vldraft")).size() == 1;
    })) << other->events().join(u',').toStdString()
        << " / " << writer->events().join(u',').toStdString();
    ASSERT_TRUE(VLFileCoordinator(writer.get())
                    .coordinateWritingItemAtURL(
                        QUrl::fromLocalFile(draft), VLFileCoordinator::WritingForDeleting, nullptr,
                        [](const QUrl &url, VLError *) { return QFile::remove(url.toLocalFile()); }));
    ASSERT_TRUE(VLTest::waitUntil([&] {
        return other->eventsAbout(QStringLiteral("y.vldraft"))
            .contains(QStringLiteral("deleted Drafts/y.vldraft"));
    }));
    VLTest::spinEventLoop(SettleTime);
    // An empty list covers folders, files and the deletion at once; the other presenter's events
    // show that these changes were noticed.
    EXPECT_EQ(writer->events(), QStringList());
    EXPECT_TRUE(other->events().contains(QStringLiteral("appeared Feed Attributes")) ||
                other->events().contains(QStringLiteral("changed Feed Attributes")))
        << other->events().join(u',').toStdString();

    // Its own writes do not hide a later change by someone else.
    runChild({QStringLiteral("changeFile"), QStringLiteral("atomic"),
              folder + QStringLiteral("/Item Attributes/r.vlitem")});
    ASSERT_TRUE(
        VLTest::waitUntil([&] { return writer->eventsAbout(QStringLiteral("r.vlitem")).size() == 1; }));
    // Compares the whole list, so the child's change must be the one thing the writer has heard
    // since it was added.
    EXPECT_EQ(writer->events(), QStringList{QStringLiteral("changed Item Attributes/r.vlitem")});
}

TEST(VLFileCoordinator, APresentedFoldersSubfoldersCostOneWatchEachUntilItIsRemoved)
{
    const QString root = VLTest::makeTemporaryFolder();
    const QString folder = root + QStringLiteral("/A.vlfeed");
    QDir().mkpath(folder + QStringLiteral("/Item Attributes"));
    QDir().mkpath(folder + QStringLiteral("/Drafts/old"));
    const int watchesBefore = VLFilePresenterRegistry::shared().watchCount();

    auto presenter = TreePresenter::add(folder);
    // The folder holding it, the folder itself and its three folders.
    EXPECT_EQ(VLFilePresenterRegistry::shared().watchCount(), watchesBefore + 5);
    // A record presenter's folder is one of them.
    const auto record = TestPresenter::add(folder + QStringLiteral("/Item Attributes/r.vlitem"));
    EXPECT_EQ(VLFilePresenterRegistry::shared().watchCount(), watchesBefore + 5);

    // A folder made below is watched, and so is what is made in it.
    runChild({QStringLiteral("changeFile"), QStringLiteral("atomic"),
              folder + QStringLiteral("/Drafts/new/deep/z.vldraft")});
    ASSERT_TRUE(
        VLTest::waitUntil([&] { return presenter->eventsAbout(QStringLiteral("z.vldraft")).size() == 1; }));
    // "Drafts/new" and "Drafts/new/deep" add one watch each, 5 + 2 = 7; the file adds none.
    EXPECT_EQ(VLFilePresenterRegistry::shared().watchCount(), watchesBefore + 7);
    runChild({QStringLiteral("removeFile"), folder + QStringLiteral("/Drafts/new/deep/z.vldraft")});
    ASSERT_TRUE(VLTest::waitUntil([&] {
        return presenter->eventsAbout(QStringLiteral("z.vldraft"))
            .contains(QStringLiteral("deleted Drafts/new/deep/z.vldraft"));
    })) << presenter->events().join(u',').toStdString();

    // A deleted folder costs nothing more.
    ASSERT_TRUE(QDir(folder + QStringLiteral("/Drafts/new")).removeRecursively());
    // Waits for the count, because watches go only when the deletion has been noticed.
    ASSERT_TRUE(VLTest::waitUntil(
        [&] { return VLFilePresenterRegistry::shared().watchCount() == watchesBefore + 5; }));

    // Four of the five watches go with the presenter; the fifth has another user.
    presenter.reset();
    // The record's folder stays watched for the record.
    EXPECT_EQ(VLFilePresenterRegistry::shared().watchCount(), watchesBefore + 1);
}
