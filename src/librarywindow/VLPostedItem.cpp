/*
 * Turns a record of posted strings into a new feed item. Each value is looked up by its keyword,
 * with fallbacks for the description and the link, and addresses pass through a strict parse
 * before they reach the item. The feed's own settings decide where the creator goes and whether
 * the item is dated.
 */
#include "VLPostedItem.h"

#include "feedxml/VLDublinCoreItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLStringFileNames.h"
#include "platform/VLClock.h"

#include <QUrl>

namespace {

// An address as the sender wrote it; none when it does not parse.
QUrl postedItemURL(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

} // namespace

const QStringList &VLPostedItem::keywords()
{
    static const QStringList keywords = {QStringLiteral("titl"), QStringLiteral("desc"), QStringLiteral("summ"),
                                         QStringLiteral("crtr"), QStringLiteral("link"), QStringLiteral("plnk"),
                                         QStringLiteral("hurl"), QStringLiteral("curl"), QStringLiteral("guid"),
                                         QStringLiteral("snam")};
    return keywords;
}

std::shared_ptr<VLFeedItem> VLPostedItem::itemFromFields(const QHash<QString, QString> &fields,
                                                         const std::shared_ptr<VLFeed> &feed)
{
    // A missing keyword reads as an empty string, so absent and empty fields are treated alike.
    const auto field = [&fields](const char *keyword) { return fields.value(QString::fromLatin1(keyword)); };
    const std::shared_ptr<VLFeedItem> item = VLFeedItem::initWithFeed(feed);

    item->setTitle(field("titl"));
    const QString description = field("desc");
    if (!description.isEmpty())
        item->setDescriptionText(description);
    else if (!field("summ").isEmpty())
        item->setDescriptionText(field("summ"));

    const QString creator = field("crtr");
    // A feed with Dublin Core never gets the creator as author. On other feeds a plain name
    // without an e-mail address is dropped, since RSS defines the author as an address.
    if (feed->useDublinCoreExtension()) {
        if (item->dublinCoreAttributes())
            item->dublinCoreAttributes()->setCreator(creator);
    } else if (VLString::containsEmailAddress(creator)) {
        item->setAuthor(creator);
    }

    const QString homeURL = field("hurl");
    QString link = field("link");
    if (link.isEmpty())
        link = field("plnk");
    if (link.isEmpty())
        link = homeURL;
    // The fallbacks above go by emptiness, not validity: a "link" that does not parse gives an
    // empty URL, even when "plnk" holds a good one.
    item->setLink(postedItemURL(link));
    if (!field("curl").isEmpty())
        item->setComments(postedItemURL(field("curl")));

    const QString guid = field("guid");
    if (!guid.isEmpty()) {
        item->setGuid(guid);
        // The test is case-sensitive and also matches "https". Other GUIDs leave the flag as the
        // new item had it.
        if (guid.startsWith(QLatin1String("http")))
            item->setIsPermaLink(true);
    }
    item->setSource(field("snam"));
    if (!homeURL.isEmpty())
        item->setSourceURL(postedItemURL(homeURL));

    if (feed->feedAttributes() && feed->feedAttributes()->autoUpdateItemPubDates())
        item->setPubDate(VLClock::now());
    return item;
}
