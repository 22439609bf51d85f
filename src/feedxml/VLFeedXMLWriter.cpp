#include "VLFeedXMLWriter.h"

#include "feedxml/VLXMLDateExtensions.h"
#include "model/VLApplicationInfo.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedLanguage.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "platform/VLXML.h"

#include <QCoreApplication>

#include <VLBuildSettings.h>

namespace {

const QString AtomNamespace = QStringLiteral("http://www.w3.org/2005/Atom");
const QString RSSFormatDocsAddress = QStringLiteral("https://www.rssboard.org/rss-specification");
const QString SuppressGeneratorTagKey = QStringLiteral("SuppressGeneratorTag");
const QString FormatXMLFilesKey = QStringLiteral("VLFormatXMLFiles");

// Undo registration stays off for the whole write, whichever way it ends.
class UndoRegistrationDisabled
{
public:
    UndoRegistrationDisabled() : m_undoManager(VLLibraryManager::undoManager())
    {
        m_undoManager->disableUndoRegistration();
    }
    ~UndoRegistrationDisabled() { m_undoManager->enableUndoRegistration(); }
    UndoRegistrationDisabled(const UndoRegistrationDisabled &) = delete;
    UndoRegistrationDisabled &operator=(const UndoRegistrationDisabled &) = delete;

private:
    VLUndoManager *m_undoManager;
};

void addTextElement(VLXMLElement &channel, const QString &name, const QString &text)
{
    if (!text.isEmpty())
        channel.addElementWithName(name, text);
}

void addDateElement(VLXMLElement &channel, const QString &name, const QDateTime &date)
{
    if (date.isValid())
        channel.addElementWithName(name, VLXMLDateExtensions::stringInRFC822Format(date));
}

// The upload URL when one was given and the record asks for it, else the record's source URL.
QUrl selfAddress(const VLFeedAttributes &record, const QUrl &uploadURL)
{
    if (!uploadURL.isEmpty() && record.updateSourceURLWhenPublishing())
        return uploadURL;
    return record.sourceURL();
}

// The publish form of a feed that holds back future items lists only those dated up to a minute from now;
// the library form lists every item. Items keep the feed's order.
void writeItems(const VLFeed &feed, VLXMLElement &channel, bool usePublishPreferences)
{
    const bool holdsBackFutureItems =
        usePublishPreferences && feed.feedAttributes()->publishFutureItemsAction() != 0;
    const QDateTime latestPubDate = QDateTime::currentDateTimeUtc().addSecs(60);
    for (const std::shared_ptr<VLFeedItem> &item : feed.items()) {
        if (!holdsBackFutureItems || (item->pubDate().isValid() && item->pubDate() <= latestPubDate))
            item->writeToElement(channel);
    }
}

void writeChannel(VLFeed &feed, VLXMLElement &channel, bool usePublishPreferences, const QUrl &uploadURL)
{
    const VLFeedAttributes &record = *feed.feedAttributes();
    addTextElement(channel, QStringLiteral("title"), feed.title());
    if (!feed.link().isEmpty())
        channel.addElementWithName(QStringLiteral("link"), feed.link().toString(QUrl::FullyEncoded));
    addTextElement(channel, QStringLiteral("description"), feed.descriptionText());
    if (!VLUserDefaults::standardUserDefaults().boolForKey(SuppressGeneratorTagKey))
        channel.addElementWithName(QStringLiteral("generator"), VLApplicationInfo::versionString() + u' ' +
                                                                    QStringLiteral(VELMOR_WEB_ADDRESS));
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
    if (feed.ttl() > 0)
        channel.addElementWithName(QStringLiteral("ttl"), QString::number(feed.ttl()));
    const QUrl self = selfAddress(record, uploadURL);
    if (!self.isEmpty()) {
        VLXMLElement link = channel.addElementWithPrefix(QStringLiteral("atom"), QStringLiteral("link"));
        link.setAttribute(QStringLiteral("href"), self.toString(QUrl::FullyEncoded));
        link.setAttribute(QStringLiteral("rel"), QStringLiteral("self"));
        link.setAttribute(QStringLiteral("type"), QStringLiteral("application/rss+xml"));
    }
    writeItems(feed, channel, usePublishPreferences);
}

} // namespace

bool VLFeedXMLWriter::writeToFile(VLFeed &feed, const QString &path, bool usePublishPreferences,
                                  const QUrl &uploadURL, VLError *error)
{
    const UndoRegistrationDisabled undoRegistrationDisabled;

    VLXMLDocument document(QStringLiteral("rss"));
    VLXMLElement rss = document.rootElement();
    rss.setAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    rss.declareNamespace(QStringLiteral("atom"), AtomNamespace);
    VLXMLElement channel = rss.addElementWithName(QStringLiteral("channel"));
    writeChannel(feed, channel, usePublishPreferences, uploadURL);

    const QByteArray data =
        document.XMLData(VLUserDefaults::standardUserDefaults().boolForKey(FormatXMLFilesKey));
    if (data.isEmpty()) {
        VLLog::log("Couldn't create XML data: %@", QStringLiteral("<rss> document for %1").arg(path));
        VLError::set(error,
                     VLError::withDescription(
                         QStringLiteral("Feed"), XMLDataGenerationError,
                         QCoreApplication::translate("VLFeedXMLWriter", "XML data could not be generated.")));
        return false;
    }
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
