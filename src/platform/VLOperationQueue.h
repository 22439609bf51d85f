#pragma once

#include <functional>
#include <memory>

// Runs operations on background threads of a shared pool. A serial queue (one at a time) runs them in
// the order added; a queue owns no thread of its own, so thousands of queues cost nothing while idle.
// Operations added before a queue is destroyed still run.
class VLOperationQueue
{
public:
    static constexpr int DefaultMaxConcurrentOperationCount = -1;

    explicit VLOperationQueue(int maxConcurrentOperationCount = DefaultMaxConcurrentOperationCount);
    ~VLOperationQueue();
    VLOperationQueue(const VLOperationQueue &) = delete;
    VLOperationQueue &operator=(const VLOperationQueue &) = delete;

    void addOperation(std::function<void()> operation);
    // An operation that goes on after its body returns (in callbacks on other threads): it keeps its place
    // in the queue, and a serial queue starts nothing else, until it calls the function it is handed. Only
    // the first call counts.
    using AsynchronousOperation = std::function<void(const std::function<void()> &reportFinished)>;
    void addAsynchronousOperation(AsynchronousOperation operation);
    // Adds the one operation and blocks until it has finished.
    void addOperationAndWaitUntilFinished(std::function<void()> operation);
    void waitUntilAllOperationsAreFinished();

    // Operations added and not yet finished.
    int operationCount() const;
    bool isCurrentQueue() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
