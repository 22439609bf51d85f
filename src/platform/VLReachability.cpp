/*
 * Answers reachability questions through VLHost, either once and blocking or repeatedly through a
 * watch. A watch tests on its own serial queue, so the main thread does not block, and posts the
 * answer back to the main thread. A mutex guards the installed replacement that shared() prefers
 * to the system's object.
 */
#include "VLReachability.h"

#include "VLHost.h"
#include "VLMainQueue.h"
#include "VLOperationQueue.h"

#include <QNetworkInformation>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace {

constexpr int FirstRecheckMilliseconds = 30 * 1000;
constexpr int LongestRecheckMilliseconds = 5 * 60 * 1000;

std::mutex reachabilityMutex;
std::shared_ptr<VLReachability> installedReachability;

// The system's watch: a fresh VLHost test on a serial queue of its own whenever the network information
// reports a change and when its timer fires; the answer reaches the callback on the main thread.
class VLSystemReachabilityWatch : public QObject, public VLReachabilityWatch
{
public:
    VLSystemReachabilityWatch(const QString &hostName, VLReachability::Callback callback)
        : VLReachabilityWatch(hostName), m_callback(std::move(callback))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Doubles up to the cap: 30, 60, 120, 240, then 300 seconds. Network changes do not
            // reset it.
            m_interval = std::min(m_interval * 2, LongestRecheckMilliseconds);
            recheck();
        });
        if (QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance()) {
            connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                    [this] { recheck(); });
        }
        // Only the timer starts here: the first callback comes after a network change or 30
        // seconds, not at once.
        m_timer.start(m_interval);
    }

private:
    void recheck()
    {
        // Restarting the timer on a network change also puts off the next periodic test by a full
        // interval.
        m_timer.start(m_interval);
        QPointer<QObject> guard(this);
        // The task holds a copy of the host name and a guarded pointer, not the watch, which may
        // be destroyed during the test. The pointer is checked only on the main thread, and the
        // answer is dropped if the watch is gone.
        m_queue.addOperation([guard, hostName = hostName()] {
            const bool reachable = VLHost::localhostHasAvailableConnectionToHost(VLHost(hostName));
            VLMainQueue::post([guard, reachable] {
                if (auto *watch = static_cast<VLSystemReachabilityWatch *>(guard.data()))
                    watch->m_callback(reachable);
            });
        });
    }

    VLReachability::Callback m_callback;
    QTimer m_timer;
    int m_interval = FirstRecheckMilliseconds;
    VLOperationQueue m_queue{1};
};

} // namespace

VLReachability &VLReachability::shared()
{
    static VLReachability systemReachability;
    const std::lock_guard lock(reachabilityMutex);
    return installedReachability ? *installedReachability : systemReachability;
}

void VLReachability::setShared(std::shared_ptr<VLReachability> reachability)
{
    const std::lock_guard lock(reachabilityMutex);
    installedReachability = std::move(reachability);
}

bool VLReachability::hostIsReachable(const QString &hostName)
{
    // An empty name counts as unreachable without a lookup.
    return !hostName.isEmpty() && VLHost::localhostHasAvailableConnectionToHost(VLHost(hostName));
}

std::unique_ptr<VLReachabilityWatch> VLReachability::watchHostName(const QString &hostName, Callback callback)
{
    if (hostName.isEmpty())
        return nullptr;
    return std::make_unique<VLSystemReachabilityWatch>(hostName, std::move(callback));
}
