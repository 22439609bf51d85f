// The Atom half of VLFeedXMLReader: an Atom feed mapped onto the RSS channel, its entries onto items.

#include "VLFeedXMLReader.h"

#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLFeedReadScope.h"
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

#include <algorithm>

namespace {

QString textOfFirst(const VLXMLElement &parent, const QString &name)
{
    return parent.firstChildForName(name).stringValue();
}

QDateTime dateOfFirst(const VLXMLElement &parent, const QString &name)
{
    return VLXMLDateExtensions::dateFromISO8601String(textOfFirst(parent, name).trimmed());
}

struct AtomLink
{
    QString rel;
    QString type;
    QString href;

    explicit AtomLink(const VLXMLElement &element)
        : rel(element.attributeValue(QStringLiteral("rel"))),
          type(element.attributeValue(QStringLiteral("type"))),
          href(element.attributeValue(QStringLiteral("href")).trimmed())
    {
    }

    // The page of the feed or entry. Atom makes "alternate" the default relation, and many feeds give
    // that link no type: it is taken then too.
    bool isAlternatePage() const
    {
        return (rel.isEmpty() || rel == u"alternate") && (type.isEmpty() || type == u"text/html");
    }

    // None for an address that is no URL.
    QUrl url() const { return VLURLExtensions::URLFromFeedText(href); }
};

// An Atom text construct or content element as the item's HTML: "xhtml" keeps its markup (without the
// div that RFC 4287 wraps it in), any other type is text.
QString contentText(const VLXMLElement &element)
{
    if (element.attributeValue(QStringLiteral("type")) != u"xhtml")
        return element.stringValue();
    const QList<VLXMLElement> children = element.childElements();
    if (children.size() == 1 &&
        (children.first().name() == u"div" || children.first().name().endsWith(u":div")))
        return children.first().innerXML().trimmed();
    return element.innerXML().trimmed();
}

// The category's name, "label" before "term"; empty when it has neither.
QString categoryName(const VLXMLElement &element)
{
    const QString label = element.attributeValue(QStringLiteral("label"));
    return label.isEmpty() ? element.attributeValue(QStringLiteral("term")) : label;
}

void readEntryLinks(VLFeedItem &item, const VLXMLElement &entry)
{
    for (const VLXMLElement &element : entry.childElementsNamed(QStringLiteral("link"))) {
        const AtomLink link(element);
        if (link.href.isEmpty())
            continue;
        if (link.isAlternatePage()) {
            item.setLink(link.url());
        } else if (link.rel == u"replies" && link.type == u"text/html") {
            item.setComments(link.url());
        } else if (link.rel == u"enclosure" && item.enclosure()->url().isEmpty()) {
            const QString length = element.attributeValue(QStringLiteral("length")).trimmed();
            if (link.type.isEmpty() || length.isEmpty())
                continue;
            item.enclosure()->setURL(link.url());
            item.enclosure()->setType(link.type);
            // An unreadable or negative length is none.
            item.enclosure()->setLength(quint64(std::max<qint64>(length.toLongLong(), 0)));
        }
    }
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
    const VLXMLElement root = document.firstChildForName(QStringLiteral("feed"));
    if (!root) {
        VLError::set(error, VLFeedReadScope::readError(FeedTagNotFound, "Unable to find the \"feed\" tag."));
        return false;
    }

    feed.setTitle(textOfFirst(root, QStringLiteral("title")));
    for (const VLXMLElement &element : root.childElementsNamed(QStringLiteral("link"))) {
        const AtomLink link(element);
        if (link.isAlternatePage())
            feed.setLink(link.url());
        else if ((link.rel.isEmpty() || link.rel == u"self") && link.type == u"application/atom+xml")
            feed.feedAttributes()->setSourceURL(link.url());
    }
    const QString subtitle = textOfFirst(root, QStringLiteral("subtitle"));
    feed.setDescriptionText(subtitle.isEmpty() ? feed.title() : subtitle);
    const QString languageCode = root.attributeValue(QStringLiteral("xml:lang")).trimmed();
    if (!languageCode.isEmpty()) {
        if (std::shared_ptr<VLFeedLanguage> language = VLFeedLanguage::languageWithCode(languageCode))
            feed.setLanguage(language);
    }
    feed.setCopyright(textOfFirst(root, QStringLiteral("rights")));
    feed.setPubDate(dateOfFirst(root, QStringLiteral("updated")));
    for (const VLXMLElement &element : root.childElementsNamed(QStringLiteral("category"))) {
        const QString name = categoryName(element);
        if (!name.isEmpty())
            feed.addCategory(
                VLCategory::categoryWithName(name, element.attributeValue(QStringLiteral("scheme"))));
    }

    const VLFeedReadScope::TrustedLookups trustedLookups(feed);
    for (const VLXMLElement &entry : root.childElementsNamed(QStringLiteral("entry")))
        feed.appendReadItem(readAtomEntryElement(feed, entry));
    return true;
}

std::shared_ptr<VLFeedItem> VLFeedXMLReader::readAtomEntryElement(VLFeed &feed, const VLXMLElement &entry)
{
    const std::shared_ptr<VLFeedItem> item = VLFeedItem::initWithFeed(feed.sharedFeed());
    item->setTitle(textOfFirst(entry, QStringLiteral("title")));
    readEntryLinks(*item, entry);

    // An entry may carry its text only as a summary (RFC 4287 requires one where content is missing).
    QString description;
    if (const VLXMLElement content = entry.firstChildForName(QStringLiteral("content")))
        description = contentText(content);
    if (description.isEmpty()) {
        if (const VLXMLElement summary = entry.firstChildForName(QStringLiteral("summary")))
            description = contentText(summary);
    }
    item->setDescriptionText(description);

    const QString author = entry.firstChildForName(QStringLiteral("author"))
                               .firstChildForName(QStringLiteral("name"))
                               .stringValue();
    if (!author.isEmpty()) {
        feed.setUseDublinCoreExtension(true);
        item->dublinCoreAttributes()->setCreator(author);
    }

    for (const VLXMLElement &element : entry.childElementsNamed(QStringLiteral("category"))) {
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
