#pragma once

#include "model/VLValidationErrors.h"

#include <QString>

#include <memory>

class VLFeed;
class VLUndoManager;
class VLXMLElement;
class VLXMLWriterElement;

// The RSS "cloud" element of a channel: the service that readers register with to hear of updates. A feed
// always has one, empty when its channel has no cloud.
class VLFeedCloud : public std::enable_shared_from_this<VLFeedCloud>
{
public:
    // "Feed Cloud", the domain of validation errors.
    static const QString ErrorDomain;
    static constexpr qint64 ValidationError = 10001;

    VLFeedCloud() = default;
    VLFeedCloud(const VLFeedCloud &) = delete;
    VLFeedCloud &operator=(const VLFeedCloud &) = delete;

    // The cloud of a "cloud" element's five attributes; a port that is no number reads as 0.
    static std::shared_ptr<VLFeedCloud> feedCloudWithElement(const VLXMLElement &element);
    // Appends a childless "cloud" element with domain, port, path, registerProcedure and protocol, in
    // this order.
    void writeToElement(VLXMLWriterElement &parent) const;

    // The setters are undoable ("Set Cloud Domain", "Set Cloud Port", ...) and save the feed.
    const QString &domain() const { return m_domain; }
    void setDomain(const QString &domain);
    // 0 while not set.
    qint64 port() const { return m_port; }
    void setPort(qint64 port);
    const QString &path() const { return m_path; }
    void setPath(const QString &path);
    const QString &registerProcedure() const { return m_registerProcedure; }
    void setRegisterProcedure(const QString &registerProcedure);
    const QString &protocol() const { return m_protocol; }
    void setProtocol(const QString &protocol);
    // A cleared editing field: "port" becomes 0; other keys are ignored.
    void setNilValueForKey(const QString &key);

    // The owning feed; not an owner.
    VLFeed *feed() const { return m_feed; }
    void setFeed(VLFeed *feed) { m_feed = feed; }
    // Always the application-wide one.
    VLUndoManager *undoManager() const;

    // YES when the four strings are empty and the port is 0.
    bool isEmpty() const;
    // One error for each missing value (a port of 0 is missing, a negative one is not checked). The
    // dictionary may be null: only the answer counts.
    bool isValid(VLValidationErrors *errors) const;
    // A new cloud with the same five values and no feed.
    std::shared_ptr<VLFeedCloud> copy() const;

private:
    void saveFeed() const;

    QString m_domain;
    qint64 m_port = 0;
    QString m_path;
    QString m_registerProcedure;
    QString m_protocol;
    VLFeed *m_feed = nullptr;
};
