/*
 * Runs operations on one process-wide thread pool, while the State of a queue limits how many hold
 * a slot at once. A new operation takes a slot and starts, or waits in the pending list. Once it
 * reports finished, its slot passes to the oldest pending one or is freed. Running work shares
 * ownership of State, which therefore outlives a destroyed queue until the work is done.
 */
#include "VLOperationQueue.h"

#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// The pool behind every queue. Generous, because operations may block on the network or wait for
// another queue.
QThreadPool &sharedPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(128);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

// The State whose operation body this thread is running, else null; it serves only for comparison.
thread_local const void *currentQueueState = nullptr;

} // namespace

struct VLOperationQueue::State : std::enable_shared_from_this<VLOperationQueue::State>
{
    explicit State(int maxCount) : maxConcurrent(maxCount) {}

    void start(AsynchronousOperation operation)
    {
        auto self = shared_from_this();
        sharedPool().start(
            [self, operation = std::move(operation)]() mutable { self->run(std::move(operation)); });
    }

    // One run of an operation's body. Its slot is given up when the operation reports finished: on this
    // thread after the body when it did so during the body (the next pending one then runs here too),
    // else from whatever thread reports it later.
    struct Run
    {
        std::mutex mutex;
        bool reported = false;
        bool bodyReturned = false;
    };

    void run(AsynchronousOperation operation)
    {
        // A loop, so a long chain of short pending operations needs neither deeper stack nor
        // another trip through the pool.
        while (operation) {
            auto runState = std::make_shared<Run>();
            auto self = shared_from_this();
            const void *previous = currentQueueState;
            currentQueueState = this;
            // The report and the body's return can come in either order; the mutex lets just one
            // side give up the slot. A report during the body only sets the flag, and the code
            // after the body does the rest. A later report finds bodyReturned set, gives up the
            // slot itself and sends the next operation to the pool.
            operation([self, runState] {
                {
                    std::lock_guard lock(runState->mutex);
                    if (runState->reported)
                        return;
                    runState->reported = true;
                    if (!runState->bodyReturned)
                        return;
                }
                if (AsynchronousOperation next = self->operationDidFinish())
                    self->start(std::move(next));
            });
            // Destroys the body and its captures before the loop gives up the slot, and ends the
            // loop unless a next operation is found below.
            operation = nullptr;
            currentQueueState = previous;

            std::lock_guard lock(runState->mutex);
            runState->bodyReturned = true;
            if (runState->reported)
                operation = operationDidFinish();
        }
    }

    // Gives up a finished operation's slot: answers the pending operation that takes it over, if any.
    AsynchronousOperation operationDidFinish()
    {
        std::lock_guard lock(mutex);
        --unfinished;
        // The slot is handed over, so running does not change: with a limit of 1 and two pending,
        // unfinished goes from 3 to 2, pending from 2 to 1 and running stays 1.
        if (!pending.empty()) {
            AsynchronousOperation next = std::move(pending.front());
            pending.pop_front();
            return next;
        }
        --running;
        if (unfinished == 0)
            finished.notify_all();
        return nullptr;
    }

    const int maxConcurrent;
    mutable std::mutex mutex;
    std::condition_variable finished;
    std::deque<AsynchronousOperation> pending;
    int running = 0;
    int unfinished = 0;
};

VLOperationQueue::VLOperationQueue(int maxConcurrentOperationCount)
    : m_state(std::make_shared<State>(maxConcurrentOperationCount))
{
}

VLOperationQueue::~VLOperationQueue() = default;

void VLOperationQueue::addOperation(std::function<void()> operation)
{
    addAsynchronousOperation([operation = std::move(operation)](const std::function<void()> &reportFinished) {
        operation();
        reportFinished();
    });
}

void VLOperationQueue::addAsynchronousOperation(AsynchronousOperation operation)
{
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->unfinished;
        // A limit of zero or less, such as the default -1, sets no bound here; the pool's 128
        // threads still do.
        if (m_state->maxConcurrent > 0 && m_state->running >= m_state->maxConcurrent) {
            m_state->pending.push_back(std::move(operation));
            return;
        }
        ++m_state->running;
    }
    m_state->start(std::move(operation));
}

void VLOperationQueue::addOperationAndWaitUntilFinished(std::function<void()> operation)
{
    // Shared, because the worker may still be unlocking the mutex when the waiter wakes and
    // returns. Calling this from an operation of the same serial queue blocks forever: the new
    // operation needs the slot its caller holds.
    auto done = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    bool finished = false;
    addOperation([&, done, operation = std::move(operation)] {
        operation();
        std::lock_guard lock(done->first);
        finished = true;
        done->second.notify_all();
    });
    std::unique_lock lock(done->first);
    done->second.wait(lock, [&] { return finished; });
}

void VLOperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(m_state->mutex);
    m_state->finished.wait(lock, [this] { return m_state->unfinished == 0; });
}

int VLOperationQueue::operationCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->unfinished;
}

bool VLOperationQueue::isCurrentQueue() const
{
    return currentQueueState == m_state.get();
}
