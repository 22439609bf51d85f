// The Atom half of VLFeedXMLReader: an Atom feed mapped onto the RSS channel, its entries onto items.

#include "VLFeedXMLReader.h"

#include "feedxml/VLAtomText.h"
#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLFeedReadScope.h"
#include "feedxml/VLMediaType.h"
#include "feedxml/VLXMLDateExtensions.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFeedLanguage.h"
#include "model/VLItemEnclosure.h"
#include "model/VLURLExtensions.h"
#include "platform/VLXML.h"

namespace {

// A child of an Atom element, by its local name in the namespace of its parent: Atom 1.0, Atom 0.3 or, in
// careless files, none; under whatever prefix the document chose.
VLXMLElement firstAtomChild(const VLXMLElement &parent, const QString &name)
{
    return parent.firstChildWithLocalName(name, parent.namespaceURI());
}

QList<VLXMLElement> atomChildren(const VLXMLElement &parent, const QString &name)
{
    return parent.childElementsWithLocalName(name, parent.namespaceURI());
}

QString textOfFirst(const VLXMLElement &parent, const QString &name)
{
    return firstAtomChild(parent, name).stringValue();
}

QDateTime dateOfFirst(const VLXMLElement &parent, const QString &name)
{
    return VLXMLDateExtensions::dateFromISO8601String(textOfFirst(parent, name).trimmed());
}

// The plain text of the first text construct of the name; none when there is none.
QString plainTextOfFirst(const VLXMLElement &parent, const QString &name)
{
    const VLXMLElement element = firstAtomChild(parent, name);
    return element ? VLAtomText::plainTextValue(element) : QString();
}

// The root of an Atom document: a "feed" in the namespace of Atom 1.0 or 0.3, or in none.
bool isAtomFeed(const VLXMLElement &root)
{
    const QString namespaceURI = root.namespaceURI();
    return root.localName() == u"feed" &&
           (namespaceURI.isEmpty() || namespaceURI == VLFeedNamespaces::AtomURI ||
            namespaceURI == VLAtomText::Atom03URI);
}

struct AtomLink
{
    QString rel;
    QString type;
    QString href;

    explicit AtomLink(const VLXMLElement &element)
        : rel(element.attributeValue(QStringLiteral("rel")).trimmed()),
          type(element.attributeValue(QStringLiteral("type"))),
          href(element.attributeValue(QStringLiteral("href")).trimmed())
    {
    }

    // The page of the feed or entry, in HTML or XHTML. Atom makes "alternate" the default relation, and
    // many feeds give that link no type: it is taken then too.
    bool isAlternatePage() const
    {
        return (rel.isEmpty() || rel == u"alternate") &&
               (type.trimmed().isEmpty() || VLMediaType::isMediaType(type, QStringLiteral("text/html")) ||
                VLMediaType::isMediaType(type, QStringLiteral("application/xhtml+xml")));
    }

    bool isReplies() const
    {
        return rel == u"replies" && VLMediaType::isMediaType(type, QStringLiteral("text/html"));
    }

    bool isAtomSelf() const
    {
        return (rel.isEmpty() || rel == u"self") &&
               VLMediaType::isMediaType(type, QStringLiteral("application/atom+xml"));
    }

    // None for an address that is no URL.
    QUrl url() const { return VLURLExtensions::URLFromFeedText(href); }
};

// The category's name, "label" before "term"; empty when it has neither.
QString categoryName(const VLXMLElement &element)
{
    const QString label = element.attributeValue(QStringLiteral("label"));
    return label.isEmpty() ? element.attributeValue(QStringLiteral("term")) : label;
}

// Atom makes an enclosure's length optional: a missing or unreadable one is 0, unknown, so that the media
// is kept.
quint64 enclosureLength(const VLXMLElement &element)
{
    bool ok = false;
    const quint64 length = element.attributeValue(QStringLiteral("length")).trimmed().toULongLong(&ok);
    return ok ? length : 0;
}

void readEntryLinks(VLFeedItem &item, const VLXMLElement &entry)
{
    for (const VLXMLElement &element : atomChildren(entry, QStringLiteral("link"))) {
        const AtomLink link(element);
        if (link.href.isEmpty())
            continue;
        if (link.isAlternatePage()) {
            if (item.link().isEmpty())
                item.setLink(link.url());
        } else if (link.isReplies()) {
            item.setComments(link.url());
        } else if (link.rel == u"enclosure" && item.enclosure()->url().isEmpty()) {
            const QString type = link.type.trimmed();
            if (type.isEmpty())
                continue;
            item.enclosure()->setURL(link.url());
            item.enclosure()->setType(type);
            item.enclosure()->setLength(enclosureLength(element));
        }
    }
}

// The entry's description: its content, or its summary where it has none (RFC 4287 requires a summary
// then), each as HTML.
QString entryDescription(const VLXMLElement &entry)
{
    QString description;
    if (const VLXMLElement content = firstAtomChild(entry, QStringLiteral("content")))
        description = VLAtomText::HTMLValue(content);
    if (description.isEmpty()) {
        if (const VLXMLElement summary = firstAtomChild(entry, QStringLiteral("summary")))
            description = VLAtomText::HTMLValue(summary);
    }
    return description;
}

} // namespace

bool VLFeedXMLReader::readFromAtomData(VLFeed &feed, const QByteArray &data, VLError *error)
{
    VLFeedReadScope scope(feed);
    VLError failure;
    if (const std::optional<VLXMLDocument> document =
            VLFeedReadScope::parse(data, VLXMLDocument::Repair, &failure))
        scope.setSucceeded(readChannelFromAtomDocument(feed, *document, &failure));
    if (!scope.succeeded())
        VLError::set(error, failure);
    return scope.succeeded();
}

bool VLFeedXMLReader::readChannelFromAtomDocument(VLFeed &feed, const VLXMLDocument &document, VLError *error)
{
    const VLXMLElement root = document.rootElement();
    if (!isAtomFeed(root)) {
        VLError::set(error, VLFeedReadScope::readError(FeedTagNotFound, "Unable to find the \"feed\" tag."));
        return false;
    }

    feed.setTitle(plainTextOfFirst(root, QStringLiteral("title")));
    for (const VLXMLElement &element : atomChildren(root, QStringLiteral("link"))) {
        const AtomLink link(element);
        if (link.isAlternatePage()) {
            // The first page link wins.
            if (feed.link().isEmpty())
                feed.setLink(link.url());
        } else if (link.isAtomSelf()) {
            feed.feedAttributes()->setSourceURL(link.url());
        }
    }
    const QString subtitle = plainTextOfFirst(root, QStringLiteral("subtitle"));
    feed.setDescriptionText(subtitle.isEmpty() ? feed.title() : subtitle);
    const QString languageCode = root.attributeValue(QStringLiteral("xml:lang")).trimmed();
    if (!languageCode.isEmpty()) {
        if (std::shared_ptr<VLFeedLanguage> language = VLFeedLanguage::languageWithCode(languageCode))
            feed.setLanguage(language);
    }
    feed.setCopyright(textOfFirst(root, QStringLiteral("rights")));
    feed.setPubDate(dateOfFirst(root, QStringLiteral("updated")));
    for (const VLXMLElement &element : atomChildren(root, QStringLiteral("category"))) {
        const QString name = categoryName(element);
        if (!name.isEmpty())
            feed.addCategory(
                VLCategory::categoryWithName(name, element.attributeValue(QStringLiteral("scheme"))));
    }

    const VLFeedReadScope::TrustedLookups trustedLookups(feed);
    for (const VLXMLElement &entry : atomChildren(root, QStringLiteral("entry")))
        feed.appendReadItem(readAtomEntryElement(feed, entry));
    return true;
}

std::shared_ptr<VLFeedItem> VLFeedXMLReader::readAtomEntryElement(VLFeed &feed, const VLXMLElement &entry)
{
    const std::shared_ptr<VLFeedItem> item = VLFeedItem::initWithFeed(feed.sharedFeed());
    item->setTitle(plainTextOfFirst(entry, QStringLiteral("title")));
    readEntryLinks(*item, entry);
    item->setDescriptionText(entryDescription(entry));

    const QString author =
        textOfFirst(firstAtomChild(entry, QStringLiteral("author")), QStringLiteral("name"));
    if (!author.isEmpty()) {
        feed.setUseDublinCoreExtension(true);
        item->dublinCoreAttributes()->setCreator(author);
    }

    for (const VLXMLElement &element : atomChildren(entry, QStringLiteral("category"))) {
        const QString name = categoryName(element);
        if (name.isEmpty())
            continue;
        // Shared by name and domain, as the RSS item reader shares them: one category's domain is never
        // another's.
        const QString domain = element.attributeValue(QStringLiteral("scheme"));
        std::shared_ptr<VLCategory> category = feed.itemCategoryWithName(name, domain);
        if (!category) {
            category = VLCategory::categoryWithName(name, domain);
            feed.addItemCategory(category);
        }
        item->addCategory(category);
    }

    const QString guid = textOfFirst(entry, QStringLiteral("id")).trimmed();
    item->setGuid(guid);
    item->setIsPermaLink(guid.startsWith(u"http://"));
    if (item->guid().isEmpty())
        item->generateGUID();

    const QString published = textOfFirst(entry, QStringLiteral("published")).trimmed();
    if (!published.isEmpty())
        item->setPubDate(VLXMLDateExtensions::dateFromISO8601String(published));
    const QString updated = textOfFirst(entry, QStringLiteral("updated")).trimmed();
    if (!updated.isEmpty())
        item->itemAttributes()->setLastEdited(VLXMLDateExtensions::dateFromISO8601String(updated));
    return item;
}
