// The "item" element of the feed file: one item written into it, one item read back from it.

#include "model/VLFeedItem.h"

#include "feedxml/VLContentItemAttributes.h"
#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLXMLDateExtensions.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLStringText.h"
#include "model/VLURLExtensions.h"
#include "platform/VLUserDefaults.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QHash>

namespace {

const QString CategoryName = QStringLiteral("category");
const QString EncodedName = QStringLiteral("encoded");

void addItemTextElement(VLXMLWriterElement &item, const QString &name, const QString &text)
{
    if (!text.isEmpty())
        item.addElementWithName(name, text);
}

void addURLElement(VLXMLWriterElement &item, const QString &name, const QUrl &url)
{
    if (!url.isEmpty())
        item.addElementWithName(name, url.toString(QUrl::FullyEncoded));
}

// Podcast directories want the description as episode notes, so a podcast feed nests a "content:encoded"
// inside "description"; readers that take the text content of "description" still get the plain text.
void writeDescription(VLXMLWriterElement &item, const QString &text, bool podcast,
                      const VLContentItemAttributes &content)
{
    VLXMLWriterElement description = item.addElementWithName(QStringLiteral("description"));
    if (podcast && !VLUserDefaults::standardUserDefaults().boolForKey(
                       QStringLiteral("VLApplePodcastsUseLegacyDescription")))
        content.writeString(text, description);
    else
        description.addCDATASection(text);
}

// A missing extension object writes nothing, as an empty one.
void writeExtension(VLXMLWriterElement &item, bool used, const VLFeedExtensionItemAttributes *attributes)
{
    if (used && attributes && !attributes->isEmpty())
        attributes->writeToElement(item);
}

// RSS 2.0 takes a guid for a permalink unless it says otherwise, yet many feeds leave the attribute out of
// guids that are no address at all: only an address counts as a permalink then.
bool isPermaLinkWithoutAttribute(const QString &guid)
{
    return guid.startsWith(u"http://", Qt::CaseInsensitive) ||
           guid.startsWith(u"https://", Qt::CaseInsensitive);
}

// What the rules of one item element need besides the element.
struct ItemReading
{
    VLFeedItem &item;
    VLFeed *feed;
};

// A category is shared with the feed's other items by name and domain: an item naming the category in
// another domain gets a category of its own instead of changing everybody's.
void readCategory(ItemReading &reading, const VLXMLElement &element)
{
    std::shared_ptr<VLCategory> category = VLCategory::categoryWithElement(element);
    if (!category)
        return;
    if (reading.feed) {
        if (std::shared_ptr<VLCategory> shared =
                reading.feed->itemCategoryWithName(category->name(), category->domain()))
            category = std::move(shared);
        else
            reading.feed->addItemCategory(category);
    }
    reading.item.addCategory(category);
}

// The first enclosure with an address wins; an appcast's items carry appcast enclosures.
void readEnclosure(ItemReading &reading, const VLXMLElement &element)
{
    if (!reading.item.enclosure()->url().isEmpty())
        return;
    const bool appcast = reading.feed && reading.feed->useSparkleExtension();
    std::shared_ptr<VLItemEnclosure> enclosure =
        appcast ? VLSparkleItemEnclosure::sparkleEnclosureWithEnclosure(
                      VLSparkleItemEnclosure::enclosureWithElement(element))
                : VLItemEnclosure::enclosureWithElement(element);
    if (!enclosure || enclosure->url().isEmpty())
        return;
    if (appcast) {
        // Older appcasts put the minimum system version on the enclosure.
        const QString minimumSystemVersion =
            element.attributeValue(QStringLiteral("sparkle:minimumSystemVersion"));
        if (!minimumSystemVersion.isNull())
            reading.item.sparkleAttributes()->setMinimumSystemVersion(minimumSystemVersion);
    }
    reading.item.setEnclosure(enclosure);
}

// A podcast description nests its text in "content:encoded"; that element's text is the description, as a
// pretty-printed file puts line breaks and indentation around it inside "description". Any other
// description is HTML, escaped or in CDATA; hand-written feeds also put markup into it raw, which is kept
// as the markup it is rather than flattened to its text.
void readDescription(ItemReading &reading, const VLXMLElement &element)
{
    static const QString nestedName = VLFeedNamespaces::ContentPrefix + u':' + EncodedName;
    const VLXMLElement nested = element.firstChildForName(nestedName);
    reading.item.setDescriptionText(nested ? nested.stringValue() : element.mixedContentMarkup());
}

using ItemElementReader = void (*)(ItemReading &reading, const VLXMLElement &element);

// The elements with a rule of their own, by qualified name. Only these names reach the item's fields, so an
// element named like an internal property (feed, isPermaLink...) changes nothing. Keyed by the UTF-8 name
// and looked up with the parser's bytes of each element's name, so that no string is made for it.
const QHash<QByteArray, ItemElementReader> &itemElementReaders()
{
    static const QHash<QByteArray, ItemElementReader> readers = {
        {QByteArrayLiteral("source"),
         [](ItemReading &reading, const VLXMLElement &element) {
             reading.item.setSourceURL(
                 VLURLExtensions::URLFromFeedText(element.attributeValue(QStringLiteral("url"))));
             reading.item.setSource(element.stringValue());
         }},
        {QByteArrayLiteral("guid"),
         [](ItemReading &reading, const VLXMLElement &element) {
             const QString guid = element.stringValue();
             const QString permaLink = element.attributeValue(QStringLiteral("isPermaLink"));
             reading.item.setIsPermaLink(permaLink.isNull() ? isPermaLinkWithoutAttribute(guid)
                                                            : permaLink == u"true");
             reading.item.setGuid(guid);
         }},
        {QByteArrayLiteral("link"),
         [](ItemReading &reading, const VLXMLElement &element) {
             const QString text = VLString::stringByRemovingNewlines(element.stringValue());
             if (!text.isEmpty())
                 reading.item.setLink(VLURLExtensions::URLFromFeedText(text));
         }},
        {QByteArrayLiteral("comments"),
         [](ItemReading &reading, const VLXMLElement &element) {
             reading.item.setComments(VLURLExtensions::URLFromFeedText(element.stringValue()));
         }},
        {QByteArrayLiteral("category"), readCategory},
        // Dublin Core's subject is a category, never a Dublin Core value.
        {QByteArrayLiteral("dc:subject"), readCategory},
        {QByteArrayLiteral("enclosure"), readEnclosure},
        {QByteArrayLiteral("pubDate"),
         [](ItemReading &reading, const VLXMLElement &element) {
             reading.item.setPubDate(
                 VLXMLDateExtensions::dateFromRFC822String(element.stringValue().trimmed()));
         }},
        {QByteArrayLiteral("description"), readDescription},
        {QByteArrayLiteral("title"),
         [](ItemReading &reading, const VLXMLElement &element) {
             reading.item.setTitle(element.stringValue());
         }},
        {QByteArrayLiteral("author"),
         [](ItemReading &reading, const VLXMLElement &element) {
             reading.item.setAuthor(element.stringValue());
         }},
    };
    return readers;
}

// The episode notes stand for the description: in a podcast feed whichever of the two comes later wins,
// elsewhere the notes win only when they say more. Empty notes never erase a description.
void takeEpisodeNotesAsDescription(ItemReading &reading)
{
    const QString &notes = reading.item.contentAttributes()->encoded();
    if (notes.isEmpty())
        return;
    const bool podcast = reading.feed && reading.feed->useiTunesExtension();
    if (podcast || notes.size() > reading.item.descriptionText().size())
        reading.item.setDescriptionText(notes);
}

// Hands an element with one of our namespace prefixes to the item's object for that namespace; the reader
// has renamed every known namespace to our prefix before. Answers NO for any other prefix.
bool readExtensionElement(ItemReading &reading, QUtf8StringView prefix, const QString &name,
                          const VLXMLElement &element)
{
    using namespace VLFeedNamespaces;
    const auto is = [prefix](const QString &known) { return QAnyStringView::equal(prefix, known); };
    VLFeedItem &item = reading.item;
    if (is(iTunesPrefix)) {
        item.iTunesAttributes()->readElementWithName(name, element.stringValue(), element);
        return true;
    }
    VLFeedExtensionItemAttributes *attributes = nullptr;
    if (is(SparklePrefix))
        attributes = item.sparkleAttributes().get();
    else if (is(DublinCorePrefix))
        attributes = item.dublinCoreAttributes().get();
    else if (is(MediaPrefix))
        attributes = item.mediaAttributes().get();
    else if (is(ContentPrefix))
        attributes = item.contentAttributes().get();
    else
        return false;
    attributes->readElementWithName(name, element.stringValue(), element);
    if (attributes == item.contentAttributes().get() && name == EncodedName)
        takeEpisodeNotesAsDescription(reading);
    return true;
}

// Newer appcast generators give the versions as item elements; the enclosure writes them back as the
// attributes every appcast reader takes.
void readItemLevelAppcastVersions(VLFeedItem &item, const VLXMLElement &element)
{
    if (const auto enclosure = std::dynamic_pointer_cast<VLSparkleItemEnclosure>(item.enclosure()))
        enclosure->readItemLevelVersionsFromElement(element);
}

void readItemElement(ItemReading &reading, const VLXMLElement &element)
{
    char buffer[64];
    QByteArray longName;
    const QByteArrayView nameBytes = element.qualifiedNameBytes(buffer, sizeof buffer, longName);
    if (const ItemElementReader reader =
            itemElementReaders().value(QByteArray::fromRawData(nameBytes.data(), nameBytes.size()))) {
        reader(reading, element);
        return;
    }
    // Split at the first colon of the qualified name, as written, prefix or not: the name is made only for
    // the part the item's object takes.
    const qsizetype colon = nameBytes.indexOf(':');
    if (colon > 0 && readExtensionElement(reading, QUtf8StringView(nameBytes.first(colon)),
                                          QString::fromUtf8(nameBytes.sliced(colon + 1)), element))
        return;
    // Everything else is kept in memory only: nothing writes other values back to the file.
    if (!nameBytes.isEmpty())
        reading.item.setValueForUndefinedKey(QString::fromUtf8(nameBytes), element.stringValue());
}

} // namespace

VLXMLWriterElement VLFeedItem::writeToElement(VLXMLWriterElement &parent) const
{
    const std::shared_ptr<VLFeed> feed = m_feed.lock();
    const bool podcast = feed && feed->useiTunesExtension();

    VLXMLWriterElement item = parent.addElementWithName(QStringLiteral("item"));
    addItemTextElement(item, QStringLiteral("title"), m_title);
    addURLElement(item, QStringLiteral("link"), m_link);
    if (!m_descriptionText.isEmpty())
        writeDescription(item, m_descriptionText, podcast, *contentAttributes());
    addItemTextElement(item, QStringLiteral("author"), m_author);
    if (m_pubDate.isValid())
        item.addElementWithName(QStringLiteral("pubDate"),
                                VLXMLDateExtensions::stringInRFC822Format(m_pubDate));
    for (const std::shared_ptr<VLCategory> &category : m_categories)
        category->writeToElement(item);
    // Blog tags travel as plain categories; the channel reader turns them back into tags.
    if (m_weblogAttributes) {
        for (const QString &tag : m_weblogAttributes->tags())
            addItemTextElement(item, CategoryName, tag);
    }
    addURLElement(item, QStringLiteral("comments"), m_comments);
    if (!m_enclosure->url().isEmpty())
        m_enclosure->writeToElement(item);
    if (!m_guid.isEmpty()) {
        VLXMLWriterElement guid = item.addElementWithName(QStringLiteral("guid"), m_guid);
        guid.setAttribute(QStringLiteral("isPermaLink"),
                          m_isPermaLink ? QStringLiteral("true") : QStringLiteral("false"));
    }
    if (!m_source.isEmpty()) {
        VLXMLWriterElement source = item.addElementWithName(QStringLiteral("source"), m_source);
        source.setAttribute(QStringLiteral("url"), m_sourceURL.toString(QUrl::FullyEncoded));
    }
    if (podcast)
        iTunesAttributes()->writeToElement(item);
    writeExtension(item, feed && feed->useSparkleExtension(), m_sparkleAttributes.get());
    writeExtension(item, feed && feed->useDublinCoreExtension(), m_dublinCoreAttributes.get());
    writeExtension(item, feed && feed->useMediaExtension(), m_mediaAttributes.get());
    return item;
}

std::shared_ptr<VLFeedItem> VLFeedItem::feedItemWithFeed(const std::shared_ptr<VLFeed> &feed,
                                                         const VLXMLElement &element)
{
    const std::shared_ptr<VLFeedItem> item = initWithFeed(feed);
    // The record's setters save nothing while it is filled; it is handed on for saving once, at the end.
    VLFeedItemAttributes &record = *item->itemAttributes();
    record.setIsBeingUpdated(true);
    ItemReading reading{*item, feed.get()};
    for (const VLXMLElement &child : element.childElements())
        readItemElement(reading, child);
    readItemLevelAppcastVersions(*item, element);
    record.setIsBeingUpdated(false);
    record.dataDidChange();
    if (item->guid().isEmpty())
        item->generateGUID();
    return item;
}
