/*
 * Exercises a notification center through its edge cases: filtering by name and sender, changing
 * the observer list while a post is running, objects that unregister on destruction, and posts
 * from another thread. The tests use their own centers, so observers do not leak from one test to
 * the next.
 */
#include "platform/VLNotificationCenter.h"

#include "VLTestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {
const QString Name = QStringLiteral("VLTestDidHappenNotification");
}

TEST(VLNotificationCenter, ObserversOfAnySenderOrOneSender)
{
    VLNotificationCenter center;
    // Only the addresses matter, as two distinct senders; the values are not used.
    int a = 0, b = 0;
    QStringList seen;
    const auto any = center.addObserver(Name, nullptr, [&](const VLNotification &n) {
        seen << QStringLiteral("any:%1").arg(n.userInfo.value(QStringLiteral("k")).toString());
    });
    const auto onlyA = center.addObserver(Name, &a, [&](const VLNotification &n) {
        EXPECT_EQ(n.objectAs<int>(), &a);
        seen << QStringLiteral("a");
    });
    center.postNotification(Name, &a, {{QStringLiteral("k"), 1}});
    center.postNotification(Name, &b, {{QStringLiteral("k"), 2}});
    center.postNotification(QStringLiteral("VLOtherNotification"), &a);
    // The first post reaches both observers in order of registration, the second only the one
    // without a sender, and the third neither, as its name differs.
    EXPECT_EQ(seen, (QStringList{"any:1", "a", "any:2"}));
    center.removeObserver(any);
    center.removeObserver(onlyA);
    center.postNotification(Name, &a);
    EXPECT_EQ(seen.size(), 3);
}

TEST(VLNotificationCenter, ObserverMayRemoveItselfOrAnotherDuringAPost)
{
    VLNotificationCenter center;
    QStringList calls;
    // Declared ahead of the blocks, which capture them by reference and read them only during a
    // post, when the tokens have been assigned.
    VLNotificationCenter::Token first = 0, second = 0, third = 0;
    first = center.addObserver(Name, nullptr, [&](const VLNotification &) {
        calls << QStringLiteral("first");
        center.removeObserver(first);
        center.removeObserver(second);
    });
    second =
        center.addObserver(Name, nullptr, [&](const VLNotification &) { calls << QStringLiteral("second"); });
    third = center.addObserver(Name, nullptr, [&](const VLNotification &) {
        calls << QStringLiteral("third");
        center.addObserver(Name, nullptr, [&](const VLNotification &) { calls << QStringLiteral("late"); });
    });
    center.postNotification(Name, nullptr);
    // "second" was removed before its turn and is skipped; "late" was added during the post and
    // has to wait for the next one.
    EXPECT_EQ(calls, (QStringList{"first", "third"}));
    center.removeObserver(third);
    center.postNotification(Name, nullptr);
    EXPECT_EQ(calls, (QStringList{"first", "third", "late"}));
}

// An observer's block may hold the last reference to an object that removes its own observer when it goes.
TEST(VLNotificationCenter, RemovingAnObserverMayReleaseObjectsThatRemoveTheirs)
{
    VLNotificationCenter center;
    struct Watcher
    {
        VLNotificationCenter &center;
        VLNotificationCenter::Token token;
        ~Watcher() { center.removeObserver(token); }
    };
    int heardByWatcher = 0;
    auto watcher = std::make_shared<Watcher>(
        Watcher{center, center.addObserver(Name, nullptr, [&](auto &) { ++heardByWatcher; })});
    // The block keeps its own copy of the pointer, so after the reset below it is the last owner,
    // and dropping the block runs ~Watcher, which calls back into the center during a removal.
    const auto holder = center.addObserver(Name, nullptr, [watcher](auto &) {});
    watcher.reset();

    center.removeObserver(holder);
    center.postNotification(Name, nullptr);
    EXPECT_EQ(heardByWatcher, 0);
}

TEST(VLNotificationCenter, PostOnMainThreadFromAWorker)
{
    VLNotificationCenter center;
    QThread *deliveredOn = nullptr;
    center.addObserver(Name, nullptr,
                       [&](const VLNotification &) { deliveredOn = QThread::currentThread(); });
    std::unique_ptr<QThread> worker(
        QThread::create([&] { center.postNotificationOnMainThread(Name, nullptr); }));
    worker->start();
    // Blocks this thread until the worker ends, so the post must not wait for delivery, or both
    // would hang. The block can run only afterwards, while waitUntil is waiting.
    worker->wait();
    ASSERT_TRUE(VLTest::waitUntil([&] { return deliveredOn != nullptr; }));
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}
