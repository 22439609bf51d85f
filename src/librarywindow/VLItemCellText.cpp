/*
 * Builds the strings of the item and season cells from an item's attributes, a date or a season
 * number, without touching widgets. Episode texts prefer the iTunes attributes and fall back to
 * the item's own title or description when those are missing or empty. The date functions take the
 * formatter as an argument and choose the styles by the distance from today. Fixed words are
 * translated in the "VLItemCellText" context.
 */
#include "VLItemCellText.h"

#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLStringHTMLMarkup.h"
#include "platform/VLRelativeDateFormatter.h"

#include <QCoreApplication>

namespace {

QString cellText(const char *text)
{
    return QCoreApplication::translate("VLItemCellText", text);
}

// Covers the Unicode line breaks beyond \n and \r: vertical tab, form feed, next line, and the
// line and paragraph separators.
bool isNewlineCharacter(QChar character)
{
    const char16_t code = character.unicode();
    return code == u'\n' || code == u'\r' || code == 0x0b || code == 0x0c || code == 0x85 || code == 0x2028 ||
           code == 0x2029;
}

} // namespace

VLRelativeDateFormatter &VLItemCellText::sharedDateFormatter()
{
    // Built on the first call and shared from then on, so a change made through the returned
    // reference reaches all its users.
    static VLRelativeDateFormatter formatter(VLRelativeDateFormatter::DateStyle::Medium,
                                             VLRelativeDateFormatter::TimeStyle::None, true);
    return formatter;
}

QString VLItemCellText::episodeTitleLine(const VLFeedItem &item)
{
    const std::shared_ptr<VLiTunesItemAttributes> &attributes = item.iTunesAttributes();
    QString text = attributes ? attributes->title() : QString();
    if (text.isEmpty())
        text = item.title();
    const qint64 episode = attributes ? attributes->episode() : 0;
    // Episode 3 titled "Intro" gives "3. Intro". The title is filled in last, so a "%1" inside it
    // is left as it stands.
    return episode > 0 ? cellText("%1. %2").arg(episode).arg(text) : text;
}

QString VLItemCellText::episodeTypeBadge(quint64 episodeType)
{
    switch (episodeType) {
    case VLiTunesItemAttributes::TrailerEpisode:
        return cellText("Trailer");
    case VLiTunesItemAttributes::BonusEpisode:
        return cellText("Bonus");
    default:
        return QString();
    }
}

QString VLItemCellText::episodePreviewText(const VLFeedItem &item)
{
    const std::shared_ptr<VLiTunesItemAttributes> &attributes = item.iTunesAttributes();
    const QString stripped =
        attributes ? VLString::stringByRemovingHTMLMarkupPreservingNewlines(attributes->summary(), true)
                   : QString();
    QString line;
    line.reserve(stripped.size());
    for (QChar character : stripped) {
        if (isNewlineCharacter(character))
            character = u' ';
        // Runs after the newline has become a space, so "a\r\n b" ends as "a b" with one space.
        if (character == u' ' && line.endsWith(u' '))
            continue;
        line.append(character);
    }
    return line.isEmpty() ? item.plainDescriptionText() : line;
}

QString VLItemCellText::episodeDateText(const QDateTime &date, const VLRelativeDateFormatter &formatter)
{
    using Time = VLRelativeDateFormatter::TimeStyle;
    if (!date.isValid())
        return QString();
    // The long style applies to any day; a date whose distance from today is 0 also gets the time.
    return formatter.stringFromDate(date, VLRelativeDateFormatter::DateStyle::Long,
                                    formatter.daysFromToday(date) == 0 ? Time::Short : Time::None);
}

QString VLItemCellText::portraitDateText(const QDateTime &date, bool showPreview,
                                         const VLRelativeDateFormatter &formatter)
{
    using Style = VLRelativeDateFormatter::DateStyle;
    using Time = VLRelativeDateFormatter::TimeStyle;
    if (!date.isValid())
        return QStringLiteral("--");
    if (!showPreview)
        return formatter.stringFromDate(date, Style::Long, Time::Short);
    // Yesterday and earlier days share the default case with days after tomorrow: the medium date
    // without a time.
    switch (formatter.daysFromToday(date)) {
    case 0:
        return formatter.stringFromDate(date, Style::None, Time::Short);
    case 1:
        return formatter.stringFromDate(date, Style::Medium, Time::Short);
    default:
        return formatter.stringFromDate(date, Style::Medium, Time::None);
    }
}

QString VLItemCellText::seasonHeaderTitle(qint64 season)
{
    return season == 0 ? cellText("No Season") : cellText("Season %1").arg(season);
}
