#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>
#include <vector>

// Gathers the blocks that background threads hand to the main thread during a burst of outside changes, and
// runs them together in one main-queue block: a sync tool that writes thousands of files costs one turn of
// the main thread per burst, not one per file. The first block of a batch waits a tenth of a second for
// the rest of its burst. A block added under a key that is still waiting replaces the
// waiting one in its place, so that a file changed again and again within a burst is handled once.
class VLMainQueueBatch
{
public:
    // The batch of the library's presenters.
    static VLMainQueueBatch &shared();

    // Any thread.
    void add(const QString &key, std::function<void()> block);
    // Main-queue blocks run so far. Any thread.
    int blocksRun() const;

private:
    void runWaitingBlocks();

    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_blocks;
    QHash<QString, size_t> m_positions;
    bool m_queued = false;
    int m_blocksRun = 0;
};
