#pragma once

#include "publishing/VLPublishManager.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// Holds the shared publish manager's queue with a plain operation until released, so that jobs added
// meanwhile only wait. Releasing a queue never held does nothing.
class VLHeldPublishQueue
{
public:
    void hold()
    {
        m_held = std::make_shared<std::atomic<bool>>(true);
        VLPublishManager::sharedManager().operationQueue().addOperation([held = m_held] {
            while (*held)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    }

    void release()
    {
        if (m_held)
            *m_held = false;
    }

private:
    std::shared_ptr<std::atomic<bool>> m_held;
};
