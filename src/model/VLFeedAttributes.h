#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLPropertyListKeeping.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class VLFeed;
class VLPingService;
class VLServer;
class VLTemplate;
class VLWeblog;

// The per-feed record: the feed's settings that never enter its RSS file. Stored as "Feed Attributes" in
// the feed's library folder; servers, weblog, ping services and library templates are stored by their
// libraryObjectIdentifier and found again in the open library when the record is read. Every key the
// record was read with is written back, the ones this class does not know included.
class VLFeedAttributes : public VLPropertyListKeeping<VLLibraryObject>
{
public:
    // The owning feed; set by the feed, not an owner.
    VLFeed *feed() const { return m_feed; }
    void setFeed(VLFeed *feed) { m_feed = feed; }

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &filename() const { return m_filename; }
    void setFilename(const QString &filename) { m_filename = filename; }

    // Records of the library, referred to, not owned.
    const std::shared_ptr<VLServer> &server() const { return m_server; }
    void setServer(std::shared_ptr<VLServer> server) { m_server = std::move(server); }
    const std::shared_ptr<VLServer> &imagesServer() const { return m_imagesServer; }
    void setImagesServer(std::shared_ptr<VLServer> server) { m_imagesServer = std::move(server); }
    const std::shared_ptr<VLServer> &enclosuresServer() const { return m_enclosuresServer; }
    void setEnclosuresServer(std::shared_ptr<VLServer> server) { m_enclosuresServer = std::move(server); }
    const std::shared_ptr<VLWeblog> &weblog() const { return m_weblog; }
    void setWeblog(std::shared_ptr<VLWeblog> weblog) { m_weblog = std::move(weblog); }

    // The services pinged after each publish, in order.
    const QList<std::shared_ptr<VLPingService>> &pingServices() const { return m_pingServices; }
    void addPingService(const std::shared_ptr<VLPingService> &service);
    // Removes every listed service equal to the given one (ping-service equality).
    void removePingService(const VLPingService &service);

    // A template of the library, or the feed's own (kind 0) that lives only in this record; none means the
    // library's default template.
    const std::shared_ptr<VLTemplate> &itemTemplate() const { return m_itemTemplate; }
    void setItemTemplate(std::shared_ptr<VLTemplate> itemTemplate)
    {
        m_itemTemplate = std::move(itemTemplate);
    }

    // When the feed's items were last taken from outside the library.
    const QDateTime &lastReloaded() const { return m_lastReloaded; }
    void setLastReloaded(const QDateTime &date) { m_lastReloaded = date; }

    // "Feed Attributes" in the feed's library folder; none without a feed or a library folder.
    QUrl libraryFileURL() const override;

    QVariantMap propertyListRepresentation() const override;
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

protected:
    VLFeedAttributes() = default;

    const VLPropertyKeyTable &propertyKeys() const override;

private:
    friend class VLLibraryObject;

    VLFeed *m_feed = nullptr;
    QString m_name;
    QString m_filename;
    std::shared_ptr<VLServer> m_server;
    std::shared_ptr<VLServer> m_imagesServer;
    std::shared_ptr<VLServer> m_enclosuresServer;
    std::shared_ptr<VLWeblog> m_weblog;
    QList<std::shared_ptr<VLPingService>> m_pingServices;
    std::shared_ptr<VLTemplate> m_itemTemplate;
    QDateTime m_lastReloaded;
};
