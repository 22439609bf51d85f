#include "VLFeedXMLWriter.h"

#include "feedxml/VLFeedItemWriting.h"
#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLFlattrFeedAttributes.h"
#include "feedxml/VLPublishFileFolder.h"
#include "feedxml/VLXMLDateExtensions.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLApplicationInfo.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedLanguage.h"
#include "model/VLFeedSkipDay.h"
#include "model/VLFeedSkipHour.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringFileNames.h"
#include "model/VLXMLStylesheet.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "platform/VLXMLWriter.h"

#include <QCoreApplication>
#include <QFile>

#include <VLBuildSettings.h>

#include <algorithm>

namespace {

const QString RSSFormatDocsAddress = QStringLiteral("https://www.rssboard.org/rss-specification");
const QString SuppressGeneratorTagKey = QStringLiteral("SuppressGeneratorTag");
const QString FormatXMLFilesKey = QStringLiteral("VLFormatXMLFiles");
// Items dated up to this far ahead count as published: the publish job starts a little before an item's
// scheduled minute.
constexpr qint64 FutureItemGraceSeconds = 60;

void addTextElement(VLXMLWriterElement &channel, const QString &name, const QString &text)
{
    if (!text.isEmpty())
        channel.addElementWithName(name, text);
}

void addDateElement(VLXMLWriterElement &channel, const QString &name, const QDateTime &date)
{
    if (date.isValid())
        channel.addElementWithName(name, VLXMLDateExtensions::stringInRFC822Format(date));
}

void declareNamespaces(const VLFeed &feed, VLXMLWriterElement &rss)
{
    using namespace VLFeedNamespaces;
    rss.declareNamespace(AtomPrefix, AtomURI);
    if (feed.useiTunesExtension()) {
        rss.declareNamespace(iTunesPrefix, iTunesURI);
        // The item writer nests the podcast description in content:encoded only in podcast feeds.
        rss.declareNamespace(ContentPrefix, ContentURI);
    }
    if (feed.useSparkleExtension())
        rss.declareNamespace(SparklePrefix, SparkleURI);
    if (feed.useDublinCoreExtension())
        rss.declareNamespace(DublinCorePrefix, DublinCoreURI);
    if (feed.useMediaExtension())
        rss.declareNamespace(MediaPrefix, MediaURI);
}

void writeStylesheets(const VLFeed &feed, VLXMLWriter &document)
{
    for (const std::shared_ptr<VLXMLStylesheet> &stylesheet : feed.stylesheets()) {
        if (!stylesheet->isEmpty())
            stylesheet->writeToDocument(document);
    }
}

// The upload URL when one was given and the record asks for it, else the record's source URL.
QUrl selfAddress(const VLFeedAttributes &record, const QUrl &uploadURL)
{
    if (!uploadURL.isEmpty() && record.updateSourceURLWhenPublishing())
        return uploadURL;
    return record.sourceURL();
}

void writeSelfLink(VLXMLWriterElement &channel, const QUrl &address)
{
    if (address.isEmpty())
        return;
    VLXMLWriterElement link = channel.addElementWithPrefix(VLFeedNamespaces::AtomPrefix, QStringLiteral("link"));
    link.setAttribute(QStringLiteral("href"), address.toString(QUrl::FullyEncoded));
    link.setAttribute(QStringLiteral("rel"), QStringLiteral("self"));
    link.setAttribute(QStringLiteral("type"), QStringLiteral("application/rss+xml"));
}

// Rows 12 to 17: the channel's element types, each only when it has something valid to say.
void writeChannelElements(const VLFeed &feed, VLXMLWriterElement &channel)
{
    for (const std::shared_ptr<VLCategory> &category : feed.categories()) {
        if (category->isValid(nullptr))
            category->writeToElement(channel);
    }
    if (!feed.cloud()->isEmpty() && feed.cloud()->isValid(nullptr))
        feed.cloud()->writeToElement(channel);
    if (feed.ttl() > 0)
        channel.addElementWithName(QStringLiteral("ttl"), QString::number(feed.ttl()));
    if (!feed.image()->isEmpty() && feed.image()->isValid(nullptr))
        feed.image()->writeToElement(channel);

    if (!feed.skipHours().isEmpty()) {
        QList<std::shared_ptr<VLFeedSkipHour>> hours = feed.skipHours();
        std::stable_sort(hours.begin(), hours.end(),
                         [](const auto &a, const auto &b) { return a->hour() < b->hour(); });
        VLXMLWriterElement skipHours = channel.addElementWithName(QStringLiteral("skipHours"));
        for (const std::shared_ptr<VLFeedSkipHour> &hour : std::as_const(hours))
            hour->writeToElement(skipHours);
    }
    if (!feed.skipDays().isEmpty()) {
        QList<std::shared_ptr<VLFeedSkipDay>> days = feed.skipDays();
        std::stable_sort(days.begin(), days.end(),
                         [](const auto &a, const auto &b) { return a->number() < b->number(); });
        VLXMLWriterElement skipDays = channel.addElementWithName(QStringLiteral("skipDays"));
        for (const std::shared_ptr<VLFeedSkipDay> &day : std::as_const(days))
            day->writeToElement(skipDays);
    }
}

// The publish form of a feed that holds back future items lists only those dated up to a minute from now
// (undated ones never); the library form lists every item. Items keep the feed's order.
void writeItems(const VLFeed &feed, VLXMLWriterElement &channel, bool usePublishPreferences,
                const VLFeedItemWriting &writing)
{
    const bool holdsBackFutureItems =
        usePublishPreferences && feed.feedAttributes()->publishFutureItemsAction() != 0;
    const QDateTime latestPubDate = QDateTime::currentDateTimeUtc().addSecs(FutureItemGraceSeconds);
    const QList<std::shared_ptr<VLFeedItem>> &items = feed.items();
    for (qsizetype index = 0; index < items.size(); ++index) {
        const VLFeedItem &item = *items.at(index);
        if (!holdsBackFutureItems || (item.pubDate().isValid() && item.pubDate() <= latestPubDate))
            writing.writeItem(item, index + 1, channel);
    }
}

void writeChannel(VLFeed &feed, VLXMLWriterElement &channel, bool usePublishPreferences, const QUrl &uploadURL,
                  bool suppressGeneratorTag, const VLFeedItemWriting &writing)
{
    const VLFeedAttributes &record = *feed.feedAttributes();
    addTextElement(channel, QStringLiteral("title"), feed.title());
    if (!feed.link().isEmpty())
        channel.addElementWithName(QStringLiteral("link"), feed.link().toString(QUrl::FullyEncoded));
    addTextElement(channel, QStringLiteral("description"), feed.descriptionText());
    if (!suppressGeneratorTag)
        channel.addElementWithName(QStringLiteral("generator"), VLApplicationInfo::versionString() + u' ' +
                                                                    QStringLiteral(VELMOR_WEB_ADDRESS));
    // The feed's own docs field is what a read file said; ours always points at the format.
    channel.addElementWithName(QStringLiteral("docs"), RSSFormatDocsAddress);
    if (feed.language())
        channel.addElementWithName(QStringLiteral("language"), feed.language()->code());
    addTextElement(channel, QStringLiteral("copyright"), feed.copyright());
    addTextElement(channel, QStringLiteral("managingEditor"), feed.managingEditor());
    addTextElement(channel, QStringLiteral("webMaster"), feed.webMaster());
    // The automatic dates go through the feed's setters. They are taken to the second, as the file has
    // them, so that the feed reads back what it holds.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    if (record.autoUpdatePubDate())
        feed.setPubDate(now);
    addDateElement(channel, QStringLiteral("pubDate"), feed.pubDate());
    if (record.autoUpdateLastBuildDate())
        feed.setLastBuildDate(now);
    addDateElement(channel, QStringLiteral("lastBuildDate"), feed.lastBuildDate());
    writeChannelElements(feed, channel);
    writeSelfLink(channel, selfAddress(record, uploadURL));
    if (feed.useFlattrExtension() && feed.flattrAttributes()->isValid(nullptr))
        feed.flattrAttributes()->writeToElement(channel);
    if (feed.useiTunesExtension())
        feed.iTunesAttributes()->writeToElement(channel);
    writeItems(feed, channel, usePublishPreferences, writing);
}

} // namespace

bool VLFeedXMLWriter::writeToFile(VLFeed &feed, const QString &path, bool usePublishPreferences,
                                  const QUrl &uploadURL, VLError *error)
{
    // The automatic dates are no step of the user's; registration comes back however this is left.
    const VLUndoRegistrationPause undoPause(VLLibraryManager::undoManager());
    // Read once per write, not per element: feeds of thousands of items are written on every change.
    const VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    const bool suppressGeneratorTag = defaults.boolForKey(SuppressGeneratorTagKey);
    const bool formatXMLFiles = defaults.boolForKey(FormatXMLFilesKey);

    const VLFeedItemWriting writing(feed, formatXMLFiles);
    VLXMLWriter document(formatXMLFiles, writing.expectedSize());
    writeStylesheets(feed, document);
    VLXMLWriterElement rss = document.startRootElement(QStringLiteral("rss"));
    declareNamespaces(feed, rss);
    rss.setAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    VLXMLWriterElement channel = rss.addElementWithName(QStringLiteral("channel"));
    writeChannel(feed, channel, usePublishPreferences, uploadURL, suppressGeneratorTag, writing);

    const QByteArray data = document.finishedData();
    VLError writeError;
    if (!VLPropertyList::writeDataAtomically(data, path, &writeError)) {
        VLLog::log("Error writing XML data for feed %@: %@", path, writeError);
        VLError::set(error, writeError);
        return false;
    }
    return true;
}

bool VLFeedXMLWriter::writeXMLToFile(VLFeed &feed, const QString &path, VLError *error)
{
    return writeToFile(feed, path, false, QUrl(), error);
}

QString VLFeedXMLWriter::generateUploadFilenameWithUploadURL(VLFeed &feed, const QUrl &uploadURL,
                                                             VLError *error)
{
    // The record's name may come from synced or imported data: it names a file in our folder, nothing else.
    const QString filename = VLString::stringSanitizedForFileName(feed.filename());
    if (filename.isEmpty()) {
        VLError::set(error,
                     VLError::withDescription(
                         QStringLiteral("Feed"), XMLDataGenerationError,
                         QCoreApplication::translate("VLFeedXMLWriter", "XML data could not be generated."),
                         QCoreApplication::translate("VLFeedXMLWriter", "The feed has no file name.")));
        return {};
    }
    const QString path = VLPublishFileFolder::createUniqueFile(filename, error);
    if (path.isEmpty())
        return {};
    if (!writeToFile(feed, path, true, uploadURL, error)) {
        QFile::remove(path);
        return {};
    }
    return path;
}
