// The RSS half of the reader: the document, the channel, its items and the feed weblog's categories and
// tags. The Atom half is in VLAtomFeedReader.cpp; what both share is VLFeedReadScope.

#include "VLFeedXMLReader.h"

#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLFeedReadScope.h"
#include "feedxml/VLFlattrFeedAttributes.h"
#include "feedxml/VLXMLDateExtensions.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedLanguage.h"
#include "model/VLFeedSkipDay.h"
#include "model/VLFeedSkipHour.h"
#include "model/VLURLExtensions.h"
#include "model/VLXMLStylesheet.h"
#include "platform/VLLog.h"
#include "platform/VLXML.h"
#include "platform/VLXMLStreamReader.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QHash>

#include <limits>

const QString VLFeedXMLReader::ErrorDomain = QStringLiteral("VLFeedXMLReadErrorDomain");

namespace {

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

// The channel elements that set a field of the feed from their text, by qualified name. Only these names
// reach the feed's fields, so an element named like an internal property (items, isLoaded...) changes
// nothing.
const QHash<QString, ChannelSetter> &channelSetters()
{
    static const QHash<QString, ChannelSetter> setters = {
        {QStringLiteral("title"), [](VLFeed &feed, const QString &text) { feed.setTitle(text); }},
        {QStringLiteral("link"),
         [](VLFeed &feed, const QString &text) {
             if (!text.trimmed().isEmpty())
                 feed.setLink(VLURLExtensions::URLFromFeedText(text));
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

// The image object stays the feed's own (editors and the upload record hold it); a read image only gives
// it its values.
void takeImageValues(VLFeed &feed, const VLFeedImage &image)
{
    VLFeedImage &own = *feed.image();
    own.setUrl(image.url());
    own.setLink(image.link());
    own.setTitle(image.title());
    own.setDescriptionText(image.descriptionText());
    own.setWidth(image.width());
    own.setHeight(image.height());
}

// The switches follow the prefixes the root declares; after normalising, a known namespace is always
// declared under our prefix for it.
void setExtensionSwitches(VLFeed &feed, const VLXMLElement &rss)
{
    bool iTunes = false, sparkle = false, dublinCore = false, media = false;
    for (const auto &[prefix, namespaceURI] : rss.declaredNamespaces()) {
        iTunes = iTunes || prefix == VLFeedNamespaces::iTunesPrefix;
        sparkle = sparkle || prefix == VLFeedNamespaces::SparklePrefix;
        dublinCore = dublinCore || prefix == VLFeedNamespaces::DublinCorePrefix;
        media = media || prefix == VLFeedNamespaces::MediaPrefix;
    }
    feed.setUseiTunesExtension(iTunes);
    feed.setUseSparkleExtension(sparkle);
    feed.setUseDublinCoreExtension(dublinCore);
    feed.setUseMediaExtension(media);
}

// What reading the "rss" root changed in a feed before the read is known to succeed, so that a read that
// fails part way leaves the feed as it was: the extension switches, which the items read by, and the item
// categories the items added.
class RSSReadChanges
{
public:
    explicit RSSReadChanges(VLFeed &feed)
        : m_feed(feed), m_iTunes(feed.useiTunesExtension()), m_sparkle(feed.useSparkleExtension()),
          m_dublinCore(feed.useDublinCoreExtension()), m_media(feed.useMediaExtension()),
          m_itemCategoryCount(feed.itemCategories().size())
    {
    }

    void revert()
    {
        const QList<std::shared_ptr<VLCategory>> added = m_feed.itemCategories().mid(m_itemCategoryCount);
        for (const std::shared_ptr<VLCategory> &category : added)
            m_feed.removeItemCategory(category);
        m_feed.setUseiTunesExtension(m_iTunes);
        m_feed.setUseSparkleExtension(m_sparkle);
        m_feed.setUseDublinCoreExtension(m_dublinCore);
        m_feed.setUseMediaExtension(m_media);
    }

private:
    VLFeed &m_feed;
    const bool m_iTunes, m_sparkle, m_dublinCore, m_media;
    const qsizetype m_itemCategoryCount;
};

bool isiTunesElementName(const QString &name)
{
    return name.size() > VLFeedNamespaces::iTunesPrefix.size() &&
           name.startsWith(VLFeedNamespaces::iTunesPrefix) &&
           name.at(VLFeedNamespaces::iTunesPrefix.size()) == u':';
}

} // namespace

bool VLFeedXMLReader::readFromData(VLFeed &feed, const QByteArray &data, VLError *error)
{
    VLFeedReadScope scope(feed);
    VLError failure;
    // Well-formed RSS is read as it streams by; a read that must start again knowing the podcast
    // switch does so once.
    RSSRead read = RSSRead::iTunesLate;
    for (bool iTunesKnown = false; read == RSSRead::iTunesLate; iTunesKnown = true) {
        VLXMLStreamReader reader(data);
        reader.setPrefixForNamespaceURI(VLFeedNamespaces::prefixForNamespaceURI());
        failure = {};
        read = readRSSFromReader(feed, reader, iTunesKnown, true, &failure);
    }
    if (read == RSSRead::Succeeded) {
        scope.setSucceeded(true);
    } else if (read == RSSRead::NotRSS || read == RSSRead::Malformed) {
        // Atom, or data that is not well-formed: parsed whole, and repaired when it must be.
        std::optional<VLXMLDocument> document;
        if (read == RSSRead::NotRSS)
            document = VLFeedReadScope::parse(data, VLXMLDocument::Strict, &failure);
        if (!document) {
            VLLog::log("Couldn't read XML, trying with tidy option: %@", failure);
            failure = {};
            document = VLFeedReadScope::parse(data, VLXMLDocument::Repair, &failure);
        }
        if (document) {
            checkForStylesheetsInDocument(feed, *document);
            if (document->rootElement().localName() == u"rss")
                scope.setSucceeded(readChannelFromDocument(feed, *document, &failure));
            else
                scope.setSucceeded(readChannelFromAtomDocument(feed, *document, &failure));
        }
    }
    if (!scope.succeeded())
        VLError::set(error, failure);
    return scope.succeeded();
}

void VLFeedXMLReader::checkForStylesheetsInDocument(VLFeed &feed, const VLXMLDocument &document)
{
    addStylesheets(feed, document.processingInstructions());
}

void VLFeedXMLReader::addStylesheets(VLFeed &feed, const QList<VLXMLProcessingInstruction> &instructions)
{
    for (const VLXMLProcessingInstruction &instruction : instructions) {
        if (instruction.name != u"xml-stylesheet")
            continue;
        if (std::shared_ptr<VLXMLStylesheet> stylesheet = VLXMLStylesheet::stylesheetFromNode(instruction))
            feed.insertObjectInStylesheetsAtIndex(stylesheet, feed.stylesheets().size());
    }
}

bool VLFeedXMLReader::readChannelFromDocument(VLFeed &feed, const VLXMLDocument &document, VLError *error)
{
    RSSRead read = RSSRead::iTunesLate;
    for (bool iTunesKnown = false; read == RSSRead::iTunesLate; iTunesKnown = true) {
        VLXMLStreamReader reader(document);
        read = readRSSFromReader(feed, reader, iTunesKnown, false, error);
    }
    if (read == RSSRead::NotRSS)
        VLError::set(error, VLFeedReadScope::readError(RSSTagNotFound, "Unable to find the \"rss\" tag."));
    return read == RSSRead::Succeeded;
}

// One pass over the document: the root, the first "channel" in it and the channel's children. Item elements
// become items as they stream by, and the reader frees each once it is read; the channel's other elements
// are kept (they are few) and read into the feed once the whole document has proved well-formed, so that
// data failing part way changes nothing. The items are read by the feed's extension switches, which the
// root sets and a podcast element of the channel switches on; one coming after an item, when the podcast
// switch was off, makes the read start again with it on (iTunesKnown), as the items must be read so.
VLFeedXMLReader::RSSRead VLFeedXMLReader::readRSSFromReader(VLFeed &feed, VLXMLStreamReader &reader,
                                                            bool iTunesKnown, bool takeStylesheets,
                                                            VLError *error)
{
    if (!reader.readRootElement()) {
        VLError::set(error, reader.error());
        return RSSRead::Malformed;
    }
    const VLXMLElement rss = reader.currentElement();
    if (rss.localName() != u"rss")
        return RSSRead::NotRSS;
    // RSS 2.0 has no namespace, yet some files put its elements into one under a prefix of their own
    // ("rss:rss", "rss:channel"). Those elements are taken out of it, so that they read like everybody's;
    // the namespaces of our extensions are never taken.
    const QString namespaceURI = rss.namespaceURI();
    if (!namespaceURI.isEmpty() && !VLFeedNamespaces::prefixForNamespaceURI().contains(namespaceURI))
        reader.removeNamespaceFromElements(namespaceURI);

    const auto refuse = [&](qint64 code, const char *description) {
        if (!reader.finish(error))
            return RSSRead::Malformed;
        if (takeStylesheets)
            addStylesheets(feed, reader.processingInstructions());
        VLError::set(error, VLFeedReadScope::readError(code, description));
        return RSSRead::Refused;
    };
    if (rss.name() != u"rss")
        return refuse(RSSTagNotFound, "Unable to find the \"rss\" tag.");
    const int rssDepth = reader.depth();
    bool hasChannel = false;
    while (!hasChannel && reader.nextChildElement(rssDepth))
        hasChannel = reader.currentElement().name() == u"channel";
    if (!hasChannel) {
        if (reader.failed()) {
            VLError::set(error, reader.error());
            return RSSRead::Malformed;
        }
        return refuse(ChannelTagNotFound, "Unable to find the \"channel\" tag.");
    }

    RSSReadChanges changes(feed);
    const QString version = rss.attributeValue(QStringLiteral("version"));
    setExtensionSwitches(feed, rss);
    if (iTunesKnown)
        feed.setUseiTunesExtension(true);
    const std::shared_ptr<VLFeed> sharedFeed = feed.sharedFeed();
    const VLFeedReadScope::TrustedLookups trustedLookups(feed);
    QList<VLXMLElement> channelElements;
    QList<std::shared_ptr<VLFeedItem>> items;
    bool iTunesLate = false;
    reader.enterCurrentElement();
    const int channelDepth = reader.depth();
    while (!iTunesLate && reader.nextChildElement(channelDepth)) {
        const VLXMLElement child = reader.currentElement();
        if (child.hasName(u"item")) {
            if (const VLXMLElement item = reader.expandCurrentElement(false))
                items.append(VLFeedItem::feedItemWithFeed(sharedFeed, item));
            continue;
        }
        if (!feed.useiTunesExtension() && isiTunesElementName(child.name())) {
            iTunesLate = !items.isEmpty();
            feed.setUseiTunesExtension(true);
        }
        if (const VLXMLElement element = reader.expandCurrentElement(true))
            channelElements.append(element);
    }
    if (iTunesLate || !reader.finish(error)) {
        items.clear();
        changes.revert();
        return iTunesLate ? RSSRead::iTunesLate : RSSRead::Malformed;
    }

    if (takeStylesheets)
        addStylesheets(feed, reader.processingInstructions());
    feed.setVersion(version);
    for (const VLXMLElement &element : channelElements)
        readChannelElement(feed, element);
    // From here the feed holds what its file holds, so the stored records find their items.
    feed.setIsLoaded(true);
    feed.appendReadItems(items);
    takeWeblogCategories(feed);
    turnWeblogTagCategoriesIntoTags(feed);
    return RSSRead::Succeeded;
}

void VLFeedXMLReader::readChannelElement(VLFeed &feed, const VLXMLElement &element)
{
    const QString name = element.name();
    // Items have a step of their own; their text is never needed here.
    if (name.isEmpty() || name == u"item")
        return;
    if (const ChannelSetter setter = channelSetters().value(name)) {
        setter(feed, element.stringValue());
    } else if (name == u"image") {
        if (const std::shared_ptr<VLFeedImage> image = VLFeedImage::feedImageWithElement(element))
            takeImageValues(feed, *image);
    } else if (name == u"cloud") {
        feed.setCloud(VLFeedCloud::feedCloudWithElement(element));
    } else if (name == u"category") {
        if (const std::shared_ptr<VLCategory> category = VLCategory::categoryWithElement(element))
            feed.addCategory(category);
    } else if (name == u"skipHours") {
        feed.setSkipHours(VLFeedSkipHour::hoursWithElement(element));
    } else if (name == u"skipDays") {
        feed.setSkipDays(VLFeedSkipDay::daysWithElement(element));
    } else if (name.startsWith(VLFeedNamespaces::iTunesPrefix + u':')) {
        feed.setUseiTunesExtension(true);
        feed.iTunesAttributes()->readElementWithName(name.mid(VLFeedNamespaces::iTunesPrefix.size() + 1),
                                                     element.stringValue(), element);
    } else if (name.startsWith(VLFeedNamespaces::AtomPrefix + u':')) {
        // The self link and every other Atom element of the channel are the writer's to make.
        if (VLFlattrFeedAttributes::atomElementIsFlattrPaymentURL(element) &&
            feed.flattrAttributes()->readAtomLinkElement(element, nullptr))
            feed.setUseFlattrExtension(true);
    } else {
        feed.setValueForUndefinedKey(name, element.stringValue());
    }
}

void VLFeed::appendReadItems(const QList<std::shared_ptr<VLFeedItem>> &items)
{
    for (const std::shared_ptr<VLFeedItem> &item : items)
        appendReadItem(item);
    distributeItemAttributes();
}

void VLFeedXMLReader::takeWeblogCategories(VLFeed &feed)
{
    const std::shared_ptr<VLWeblog> &weblog = feed.feedAttributes()->weblog();
    if (!weblog)
        return;
    for (const QVariantMap &entry : weblog->categories()) {
        const QString name = entry.value(QStringLiteral("categoryName")).toString();
        const QString address = entry.value(QStringLiteral("htmlUrl")).toString();
        std::shared_ptr<VLCategory> category = feed.itemCategoryWithName(name);
        const bool isNew = !category;
        if (isNew)
            category = std::make_shared<VLCategory>();
        if (category->name() != name)
            category->setName(name);
        if (!address.isEmpty() && address != category->domain())
            category->setDomain(address);
        if (isNew)
            feed.addItemCategory(category);
    }
}

void VLFeedXMLReader::turnWeblogTagCategoriesIntoTags(VLFeed &feed)
{
    const std::shared_ptr<VLWeblog> &weblog = feed.feedAttributes()->weblog();
    if (!weblog)
        return;
    for (const QString &tag : weblog->tags()) {
        // The writer makes a tag a category without a domain: one with a domain is a category of its own
        // that merely shares the name.
        const std::shared_ptr<VLCategory> category = feed.itemCategoryWithName(tag, QString());
        if (!category)
            continue;
        for (const std::shared_ptr<VLFeedItem> &item : feed.itemsWithCategory(category)) {
            item->removeCategory(category);
            item->weblogAttributes()->addTag(category->name());
        }
        feed.removeItemCategory(category);
    }
}
