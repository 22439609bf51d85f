#pragma once

#include "platform/VLError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

class VLFeed;
class VLFolder;
class VLLibrary;
class VLPingService;
class VLServer;
class VLTemplate;

// One import of a feed document into a folder of the open library (see
// VLFeed::importSelfContainedFeedFromURL). Documents come from anyone: every entry that is a symbolic link
// refuses the document, a record file counts only when its name is the identifier it holds, and a feed
// file name that is not one plain name becomes "feed.xml". When the import fails, what it added to the
// library (records, the feed, its files) is taken out again, without undo.
class VLFeedDocumentImport
{
public:
    VLFeedDocumentImport(const QUrl &url, std::shared_ptr<VLFolder> folder);

    std::shared_ptr<VLFeed> run(VLError *error);

private:
    bool refuseLinkedEntries(VLError *error) const;
    bool importServers(VLError *error);
    bool importServer(const QString &path, const QString &identifier, VLError *error);
    bool importPingService(const QString &path, const QString &identifier, VLError *error);
    bool importTemplates(VLError *error);
    bool makeFeed(VLError *error);
    void remapServers();
    bool copyFeedFile(VLError *error);
    // Takes out again whatever this import added.
    void rollBack();

    QString m_documentPath;
    std::shared_ptr<VLFolder> m_folder;
    std::shared_ptr<VLLibrary> m_library;
    QHash<QString, QString> m_identifierMap; // old server identifier to new
    QList<std::shared_ptr<VLServer>> m_addedServers;
    QList<std::shared_ptr<VLPingService>> m_addedPingServices;
    QList<std::shared_ptr<VLTemplate>> m_addedTemplates;
    std::shared_ptr<VLFeed> m_feed;
    bool m_feedAdded = false;
    QString m_copiedFilePath;
};
