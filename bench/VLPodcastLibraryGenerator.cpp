/*
 * Writes a library with one podcast feed: the feed and library records through the model's
 * writers, a record per item, some records that belong to no item, and the RSS file through
 * QXmlStreamWriter. The GUID list made once in writeLibrary ties records to RSS items, and shared
 * helpers give both the same dates and enclosure names. The bytes of the RSS file and of the
 * orphan records stay in memory, so restoreChangedFiles can put them back between benchmark runs.
 * It therefore needs a successful writeLibrary first.
 */
#include "VLPodcastLibraryGenerator.h"

#include "VLLibraryPackageGenerator.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFileManager.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLEnclosureUpload.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// An upper limit; feeds of fewer than 20 items get fewer pairs.
constexpr int DuplicateGUIDPairs = 10;
const QUrl ShowLink(QStringLiteral("https://example.com/podcast/"));

// Newest first, one episode every six hours, the newest a day old.
QDateTime podcastPublicationDate(int itemIndex)
{
    // Fixed on the first call and kept for the run, so records and RSS items written at different
    // moments agree on their dates. Index 4 is 4 * 6 = 24 hours older than index 0.
    static const QDateTime newest = QDateTime::currentDateTimeUtc().addDays(-1);
    return QDateTime::fromSecsSinceEpoch(newest.toSecsSinceEpoch() - qint64(itemIndex) * 6 * 3600, Qt::UTC);
}

int episodeNumber(int itemIndex, int itemCount)
{
    // With 40 items, index 0 is episode 40 and index 39 is episode 1. Orphan records pass indexes
    // from itemCount on and get 0 and below, numbers no feed item has.
    return itemCount - itemIndex;
}

// About 400 bytes of show notes.
QString showNotes(int episode)
{
    // One arg() call replaces every %1 in the text.
    return QStringLiteral("<p>In episode %1 we talk about listener mail, the week's news and what went wrong "
                          "in the studio.</p><ul><li>00:00 Welcome</li><li>04:12 Listener questions</li>"
                          "<li>31:40 The news</li></ul><p>Links: <a href=\"https://example.com/notes/%1\">"
                          "notes</a>, <a href=\"https://example.com/transcripts/%1\">transcript</a>. "
                          "Music by the Example Band.</p>")
        .arg(episode);
}

QString enclosureFilename(int episode)
{
    // Padded to five digits: episode 40 is "episode-00040.mp3". The RSS enclosure address and the
    // record's local path both use this name.
    return QStringLiteral("episode-%1.mp3").arg(episode, 5, 10, QLatin1Char('0'));
}

// The GUIDs of the items, in item order: UUIDs, except that ten items, spread over the feed, repeat the
// GUID of the item before them.
QStringList itemGUIDs(int itemCount)
{
    QStringList guids;
    guids.reserve(itemCount);
    for (int index = 0; index < itemCount; ++index)
        guids.append(VLString::UUIDString());
    // Half the count at most, so that the step below is at least 2 and a pair cannot run into the
    // next. With 0 or 1 items there are no pairs, and the loop with its division is not entered.
    const int pairs = std::min(DuplicateGUIDPairs, itemCount / 2);
    for (int pair = 0; pair < pairs; ++pair) {
        // With 40 items the step is 40 / 10 = 4: items 1, 5, 9 and so on to 37 take the GUIDs of
        // items 0, 4, 8 and so on to 36.
        const int first = pair * (itemCount / pairs);
        guids[first + 1] = guids.at(first);
    }
    return guids;
}

} // namespace

VLPodcastLibraryGenerator::VLPodcastLibraryGenerator(int itemCount, Content content)
    : m_itemCount(itemCount), m_content(content)
{
}

// Valid once writeLibrary has set the feed's library folder.
QString VLPodcastLibraryGenerator::itemRecordsFolder() const
{
    return m_feedLibraryFolder + u'/' + VLFeedItemAttributes::FolderName;
}

// Creates the folder, selects it, builds the library in memory and then writes its files. It
// returns at the first failure and leaves what was written until then on disk. Afterwards the
// manager still points at this library.
bool VLPodcastLibraryGenerator::writeLibrary(const QString &libraryFolder, VLError *error)
{
    m_libraryFolder = libraryFolder;
    if (!VLFileManager::createDirectoryAtPath(libraryFolder, error))
        return false;
    // Must come before checkLibraryFolder and the file URLs below, which depend on the manager's
    // library location.
    VLLibraryPackageGenerator::selectLibrary(libraryFolder);
    bool created = false;
    if (!VLLibraryManager::sharedManager().checkLibraryFolder(&created, error))
        return false;

    // Building the library is no change anyone could undo; registered steps would keep the objects alive.
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    undoManager->disableUndoRegistration();
    const auto library = VLLibraryObject::create<VLLibrary>();
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->setTitle(QStringLiteral("The Long Show"));
    feed->setLink(ShowLink);
    feed->setDescriptionText(QStringLiteral("A weekly show that has been running for a long time."));
    feed->setFilename(QStringLiteral("long-show.xml"));
    feed->setUseiTunesExtension(true);
    // An hour after the newest item's date, so no item is newer than the last publishing.
    feed->feedAttributes()->setLastPublished(podcastPublicationDate(0).addSecs(3600));
    library->rootFolder()->addFeed(feed);
    undoManager->enableUndoRegistration();

    // Read once the feed has its filename and its place in the library; the writers below use both
    // paths.
    m_feedFilePath = feed->velmorAbsoluteFilename();
    m_feedLibraryFolder = feed->libraryFileURL().toLocalFile();
    const QStringList guids = itemGUIDs(m_itemCount);
    // The chain stops at the first failure, so the library's own data file is written only after
    // the feed record, the item records and the RSS file have succeeded.
    return feed->writeToURL(feed->libraryFileURL(), error) && writeItemRecords(guids, error) &&
           writeFeedFile(guids, error) && library->writeToURL(library->libraryFileURL(), error);
}

// Writes one record per item, in item order, and then the orphans, whose bytes it keeps for
// restoring.
bool VLPodcastLibraryGenerator::writeItemRecords(const QStringList &guids, VLError *error)
{
    const QString folder = itemRecordsFolder();
    if (!VLFileManager::createDirectoryAtPath(folder, error))
        return false;
    // One for each hundred items and at least one: 40 items give 1, 1000 give 10.
    const int orphans = std::max(1, m_itemCount / 100);
    // Keeps a second write from restoring files of the first.
    m_orphanRecordFiles.clear();
    for (int index = 0; index < m_itemCount + orphans; ++index) {
        const bool orphan = index >= m_itemCount;
        // Orphans have no item of their own and take the date of the oldest one.
        const QDateTime published = podcastPublicationDate(std::min(index, m_itemCount - 1));
        const auto record = VLLibraryObject::create<VLFeedItemAttributes>();
        // A fresh UUID matches no item in the feed, which is what makes the record an orphan.
        // Items that share a GUID still get a record each.
        record->setItemGUID(orphan ? VLString::UUIDString() : guids.at(index));
        record->setLastEdited(published);
        record->setLastPublished(published.addSecs(600));
        record->setEnclosureUpload(
            VLEnclosureUpload::enclosureUploadForFile(QDir::homePath() + QStringLiteral("/Podcast/") +
                                                      enclosureFilename(episodeNumber(index, m_itemCount))));
        // Named after the record's own identifier and not its GUID, so the records of a duplicate
        // pair do not overwrite each other.
        const QString path =
            folder + u'/' + record->libraryObjectIdentifier() + u'.' + VLFeedItemAttributes::FileExtension;
        if (!record->writeToURL(QUrl::fromLocalFile(path), error))
            return false;
        // Read back from disk because loading the library deletes these files; the copy must hold
        // the exact bytes to write again.
        if (orphan) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                VLError::set(error, VLError::withDescription(QStringLiteral("VLPodcastLibraryGenerator"), 1,
                                                             QStringLiteral("Cannot read ") + path));
                return false;
            }
            m_orphanRecordFiles.append({path, file.readAll()});
        }
    }
    return true;
}

// Writes into the item element the caller has opened; the caller adds link, date, enclosure and
// GUID. The fields draw from one random sequence, so adding, removing or reordering a draw changes
// the texts that follow it in the item.
void VLPodcastLibraryGenerator::writeSearchableFields(QXmlStreamWriter &xml, int index, int episode) const
{
    // Seeded by the item, so that every size holds the same first items.
    QRandomGenerator random(quint32(1000 + index));
    static const QStringList Words{QStringLiteral("feeds"),     QStringLiteral("interview"), QStringLiteral("guest"),
                                   QStringLiteral("podcast"),   QStringLiteral("Questions"), QStringLiteral("answers"),
                                   QStringLiteral("listeners"), QStringLiteral("season"),    QStringLiteral("audio"),
                                   QStringLiteral("the"),       QStringLiteral("news"),      QStringLiteral("week")};
    const auto words = [&random](int minimum, int maximum) {
        // bounded() excludes its limit, so the + 1 lets the maximum itself occur.
        const int length = minimum + int(random.bounded(maximum - minimum + 1));
        QString text;
        while (text.size() < length)
            text += Words.at(random.bounded(int(Words.size()))) + u' ';
        // Cut to the drawn length, perhaps inside a word. Trimming can then make it shorter:
        // "feeds guest " cut at 6 is "feeds ", which becomes "feeds".
        return text.left(length).trimmed();
    };
    // Items 25, 75, 125 and so on get neither title nor description, though RSS asks for at least
    // one of them.
    const bool invalid = index % 50 == 25;
    if (!invalid) {
        xml.writeTextElement(QStringLiteral("title"), QStringLiteral("Episode %1: ").arg(episode) + words(8, 78));
        xml.writeStartElement(QStringLiteral("description"));
        QString html;
        // 300 to 4000 characters.
        const int length = 300 + int(random.bounded(3701));
        while (html.size() < length)
            html += QStringLiteral("<p>") + words(40, 200) + QStringLiteral("</p>");
        // The cut may fall inside a tag. In a CDATA section that is plain text, so the XML stays
        // well-formed.
        xml.writeCDATA(html.left(length));
        xml.writeEndElement();
    }
    const QString itunes = QStringLiteral("http://www.itunes.com/dtds/podcast-1.0.dtd");
    // Given by namespace address; the writer uses the "itunes" prefix because writeFeedFile
    // declared it on the root element.
    xml.writeTextElement(itunes, QStringLiteral("summary"), words(100, 400));
    xml.writeTextElement(itunes, QStringLiteral("subtitle"), words(20, 80));
    xml.writeTextElement(itunes, QStringLiteral("title"), words(10, 60));
    // Runs from 1 to 40 and starts again.
    xml.writeTextElement(itunes, QStringLiteral("season"), QString::number(1 + index % 40));
    if (index % 4 == 0)
        xml.writeTextElement(QStringLiteral("http://purl.org/rss/1.0/modules/content/"), QStringLiteral("encoded"),
                             words(200, 800));
}

// Writes the RSS file and then the orphan records, stopping at the first failure. The generator
// itself does not change, so it can be called before each run.
bool VLPodcastLibraryGenerator::restoreChangedFiles(VLError *error) const
{
    return VLPropertyList::writeDataAtomically(m_feedFileData, m_feedFilePath, error) &&
           std::all_of(m_orphanRecordFiles.cbegin(), m_orphanRecordFiles.cend(), [error](const auto &file) {
               return VLPropertyList::writeDataAtomically(file.second, file.first, error);
           });
}

bool VLPodcastLibraryGenerator::writeFeedFile(const QStringList &guids, VLError *error)
{
    // The C locale gives English day and month names, as RSS dates need, whatever the machine's
    // language.
    const QLocale c = QLocale::c();
    // The stream writes straight into the member, which thus holds the same bytes as the file.
    QByteArray &data = m_feedFileData;
    data.clear();
    QXmlStreamWriter xml(&data);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("rss"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2005/Atom"), QStringLiteral("atom"));
    xml.writeNamespace(QStringLiteral("http://www.itunes.com/dtds/podcast-1.0.dtd"),
                       QStringLiteral("itunes"));
    xml.writeNamespace(QStringLiteral("http://purl.org/rss/1.0/modules/content/"), QStringLiteral("content"));
    xml.writeStartElement(QStringLiteral("channel"));
    xml.writeTextElement(QStringLiteral("title"), QStringLiteral("The Long Show"));
    xml.writeTextElement(QStringLiteral("link"), ShowLink.toString());
    xml.writeTextElement(QStringLiteral("description"),
                         QStringLiteral("A weekly show that has been running for a long time."));
    xml.writeTextElement(QStringLiteral("language"), QStringLiteral("en"));
    for (int index = 0; index < m_itemCount; ++index) {
        const int episode = episodeNumber(index, m_itemCount);
        xml.writeStartElement(QStringLiteral("item"));
        if (m_content == Content::Searchable) {
            writeSearchableFields(xml, index, episode);
            xml.writeTextElement(QStringLiteral("link"), ShowLink.toString() + QString::number(episode));
        } else {
            // The writer escapes the ampersand as &amp; itself.
            xml.writeTextElement(QStringLiteral("title"),
                                 QStringLiteral("Episode %1: Questions & Answers").arg(episode));
            xml.writeTextElement(QStringLiteral("link"), ShowLink.toString() + QString::number(episode));
            xml.writeStartElement(QStringLiteral("description"));
            xml.writeCDATA(showNotes(episode));
            xml.writeEndElement();
        }
        // Searchable feeds leave out the date at items 50, 150, 250 and so on. These are not the
        // items without a title, whose indexes end in 25 or 75.
        if (m_content == Content::Plain || index % 100 != 50)
            xml.writeTextElement(
                QStringLiteral("pubDate"),
                c.toString(podcastPublicationDate(index), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss +0000")));
        xml.writeEmptyElement(QStringLiteral("enclosure"));
        xml.writeAttribute(QStringLiteral("url"),
                           QStringLiteral("https://media.example.com/podcast/") + enclosureFilename(episode));
        xml.writeAttribute(QStringLiteral("length"), QString::number(40'000'000 + episode));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("audio/mpeg"));
        // A UUID is no web address, so isPermaLink has to be false; the attribute's default is
        // true.
        xml.writeStartElement(QStringLiteral("guid"));
        xml.writeAttribute(QStringLiteral("isPermaLink"), QStringLiteral("false"));
        xml.writeCharacters(guids.at(index));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    // Closes the channel and rss elements that are still open.
    xml.writeEndDocument();
    return VLFileManager::createDirectoryAtPath(QFileInfo(m_feedFilePath).path(), error) &&
           VLPropertyList::writeDataAtomically(data, m_feedFilePath, error);
}
