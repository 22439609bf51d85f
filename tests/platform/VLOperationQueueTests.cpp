#include "platform/VLMainQueue.h"
#include "platform/VLOperationQueue.h"

#include "VLTestSupport.h"

#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

TEST(VLOperationQueue, SerialQueueRunsOneAtATimeInOrder)
{
    VLOperationQueue queue(1);
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> overlap{0};
    for (int i = 0; i < 200; ++i) {
        queue.addOperation([&, i] {
            if (running.fetch_add(1) != 0)
                ++overlap;
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            running.fetch_sub(1);
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(overlap.load(), 0);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(VLOperationQueue, ConcurrentQueueRunsOperationsSideBySide)
{
    VLOperationQueue queue;
    std::atomic<int> arrived{0};
    for (int i = 0; i < 2; ++i) {
        queue.addOperation([&] {
            ++arrived;
            // Each waits for the other: only possible when both run at once.
            while (arrived.load() < 2)
                QThread::yieldCurrentThread();
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(arrived.load(), 2);
}

TEST(VLOperationQueue, AddAndWaitReturnsAfterTheOperationRan)
{
    VLOperationQueue queue(1);
    bool ran = false;
    bool onQueue = false;
    queue.addOperationAndWaitUntilFinished([&] {
        QThread::msleep(20);
        onQueue = queue.isCurrentQueue();
        ran = true;
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue.isCurrentQueue());
}

TEST(VLOperationQueue, QueueDestroyedWithPendingWorkStillRunsIt)
{
    std::atomic<int> count{0};
    {
        VLOperationQueue queue(1);
        for (int i = 0; i < 10; ++i)
            queue.addOperation([&] {
                QThread::msleep(1);
                ++count;
            });
    }
    ASSERT_TRUE(VLTest::waitUntil([&] { return count.load() == 10; }));
}

TEST(VLMainQueue, WaitHelperRunsInlineOnTheMainThread)
{
    bool ran = false;
    VLMainQueue::addOperationWithBlockAndWaitUntilFinished([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(VLMainQueue, WaitHelperFromAWorkerReturnsAfterTheBlockRanOnTheMainThread)
{
    QThread *mainThread = QThread::currentThread();
    std::atomic<bool> blockRan{false};
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> sawBlockBeforeReturn{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        VLMainQueue::addOperationWithBlockAndWaitUntilFinished([&] {
            ranOnMain = QThread::currentThread() == mainThread;
            blockRan = true;
        });
        sawBlockBeforeReturn = blockRan.load();
    }));
    worker->start();
    ASSERT_TRUE(VLTest::waitUntil([&] { return worker->isFinished(); }));
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(sawBlockBeforeReturn);
}
