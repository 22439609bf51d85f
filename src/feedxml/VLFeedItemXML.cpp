#include "model/VLFeedItem.h"

#include "feedxml/VLXMLDateExtensions.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLStringText.h"
#include "platform/VLXML.h"

#include <QHash>

namespace {

void addTextElement(VLXMLElement &item, const QString &name, const QString &text)
{
    if (!text.isEmpty())
        item.addElementWithName(name, text);
}

void addURLElement(VLXMLElement &item, const QString &name, const QUrl &url)
{
    if (!url.isEmpty())
        item.addElementWithName(name, url.toString(QUrl::FullyEncoded));
}

// A URL made from the text with its line breaks removed; none when that is empty or no URL. Pretty-printed
// files may surround the address with blanks, which would make it none, so they go too.
QUrl URLFromText(const QString &text)
{
    const QString string = VLString::stringByRemovingNewlines(text).trimmed();
    const QUrl url(string, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

using ItemElementReader = void (*)(VLFeedItem &item, const VLXMLElement &element);

// The elements that set a field of the item, by qualified name. Only these names reach the item's fields,
// so an element named like an internal property (feed, isPermaLink...) changes nothing.
const QHash<QString, ItemElementReader> &itemElementReaders()
{
    static const QHash<QString, ItemElementReader> readers = {
        {QStringLiteral("source"),
         [](VLFeedItem &item, const VLXMLElement &element) {
             item.setSourceURL(URLFromText(element.attributeValue(QStringLiteral("url"))));
             item.setSource(element.stringValue());
         }},
        // Only an explicit "true" makes a permalink: a guid without the attribute is none, unlike RSS 2.0's
        // default.
        {QStringLiteral("guid"),
         [](VLFeedItem &item, const VLXMLElement &element) {
             item.setIsPermaLink(element.attributeValue(QStringLiteral("isPermaLink")) == u"true");
             item.setGuid(element.stringValue());
         }},
        {QStringLiteral("link"),
         [](VLFeedItem &item, const VLXMLElement &element) {
             const QString text = VLString::stringByRemovingNewlines(element.stringValue());
             if (!text.isEmpty())
                 item.setLink(URLFromText(text));
         }},
        {QStringLiteral("comments"),
         [](VLFeedItem &item, const VLXMLElement &element) {
             item.setComments(URLFromText(element.stringValue()));
         }},
        {QStringLiteral("pubDate"),
         [](VLFeedItem &item, const VLXMLElement &element) {
             item.setPubDate(VLXMLDateExtensions::dateFromRFC822String(element.stringValue().trimmed()));
         }},
        {QStringLiteral("description"),
         [](VLFeedItem &item, const VLXMLElement &element) {
             item.setDescriptionText(element.stringValue());
         }},
        {QStringLiteral("title"),
         [](VLFeedItem &item, const VLXMLElement &element) { item.setTitle(element.stringValue()); }},
        {QStringLiteral("author"),
         [](VLFeedItem &item, const VLXMLElement &element) { item.setAuthor(element.stringValue()); }},
    };
    return readers;
}

// Categories (dc:subject included), enclosures and the namespace extensions' elements are no other values:
// the rules for them come before the catch-all, so they never reach it.
bool hasReaderOfItsOwn(const QString &name)
{
    static const QStringList names = {QStringLiteral("category"), QStringLiteral("enclosure")};
    static const QStringList prefixes = {QStringLiteral("itunes:"), QStringLiteral("sparkle:"),
                                         QStringLiteral("dc:"), QStringLiteral("media:"),
                                         QStringLiteral("content:")};
    if (names.contains(name))
        return true;
    for (const QString &prefix : prefixes) {
        if (name.startsWith(prefix))
            return true;
    }
    return false;
}

void readItemElement(VLFeedItem &item, const VLXMLElement &element)
{
    const QString name = element.name();
    if (const ItemElementReader reader = itemElementReaders().value(name))
        reader(item, element);
    else if (!name.isEmpty() && !hasReaderOfItsOwn(name))
        item.setValueForUndefinedKey(name, element.stringValue());
}

} // namespace

void VLFeedItem::writeToElement(VLXMLElement &parent) const
{
    VLXMLElement item = parent.addElementWithName(QStringLiteral("item"));
    addTextElement(item, QStringLiteral("title"), m_title);
    addURLElement(item, QStringLiteral("link"), m_link);
    if (!m_descriptionText.isEmpty())
        item.addElementWithName(QStringLiteral("description")).addCDATASection(m_descriptionText);
    addTextElement(item, QStringLiteral("author"), m_author);
    if (m_pubDate.isValid())
        item.addElementWithName(QStringLiteral("pubDate"),
                                VLXMLDateExtensions::stringInRFC822Format(m_pubDate));
    addURLElement(item, QStringLiteral("comments"), m_comments);
    if (!m_guid.isEmpty()) {
        VLXMLElement guid = item.addElementWithName(QStringLiteral("guid"), m_guid);
        guid.setAttribute(QStringLiteral("isPermaLink"),
                          m_isPermaLink ? QStringLiteral("true") : QStringLiteral("false"));
    }
    if (!m_source.isEmpty()) {
        VLXMLElement source = item.addElementWithName(QStringLiteral("source"), m_source);
        source.setAttribute(QStringLiteral("url"), m_sourceURL.toString(QUrl::FullyEncoded));
    }
}

std::shared_ptr<VLFeedItem> VLFeedItem::feedItemWithFeed(const std::shared_ptr<VLFeed> &feed,
                                                         const VLXMLElement &element)
{
    const std::shared_ptr<VLFeedItem> item = initWithFeed(feed);
    // The record's setters save nothing while it is filled; it is handed on for saving once, at the end.
    VLFeedItemAttributes &record = *item->itemAttributes();
    record.setIsBeingUpdated(true);
    for (const VLXMLElement &child : element.childElements())
        readItemElement(*item, child);
    record.setIsBeingUpdated(false);
    record.dataDidChange();
    if (item->guid().isEmpty())
        item->generateGUID();
    return item;
}
