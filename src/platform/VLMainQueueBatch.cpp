#include "VLMainQueueBatch.h"

#include "VLMainQueue.h"

#include <QTimer>

namespace {

// How long the first block of a batch waits for others: the file watcher's quiet period, so that the
// changes of one burst, reported as each file settles, still come in one turn.
constexpr int MainQueueBatchWindowMs = 100;

} // namespace

VLMainQueueBatch &VLMainQueueBatch::shared()
{
    // Never destroyed: presenter queues may still hand blocks over while the process exits.
    static VLMainQueueBatch *batch = new VLMainQueueBatch;
    return *batch;
}

void VLMainQueueBatch::add(const QString &key, std::function<void()> block)
{
    std::lock_guard lock(m_mutex);
    if (const auto found = m_positions.constFind(key); found != m_positions.constEnd()) {
        m_blocks[*found] = std::move(block);
        return;
    }
    m_positions.insert(key, m_blocks.size());
    m_blocks.push_back(std::move(block));
    if (m_queued)
        return;
    m_queued = true;
    VLMainQueue::post(
        [this] { QTimer::singleShot(MainQueueBatchWindowMs, Qt::PreciseTimer, [this] { runWaitingBlocks(); }); });
}

int VLMainQueueBatch::blocksRun() const
{
    std::lock_guard lock(m_mutex);
    return m_blocksRun;
}

void VLMainQueueBatch::runWaitingBlocks()
{
    std::vector<std::function<void()>> blocks;
    {
        std::lock_guard lock(m_mutex);
        blocks.swap(m_blocks);
        m_positions.clear();
        m_queued = false;
        ++m_blocksRun;
    }
    // Blocks added while these run wait for the next turn.
    for (const auto &block : blocks)
        block();
}
