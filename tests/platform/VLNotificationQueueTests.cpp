/*
 * Checks that notifications given to the default queue wait for the event loop, that repeats
 * merge, and that a sender lives until delivery. Observers on the default center record what
 * arrives, and the test compares the records after spinning the loop.
 */
#include "VLTestSupport.h"

#include "platform/VLNotificationCenter.h"
#include "platform/VLNotificationQueue.h"

#include <gtest/gtest.h>

namespace {

struct Posted
{
    QString name;
    // A bare address used for comparison, so a record does not keep its sender alive and cannot
    // upset the weak_ptr check.
    const void *sender;
    QVariantMap userInfo;
};

TEST(VLNotificationQueueTests, NotificationsWaitForTheTurnAndCoalesceByNameAndSender)
{
    const QString saved = QStringLiteral("VLTestDidSaveNotification");
    const QString changed = QStringLiteral("VLTestDidChangeNotification");
    std::vector<Posted> posted;
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    const auto record = [&posted](const VLNotification &n) {
        posted.push_back({n.name, n.object, n.userInfo});
    };
    const VLNotificationCenter::Token savedToken = center.addObserver(saved, nullptr, record);
    const VLNotificationCenter::Token changedToken = center.addObserver(changed, nullptr, record);

    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    VLNotificationQueue &queue = VLNotificationQueue::defaultQueue();
    // Four calls give three postings: the first two share name and sender and merge, while another
    // sender or another name stays separate.
    queue.enqueueNotification(saved, first, {{QStringLiteral("n"), 1}});
    queue.enqueueNotification(saved, first, {{QStringLiteral("n"), 2}});
    queue.enqueueNotification(saved, second);
    queue.enqueueNotification(changed, first);
    EXPECT_TRUE(posted.empty());

    // The queue keeps a sender alive until its notification is out.
    const std::weak_ptr<int> watched = second;
    const void *secondSender = second.get();
    second.reset();
    EXPECT_FALSE(watched.expired());

    VLTest::spinEventLoop(std::chrono::milliseconds(20));
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].name, saved);
    EXPECT_EQ(posted[0].sender, first.get());
    // The merged posting carries the userInfo of the earlier call, 1 and not 2.
    EXPECT_EQ(posted[0].userInfo.value(QStringLiteral("n")), 1);
    EXPECT_EQ(posted[1].name, saved);
    EXPECT_EQ(posted[1].sender, secondSender);
    EXPECT_EQ(posted[2].name, changed);
    EXPECT_EQ(posted[2].sender, first.get());
    EXPECT_TRUE(watched.expired());

    // Once posted, the same notification may come again in a later turn.
    queue.enqueueNotification(saved, first);
    VLTest::spinEventLoop(std::chrono::milliseconds(20));
    EXPECT_EQ(posted.size(), 4u);

    // The center outlives this test and record refers to the local vector, so both observers must
    // go before posted does.
    center.removeObserver(savedToken);
    center.removeObserver(changedToken);
}

} // namespace
