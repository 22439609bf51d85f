#pragma once

#include "platform/VLError.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QXmlStreamWriter;

#include <utility>

// Writes a library holding one podcast feed as a long-running show leaves it, for the benchmarks of items
// and their records: the RSS file in the library's root folder (items newest first, each with a title
// holding an entity, a link, a UUID GUID, an RFC 822 date, a description of about 400 bytes in CDATA and an
// enclosure), and the feed's library folder with its feed record and one item record per item (each with
// an enclosure upload record), plus 1% orphan records whose items are gone. Ten pairs of items share a
// GUID, as feeds imported from elsewhere sometimes do. Records go through the model's own writers.
//
// Uses the library manager's paths: it makes the package the manager's library location. Call it while no
// library is loaded, on the main thread.
class VLPodcastLibraryGenerator
{
public:
    // Searchable items, for the item list's benchmarks, vary as a real show's do (from a fixed seed): titles
    // of 20 to 90 characters, HTML descriptions of 300 to 4,000, the podcast summary, subtitle and title on
    // every item, content text on a quarter, seasons 1 to 40; 1% have no date and 2% neither title nor
    // description, so that they have validation errors.
    enum class Content { Plain, Searchable };
    explicit VLPodcastLibraryGenerator(int itemCount, Content content = Content::Plain);

    // Writes the library into the folder: the root folder's feed files and the package beside them.
    bool writeLibrary(const QString &libraryFolder, VLError *error);

    int itemCount() const { return m_itemCount; }
    // The folder given to writeLibrary.
    const QString &libraryFolder() const { return m_libraryFolder; }
    int orphanCount() const { return int(m_orphanRecordFiles.size()); }
    // The feed's RSS file and its library folder, once written.
    const QString &feedFilePath() const { return m_feedFilePath; }
    const QString &feedLibraryFolder() const { return m_feedLibraryFolder; }
    // The "Item Attributes" folder of the feed.
    QString itemRecordsFolder() const;
    // Writes the feed file and the orphan records again as they were first written: saving the feed
    // rewrites the one, and loading it deletes the others, as no item claims them.
    bool restoreChangedFiles(VLError *error) const;

private:
    bool writeItemRecords(const QStringList &guids, VLError *error);
    bool writeFeedFile(const QStringList &guids, VLError *error);

    void writeSearchableFields(QXmlStreamWriter &xml, int index, int episode) const;

    int m_itemCount;
    Content m_content;
    QString m_libraryFolder;
    QString m_feedFilePath;
    QString m_feedLibraryFolder;
    QByteArray m_feedFileData;
    QList<std::pair<QString, QByteArray>> m_orphanRecordFiles;
};
