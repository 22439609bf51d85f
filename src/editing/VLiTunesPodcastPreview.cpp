/*
 * Builds the HTML of a store-like preview page by filling placeholders in four templates. The
 * constructor filters the feed's items once into a list of episodes, with parallel lists of their
 * file types, and settles whether the show counts as video. pageHTML wraps the result of bodyHTML,
 * which joins one track row and one popup for each listed episode. The episode list stays as it
 * was at construction, while titles, dates and other texts are read from the feed at each call.
 */
#include "VLiTunesPodcastPreview.h"

#include "VLPlaceholderFill.h"

#include "feedxml/VLiTunesCategory.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesDuration.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedLanguage.h"
#include "model/VLItemEnclosure.h"
#include "model/VLStringHTMLMarkup.h"
#include "platform/VLEngineResources.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

namespace {

// Free functions have no tr(), so the translation context is named here by hand.
QString storeText(const char *text)
{
    return QCoreApplication::translate("VLiTunesPodcastPreview", text);
}

struct StoreTemplates
{
    QString preview;
    QString body;
    QString trackRow;
    QString popup;
};

// The lambda runs on the first call only. Resources are registered before the reads because the
// templates are opened from the resource tree. A template that cannot be opened becomes an empty
// string and stays so for the rest of the process.
const StoreTemplates &storeTemplates()
{
    static const StoreTemplates templates = [] {
        VLEngineResources::ensureRegistered();
        const auto read = [](const char *name) {
            QFile file(
                QStringLiteral(":/%1/%2").arg(VLiTunesPodcastPreview::templateFolder(), QLatin1String(name)));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        return StoreTemplates{read("preview.html"), read("body.html"), read("trackrow.html"),
                              read("popup.html")};
    }();
    return templates;
}

// Double quotes are escaped along with angle brackets and ampersands, single quotes are not, so a
// template has to put double quotes around attribute values.
QString text(const QString &value)
{
    return value.toHtmlEscaped();
}

// The order of the candidates is their order of preference. Emptiness is tested on the raw text,
// before markup is removed. The result is plain text, which callers still pass through text() for
// the page.
QString firstPlainText(std::initializer_list<QString> candidates)
{
    for (const QString &candidate : candidates)
        if (!candidate.isEmpty())
            return VLString::stringByRemovingHTMLMarkup(candidate);
    return QString();
}

// Converts to local time before taking the day: 23:30 UTC falls on the next day for a reader at
// UTC+2. An item without a valid date shows two dashes.
QString storeDate(const QDateTime &date)
{
    return date.isValid() ? QLocale().toString(date.toLocalTime().date(), QLocale::LongFormat)
                          : QStringLiteral("--");
}

} // namespace

// The feed must not be null, since it is dereferenced here and in bodyHTML. The body reads m_feed
// because the parameter has already been moved from.
VLiTunesPodcastPreview::VLiTunesPodcastPreview(std::shared_ptr<VLFeed> feed, QString artworkAddress)
    : m_feed(std::move(feed)), m_artworkAddress(std::move(artworkAddress))
{
    qsizetype videos = 0;
    for (const std::shared_ptr<VLFeedItem> &item : m_feed->items()) {
        const auto &podcast = item->iTunesAttributes();
        if (podcast && podcast->blockFlag())
            continue;
        const std::shared_ptr<VLItemEnclosure> &enclosure = item->enclosure();
        if (!enclosure || !enclosure->isValidPodcastType())
            continue;
        // The three lists grow together, so that one index describes the same episode in each;
        // trackRowStringForItem relies on this.
        m_episodes.append(item);
        m_isVideo.append(enclosure->isVideoPodcastType());
        m_isPDF.append(enclosure->isPDFPodcastType());
        videos += m_isVideo.last();
    }
    // Compares videos with the rest: 2 of 3 gives 2 > 1, a video podcast; 2 of 4 gives 2 > 2,
    // audio. An empty list gives 0 > 0 and is audio as well.
    m_isVideoPodcast = videos > m_episodes.size() - videos;
}

QString VLiTunesPodcastPreview::templateFolder()
{
    return QStringLiteral("iTunesPodcastPreview");
}

bool VLiTunesPodcastPreview::isVideoPodcast() const
{
    return m_isVideoPodcast;
}

QString VLiTunesPodcastPreview::stylesheetName() const
{
    return isVideoPodcast() ? QStringLiteral("dark.css") : QStringLiteral("standard.css");
}

// The body is complete, with its own placeholders filled, before it goes into the page as a value.
QString VLiTunesPodcastPreview::pageHTML() const
{
    return VLPlaceholderFill::fill(
        storeTemplates().preview,
        {{QStringLiteral("<%STYLESHEET%>"), stylesheetName()}, {QStringLiteral("<%BODY%>"), bodyHTML()}});
}

QString VLiTunesPodcastPreview::bodyHTML() const
{
    const VLFeed &feed = *m_feed;
    const std::shared_ptr<VLiTunesChannelAttributes> podcast = feed.iTunesAttributes();

    QString category;
    // The first category counts, and its first subcategory is preferred as the more specific name.
    if (podcast && !podcast->categories().isEmpty()) {
        std::shared_ptr<VLiTunesCategory> first = podcast->categories().first();
        if (!first->subcategories().isEmpty())
            first = first->subcategories().first();
        category = first->localizedText();
    }
    // Covers a feed without podcast attributes, one without categories and a category whose
    // localized text is empty.
    if (category.isEmpty())
        category = storeText("No Category");

    QString artist = podcast ? podcast->author() : QString();
    if (artist.isEmpty())
        artist = feed.managingEditor();
    if (artist.isEmpty())
        artist = storeText("Unknown Artist");

    // The itpc scheme hands the address to a podcast application instead of the browser. An https
    // address keeps its scheme, and "#" makes a link that leads nowhere when there is no valid
    // address.
    const QUrl published = feed.feedAttributes() ? feed.feedAttributes()->sourceURL() : QUrl();
    const QString feedURL = published.isValid()
                                ? published.toString(QUrl::FullyEncoded)
                                      .replace(QLatin1String("http://"), QLatin1String("itpc://"))
                                : QStringLiteral("#");
    // The default language can be null as well, which is why the name is read behind another check
    // below.
    const std::shared_ptr<VLFeedLanguage> language =
        feed.language() ? feed.language() : VLFeedLanguage::defaultLanguage();
    const QString copyright = feed.copyright().isEmpty()
                                  ? QStringLiteral("<p></p>")
                                  : QStringLiteral("<p>&copy; %1</p>").arg(text(feed.copyright()));

    // One loop makes both parts, so a row and its popup get the same number n.
    QString tracks;
    QString popups;
    for (qsizetype n = 0; n < m_episodes.size(); ++n) {
        tracks += trackRowStringForItem(*m_episodes[n], n) + QLatin1Char('\n');
        popups += popupStringForItem(*m_episodes[n], n) + QLatin1Char('\n');
    }

    return VLPlaceholderFill::fill(
        storeTemplates().body,
        {
            {QStringLiteral("<%CATEGORY%>"), text(category)},
            {QStringLiteral("<%ARTIST%>"), text(artist)},
            {QStringLiteral("<%ARTWORK%>"), text(m_artworkAddress)},
            {QStringLiteral("<%FEEDURL%>"), text(feedURL)},
            {QStringLiteral("<%KIND%>"), isVideoPodcast() ? storeText("Video") : storeText("Audio")},
            {QStringLiteral("<%LANGUAGE%>"), text(language ? language->name() : QString())},
            {QStringLiteral("<%COPYRIGHT%>"), copyright},
            {QStringLiteral("<%ADVISORY%>"),
             podcast && podcast->explicitFlag() == VLiTunesAttributes::Explicit
                 ? QStringLiteral("explicit_advisory")
                 : QStringLiteral("clean_advisory")},
            {QStringLiteral("<%WEBSITE%>"), text(feed.link().toString(QUrl::FullyEncoded))},
            {QStringLiteral("<%TITLE%>"), text(feed.title())},
            {QStringLiteral("<%DESCRIPTION%>"),
             text(firstPlainText({podcast ? podcast->summary() : QString(),
                                  podcast ? podcast->subtitle() : QString(), feed.descriptionText()}))},
            {QStringLiteral("<%TRACKS%>"), tracks},
            {QStringLiteral("<%POPUPS%>"), popups},
            {QStringLiteral("<%NUMBER_EPISODES%>"), QString::number(m_episodes.size())},
        });
}

QString VLiTunesPodcastPreview::trackRowStringForItem(const VLFeedItem &item, qsizetype trackNumber) const
{
    const auto &podcast = item.iTunesAttributes();
    // The stored flags apply only if this very item sits at that number. For another item the
    // index is -1 and the types are asked from its enclosure. The track number must not be
    // negative.
    const qsizetype index =
        trackNumber < m_episodes.size() && m_episodes[trackNumber].get() == &item ? trackNumber : -1;
    const bool video =
        index >= 0 ? m_isVideo[index] : item.enclosure() && item.enclosure()->isVideoPodcastType();
    const bool pdf = index >= 0 ? m_isPDF[index] : item.enclosure() && item.enclosure()->isPDFPodcastType();
    // The explicit mark goes before the file type, so an explicit PDF gets "explicit" and not
    // "pdf".
    QString contentType;
    if (podcast && podcast->explicitFlag() == VLiTunesAttributes::Explicit)
        contentType = video ? QStringLiteral("explicit_video") : QStringLiteral("explicit");
    else if (video)
        contentType = QStringLiteral("clean_video");
    else if (pdf)
        contentType = QStringLiteral("pdf");
    else
        contentType = QStringLiteral("clean");
    const QString duration =
        podcast && podcast->duration() ? podcast->duration()->storeDisplayString() : QString();
    // The visible number counts from 1 and the item number from 0: the first episode has 1 and 0.
    // The item number is the one its popup carries.
    return VLPlaceholderFill::fill(
        storeTemplates().trackRow,
        {
            {QStringLiteral("<%TRACK_NUMBER%>"), QString::number(trackNumber + 1)},
            {QStringLiteral("<%ITEM_TITLE%>"), text(item.title())},
            {QStringLiteral("<%ITEM_CONTENT_TYPE%>"), contentType},
            {QStringLiteral("<%ITEM_DURATION%>"), text(duration)},
            {QStringLiteral("<%ITEM_SHORT_DATE%>"), text(storeDate(item.pubDate()))},
            {QStringLiteral("<%ITEM_NUMBER%>"), QString::number(trackNumber)},
            {QStringLiteral("<%ITEM_SUBTITLE%>"),
             text(firstPlainText({podcast ? podcast->subtitle() : QString(),
                                  podcast ? podcast->summary() : QString(), item.descriptionText()}))},
        });
}

// Prefers the long summary to the subtitle, the reverse of the track row, as the popup is the
// detailed view.
QString VLiTunesPodcastPreview::popupStringForItem(const VLFeedItem &item, qsizetype trackNumber) const
{
    const auto &podcast = item.iTunesAttributes();
    return VLPlaceholderFill::fill(
        storeTemplates().popup,
        {
            {QStringLiteral("<%ITEM_NUMBER%>"), QString::number(trackNumber)},
            {QStringLiteral("<%ITEM_TITLE%>"), text(item.title())},
            {QStringLiteral("<%ITEM_LONG_DATE%>"), text(storeDate(item.pubDate()))},
            {QStringLiteral("<%ITEM_SUMMARY%>"),
             text(firstPlainText({podcast ? podcast->summary() : QString(),
                                  podcast ? podcast->subtitle() : QString(), item.descriptionText()}))},
        });
}
