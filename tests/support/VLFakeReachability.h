#pragma once

#include "platform/VLReachability.h"

#include <QList>
#include <QSet>
#include <QString>

#include <mutex>

// Reachability as a test sets it: every host is reachable but those marked unreachable; watches are kept
// and told when a test flips a host. Installed while it lives.
class VLFakeReachability : public VLReachability
{
public:
    VLFakeReachability() = default;

    bool hostIsReachable(const QString &hostName) override
    {
        const std::lock_guard lock(m_mutex);
        return !hostName.isEmpty() && !m_unreachableHosts.contains(hostName);
    }

    std::unique_ptr<VLReachabilityWatch> watchHostName(const QString &hostName, Callback callback) override
    {
        if (refusesWatches)
            return nullptr;
        return std::make_unique<Watch>(*this, hostName, std::move(callback));
    }

    // Marks the host and tells its watches.
    void setReachable(const QString &hostName, bool reachable)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (reachable)
                m_unreachableHosts.remove(hostName);
            else
                m_unreachableHosts.insert(hostName);
        }
        for (Watch *watch : QList<Watch *>(m_watches)) {
            if (m_watches.contains(watch) && watch->hostName() == hostName)
                watch->callback(reachable);
        }
    }
    // The live watches of the host.
    int watchCount(const QString &hostName) const
    {
        int count = 0;
        for (const Watch *watch : m_watches)
            count += watch->hostName() == hostName;
        return count;
    }

    bool refusesWatches = false;

private:
    class Watch : public VLReachabilityWatch
    {
    public:
        Watch(VLFakeReachability &owner, const QString &hostName, Callback callback)
            : VLReachabilityWatch(hostName), callback(std::move(callback)), m_owner(owner)
        {
            m_owner.m_watches.append(this);
        }
        ~Watch() override { m_owner.m_watches.removeOne(this); }
        Callback callback;

    private:
        VLFakeReachability &m_owner;
    };

    mutable std::mutex m_mutex;
    QSet<QString> m_unreachableHosts;
    QList<Watch *> m_watches;
};
