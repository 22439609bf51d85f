#include "VLFeedXMLReader.h"

#include "feedxml/VLXMLDateExtensions.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedLanguage.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"

#include <QCoreApplication>
#include <QHash>

#include <limits>

const QString VLFeedXMLReader::ErrorDomain = QStringLiteral("VLFeedXMLReadErrorDomain");

namespace {

VLError readError(qint64 code, const char *description)
{
    return VLError::withDescription(VLFeedXMLReader::ErrorDomain, code,
                                    QCoreApplication::translate("VLFeedXMLReader", description));
}

// The integer the text starts with, after blanks and an optional sign; 0 when there is none. Saturates
// instead of overflowing.
qint64 leadingInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    const bool negative = i < trimmed.size() && trimmed[i] == u'-';
    if (i < trimmed.size() && (trimmed[i] == u'-' || trimmed[i] == u'+'))
        ++i;
    qint64 value = 0;
    for (; i < trimmed.size() && trimmed[i] >= u'0' && trimmed[i] <= u'9'; ++i) {
        const int digit = trimmed[i].unicode() - u'0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

using ChannelSetter = void (*)(VLFeed &feed, const QString &text);

// The channel elements that set a field of the feed, by qualified name. Only these names reach the feed,
// so an element named like an internal property (items, isLoaded...) changes nothing.
const QHash<QString, ChannelSetter> &channelSetters()
{
    static const QHash<QString, ChannelSetter> setters = {
        {QStringLiteral("title"), [](VLFeed &feed, const QString &text) { feed.setTitle(text); }},
        {QStringLiteral("link"),
         [](VLFeed &feed, const QString &text) {
             const QUrl link(text.trimmed(), QUrl::StrictMode);
             if (!text.trimmed().isEmpty())
                 feed.setLink(link.isValid() ? link : QUrl());
         }},
        {QStringLiteral("description"),
         [](VLFeed &feed, const QString &text) { feed.setDescriptionText(text); }},
        {QStringLiteral("language"),
         [](VLFeed &feed, const QString &text) {
             feed.setLanguage(VLFeedLanguage::languageWithCode(text.trimmed()));
         }},
        {QStringLiteral("copyright"), [](VLFeed &feed, const QString &text) { feed.setCopyright(text); }},
        {QStringLiteral("managingEditor"),
         [](VLFeed &feed, const QString &text) { feed.setManagingEditor(text); }},
        {QStringLiteral("webMaster"), [](VLFeed &feed, const QString &text) { feed.setWebMaster(text); }},
        {QStringLiteral("docs"), [](VLFeed &feed, const QString &text) { feed.setDocs(text); }},
        {QStringLiteral("ttl"), [](VLFeed &feed, const QString &text) { feed.setTtl(leadingInteger(text)); }},
        {QStringLiteral("pubDate"),
         [](VLFeed &feed, const QString &text) {
             feed.setPubDate(VLXMLDateExtensions::dateFromRFC822String(text.trimmed()));
         }},
        {QStringLiteral("lastBuildDate"),
         [](VLFeed &feed, const QString &text) {
             feed.setLastBuildDate(VLXMLDateExtensions::dateFromRFC822String(text.trimmed()));
         }},
    };
    return setters;
}

} // namespace

bool VLFeedXMLReader::readChannelFromDocument(VLFeed &feed, const VLXMLDocument &document, VLError *error)
{
    const VLXMLElement rss = document.firstChildForName(QStringLiteral("rss"));
    if (!rss) {
        VLError::set(error, readError(RSSTagNotFound, "Unable to find the \"rss\" tag."));
        return false;
    }
    const VLXMLElement channel = rss.firstChildForName(QStringLiteral("channel"));
    if (!channel) {
        VLError::set(error, readError(ChannelTagNotFound, "Unable to find the \"channel\" tag."));
        return false;
    }
    feed.setVersion(rss.attributeValue(QStringLiteral("version")));
    const QHash<QString, ChannelSetter> &setters = channelSetters();
    for (const VLXMLElement &element : channel.childElements()) {
        if (const ChannelSetter setter = setters.value(element.name()))
            setter(feed, element.stringValue());
    }
    // From here the feed holds what its file holds, so the stored records find their items.
    feed.setIsLoaded(true);
    feed.readItemsFromChannelElement(channel);
    return true;
}

void VLFeed::readItemsFromChannelElement(const VLXMLElement &channel)
{
    const std::shared_ptr<VLFeed> feed = sharedFeed();
    for (const VLXMLElement &element : channel.childElements()) {
        if (element.name() == u"item") {
            const std::shared_ptr<VLFeedItem> item = VLFeedItem::feedItemWithFeed(feed, element);
            m_items.append(item);
            m_itemSet.insert(item.get());
        }
    }
    distributeItemAttributes();
}

namespace {

// Drops the undo actions the feed's setters registered while reading, on every way out.
class UndoActionsDropped
{
public:
    UndoActionsDropped() = default;
    ~UndoActionsDropped() { VLLibraryManager::undoManager()->removeAllActions(); }
    UndoActionsDropped(const UndoActionsDropped &) = delete;
    UndoActionsDropped &operator=(const UndoActionsDropped &) = delete;
};

} // namespace

bool VLFeedXMLReader::readFromData(VLFeed &feed, const QByteArray &data, VLError *error)
{
    VLError failure;
    bool result = false;
    {
        const UndoActionsDropped undoActionsDropped;
        if (const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, &failure)) {
            if (document->rootElement().name() == QStringLiteral("rss"))
                result = readChannelFromDocument(feed, *document, &failure);
            else
                failure = readError(FeedTagNotFound, "Unable to find the \"feed\" tag.");
        }
    }
    feed.setIsLoaded(result);
    if (!result)
        VLError::set(error, failure);
    return result;
}
