#pragma once

#include <QString>

#include <memory>

class VLFeed;

// The RSS "cloud" element of a channel: the service that readers register with to hear of updates. A feed
// always has one, empty when its channel has no cloud.
class VLFeedCloud
{
public:
    VLFeedCloud() = default;
    VLFeedCloud(const VLFeedCloud &) = delete;
    VLFeedCloud &operator=(const VLFeedCloud &) = delete;

    const QString &domain() const { return m_domain; }
    void setDomain(const QString &domain) { m_domain = domain; }
    // 0 while not set.
    qint64 port() const { return m_port; }
    void setPort(qint64 port) { m_port = port; }
    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    const QString &registerProcedure() const { return m_registerProcedure; }
    void setRegisterProcedure(const QString &registerProcedure) { m_registerProcedure = registerProcedure; }
    const QString &protocol() const { return m_protocol; }
    void setProtocol(const QString &protocol) { m_protocol = protocol; }

    // The owning feed; not an owner.
    VLFeed *feed() const { return m_feed; }
    void setFeed(VLFeed *feed) { m_feed = feed; }

    // YES when the four strings are empty and the port is 0.
    bool isEmpty() const;
    // A new cloud with the same five values and no feed.
    std::shared_ptr<VLFeedCloud> copy() const;

private:
    QString m_domain;
    qint64 m_port = 0;
    QString m_path;
    QString m_registerProcedure;
    QString m_protocol;
    VLFeed *m_feed = nullptr;
};
