#pragma once

#include <QString>

#include <functional>
#include <memory>

// A watch on one host's reachability: it calls back on the main thread whenever the host may have become
// reachable or unreachable, with what a fresh test found. Destroying it stops the watch; no call comes
// after.
class VLReachabilityWatch
{
public:
    virtual ~VLReachabilityWatch() = default;
    const QString &hostName() const { return m_hostName; }

protected:
    explicit VLReachabilityWatch(QString hostName) : m_hostName(std::move(hostName)) {}

private:
    QString m_hostName;
};

// Whether hosts can be reached, asked once or watched. The system's answers come from VLHost; the watches
// recheck when the network's reachability changes (where Qt has a network-information backend) and
// periodically, every 30 seconds at first and backing off to every 5 minutes. Tests install their own.
class VLReachability
{
public:
    using Callback = std::function<void(bool reachable)>;

    virtual ~VLReachability() = default;

    // The one in use: the system's unless another was installed.
    static VLReachability &shared();
    // Installs the one to use (none: the system's again).
    static void setShared(std::shared_ptr<VLReachability> reachability);

    // Blocks while the name is resolved; any thread.
    virtual bool hostIsReachable(const QString &hostName);
    // Starts watching the host; none when the watch cannot be scheduled. Main thread.
    virtual std::unique_ptr<VLReachabilityWatch> watchHostName(const QString &hostName, Callback callback);
};
