/*
 * Turns a feed model into lists of labelled text lines that tests can compare entry by entry. The
 * channel part comes first and the items follow in feed order, with small helpers formatting
 * dates, categories and podcast values the same way for both. The functions only read the model,
 * and they dereference its sub-objects directly, so a feed passed in must have its cloud, image,
 * owner and extension attribute objects even when these hold no values.
 */
#include "VLFeedModelDump.h"

#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLiTunesCategory.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesDuration.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "feedxml/VLiTunesOwner.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedLanguage.h"
#include "model/VLFeedSkipDay.h"
#include "model/VLFeedSkipHour.h"
#include "model/VLItemEnclosure.h"
#include "model/VLXMLStylesheet.h"
#include "weblogs/VLWeblogItemAttributes.h"

namespace VLFeedModelDump {

QString dateText(const QDateTime &date)
{
    // Converting to UTC makes equal instants give equal text: 12:00 at +02:00 and 10:00 UTC both
    // end in T10:00:00Z. An invalid date needs its own word, since formatting it would give an
    // empty string.
    return date.isValid() ? date.toUTC().toString(Qt::ISODate) : QStringLiteral("none");
}

QString categoriesText(const QList<std::shared_ptr<VLCategory>> &categories)
{
    QStringList texts;
    // The bar is written even when the domain is empty, so a category News without one reads
    // "News|" and cannot be mistaken for a domain.
    for (const auto &category : categories)
        texts.append(category->name() + u'|' + category->domain());
    return texts.join(u", ");
}

// Gives "category>sub,sub" for each category, joined by "; ". Technology with subcategories A and
// B, followed by a plain News, reads "Technology>A,B; News>"; the ">" stays when there are no
// subcategories.
QString iTunesCategoriesText(const VLiTunesChannelAttributes &attributes)
{
    QStringList texts;
    for (const auto &category : attributes.categories()) {
        QStringList subcategories;
        for (const auto &subcategory : category->subcategories())
            subcategories.append(subcategory->text());
        texts.append(category->text() + u'>' + subcategories.join(u','));
    }
    return texts.join(u"; ");
}

QString iTunesCommonText(const VLiTunesAttributes &attributes)
{
    // The order is fixed and empty values keep their place between the bars, so a value can be
    // told by its position. The two flags are written as numbers.
    return QStringList{attributes.author(),
                       attributes.subtitle(),
                       attributes.summary(),
                       attributes.keywords(),
                       attributes.onlineImageURL().toString(),
                       QString::number(attributes.explicitFlag()),
                       QString::number(attributes.blockFlag())}
        .join(u'|');
}

QStringList channelDump(const VLFeed &feed)
{
    // The language is the one sub-object below that may be null and is tested for it; podcast
    // attributes, owner, cloud and image are dereferenced as they are.
    const VLiTunesChannelAttributes &podcast = *feed.iTunesAttributes();
    // This block gives the same number of lines for any feed, empty fields included, so two dumps
    // stay aligned and a difference shows up at the line of the field concerned.
    QStringList lines = {
        "title: " + feed.title(),
        "link: " + feed.link().toString(),
        "description: " + feed.descriptionText(),
        "language: " + (feed.language() ? feed.language()->code() : QStringLiteral("none")),
        "copyright: " + feed.copyright(),
        "managingEditor: " + feed.managingEditor(),
        "webMaster: " + feed.webMaster(),
        "pubDate: " + dateText(feed.pubDate()),
        "lastBuildDate: " + dateText(feed.lastBuildDate()),
        "categories: " + categoriesText(feed.categories()),
        QStringLiteral("cloud: %1 %2 %3 %4 %5")
            .arg(feed.cloud()->domain())
            .arg(feed.cloud()->port())
            .arg(feed.cloud()->path(), feed.cloud()->registerProcedure(), feed.cloud()->protocol()),
        "ttl: " + QString::number(feed.ttl()),
        QStringLiteral("image: %1 %2 %3 %4x%5 %6")
            .arg(feed.image()->url().toString(), feed.image()->title(), feed.image()->link().toString())
            .arg(feed.image()->width())
            .arg(feed.image()->height())
            .arg(feed.image()->descriptionText()),
        QStringLiteral("extensions: iTunes %1 Sparkle %2 Dublin Core %3 Media %4")
            .arg(feed.useiTunesExtension())
            .arg(feed.useSparkleExtension())
            .arg(feed.useDublinCoreExtension())
            .arg(feed.useMediaExtension()),
        "itunes: " + iTunesCommonText(podcast),
        QStringLiteral("itunes owner: %1 %2").arg(podcast.owner()->name(), podcast.owner()->email()),
        "itunes categories: " + iTunesCategoriesText(podcast),
        QStringLiteral("itunes new feed %1 complete %2 type %3")
            .arg(podcast.storeNewFeedURL().toString())
            .arg(podcast.complete())
            .arg(podcast.podcastType()),
    };
    // The hours keep the order of the feed's list. An empty list still yields its label line,
    // unlike the stylesheets below, which add a line only for each one present.
    QStringList hours;
    for (const auto &hour : feed.skipHours())
        hours.append(QString::number(hour->hour()));
    lines.append("skipHours: " + hours.join(u' '));
    QStringList days;
    for (const auto &day : feed.skipDays())
        days.append(day->value());
    lines.append("skipDays: " + days.join(u' '));
    for (const auto &stylesheet : feed.stylesheets())
        lines.append(QStringLiteral("stylesheet: %1 type %2 media %3")
                         .arg(stylesheet->URL().toString())
                         .arg(stylesheet->type())
                         .arg(stylesheet->media()));
    return lines;
}

QStringList modelDump(const VLFeed &feed)
{
    // The channel lines lead, so a difference in the number of stylesheets shifts the item lines
    // that follow.
    QStringList lines = channelDump(feed);
    for (const auto &item : feed.items()) {
        // Every item adds the same fifteen entries, indented below its title, so one item missing
        // from a dump moves the later ones by fifteen. A value with line breaks still counts as
        // one entry. As in the channel, the enclosure and extension attributes must exist.
        lines += {
            "item: " + item->title(),
            "  link: " + item->link().toString(),
            "  description: " + item->descriptionText(),
            "  author: " + item->author(),
            "  pubDate: " + dateText(item->pubDate()),
            "  categories: " + categoriesText(item->categories()),
            "  comments: " + item->comments().toString(),
            QStringLiteral("  enclosure: %1 %2 %3")
                .arg(item->enclosure()->url().toString())
                .arg(item->enclosure()->length())
                .arg(item->enclosure()->type()),
            QStringLiteral("  guid: %1 permalink %2").arg(item->guid()).arg(item->isPermaLink()),
            "  source: " + item->source() + u' ' + item->sourceURL().toString(),
            "  creator: " + item->dublinCoreAttributes()->creator(),
            "  thumbnail: " + item->mediaAttributes()->thumbnailURL().toString(),
            "  tags: " + item->weblogAttributes()->tags().join(u", "),
            "  itunes: " + iTunesCommonText(*item->iTunesAttributes()),
            QStringLiteral("  itunes episode: %1 s%2 e%3 type %4 %5 captioned %6")
                .arg(item->iTunesAttributes()->duration()->valueString())
                .arg(item->iTunesAttributes()->season())
                .arg(item->iTunesAttributes()->episode())
                .arg(item->iTunesAttributes()->episodeType())
                .arg(item->iTunesAttributes()->title())
                .arg(item->iTunesAttributes()->isCloseCaptioned()),
        };
    }
    return lines;
}

} // namespace VLFeedModelDump
