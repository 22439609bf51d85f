/*
 * Exercises the operation queue and the main-queue wait helper: order, overlap, waiting, the slot
 * an asynchronous operation holds, and the thread a block runs on. Results come back through
 * variables captured by reference from the test's stack, so a test waits for the queue or polls a
 * condition before it reads them. Queues get a limit of one where order matters and the default
 * where two operations must overlap.
 */
#include "platform/VLMainQueue.h"
#include "platform/VLOperationQueue.h"

#include "VLTestSupport.h"

#include <QThread>

#include <atomic>
#include <functional>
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
            // fetch_add returns the value before the increment, so anything but 0 means another
            // operation was still between its add and its subtract.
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
        // On a queue that ran one operation at a time the first body would spin forever and the
        // wait below would not return.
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
    // Plain bools rely on the adding call to return after the body has finished; the sleep in the
    // body makes an early return show up as ran still being false.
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
    // count is declared outside the block so that it outlives the queue, and polling accepts work
    // that ends either before or after the destructor returns.
    ASSERT_TRUE(VLTest::waitUntil([&] { return count.load() == 10; }));
}

TEST(VLOperationQueue, AnAsynchronousOperationHoldsItsSlotUntilItsFirstReport)
{
    VLOperationQueue queue(1);
    std::mutex mutex;
    std::function<void()> report;
    std::atomic<int> running{0};
    std::atomic<int> overlap{0};
    std::atomic<int> ran{0};
    // The callback is copied out instead of called, so the operation is still unfinished when its
    // body returns.
    queue.addAsynchronousOperation([&](const std::function<void()> &reportFinished) {
        std::lock_guard lock(mutex);
        report = reportFinished;
    });
    for (int i = 0; i < 2; ++i)
        queue.addOperation([&] {
            if (running.fetch_add(1) != 0)
                ++overlap;
            QThread::msleep(20);
            ++ran;
            running.fetch_sub(1);
        });
    ASSERT_TRUE(VLTest::waitUntil([&] {
        std::lock_guard lock(mutex);
        return bool(report);
    }));
    // Its body has returned, yet nothing else starts.
    QThread::msleep(50);
    EXPECT_EQ(ran.load(), 0);
    // The asynchronous operation plus the two waiting behind it.
    EXPECT_EQ(queue.operationCount(), 3);

    // Reported from another thread, twice: only the first gives the slot back.
    std::function<void()> reportFinished;
    {
        std::lock_guard lock(mutex);
        reportFinished = report;
    }
    reportFinished();
    reportFinished();
    // If the second report counted too, the count could fall below 0; waiting for <= 0 ends the
    // loop in that case as well, and the exact comparison that follows tells the two apart.
    ASSERT_TRUE(VLTest::waitUntil([&] { return queue.operationCount() <= 0; }));
    EXPECT_EQ(queue.operationCount(), 0);
    EXPECT_EQ(ran.load(), 2);
    EXPECT_EQ(overlap.load(), 0);
}

TEST(VLOperationQueue, AReportDuringTheBodyGivesTheSlotBackWhenTheBodyReturns)
{
    VLOperationQueue queue(1);
    std::atomic<bool> firstReturned{false};
    std::atomic<bool> secondSawFirstReturned{false};
    queue.addAsynchronousOperation([&](const std::function<void()> &reportFinished) {
        reportFinished();
        // Leaves time for the second operation to start early if the report alone freed the slot;
        // it would then read firstReturned as false.
        QThread::msleep(30);
        firstReturned = true;
    });
    queue.addOperation([&] { secondSawFirstReturned = firstReturned.load(); });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(secondSawFirstReturned);
    EXPECT_EQ(queue.operationCount(), 0);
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
    // Joining with QThread::wait would block the very thread the worker's block has to run on, so
    // the test polls instead.
    ASSERT_TRUE(VLTest::waitUntil([&] { return worker->isFinished(); }));
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(sawBlockBeforeReturn);
}
