/*
 * Checks the words that item cells show, without any widget: title lines, badges, previews and
 * dates, and the lines kept for a portrait row. The first two tests set fields and call the text
 * functions directly, the dates with a formatter whose zone, locale and current time are fixed.
 * The third keeps one VLPortraitRowTexts and reads from madeCount() how often lines were made
 * again while the title, description, width, font and day change in turn. It depends on the shared
 * clock being driven from before midnight and released at the end.
 */
#include "VLItemsTestFixture.h"

#include "librarywindow/VLItemCellText.h"
#include "librarywindow/VLPortraitRowTexts.h"
#include "platform/VLClock.h"
#include "platform/VLRelativeDateFormatter.h"

namespace {

class VLItemCellTextTest : public VLItemsTestFixture
{
protected:
    // A formatter at a fixed now, as every cell shares one.
    static VLRelativeDateFormatter fixedFormatter(const QTimeZone &zone)
    {
        // Zone, locale and now are all set, so the expected texts do not depend on the machine.
        // With now at 12 June 2024, the 12th is "Today" and the 13th "Tomorrow".
        VLRelativeDateFormatter formatter(VLRelativeDateFormatter::DateStyle::Medium,
                                          VLRelativeDateFormatter::TimeStyle::None, true);
        formatter.setTimeZone(zone);
        formatter.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        formatter.setNow(QDateTime(QDate(2024, 6, 12), QTime(15, 0), zone));
        return formatter;
    }
};

} // namespace

// The episode's title line, badge and one-line preview.
TEST_F(VLItemCellTextTest, AnEpisodeShowsItsNumberedTitleBadgeAndPreview)
{
    auto feed = feedWithItems({QStringLiteral("Item title")});
    feed->setUseiTunesExtension(true);
    VLFeedItem &item = *feed->items().first();
    const std::shared_ptr<VLiTunesItemAttributes> &itunes = item.iTunesAttributes();

    // Without an episode title of its own the item's title is shown.
    EXPECT_EQ(VLItemCellText::episodeTitleLine(item), QStringLiteral("Item title"));
    itunes->setTitle(QStringLiteral("Episode title"));
    itunes->setEpisode(12);
    EXPECT_EQ(VLItemCellText::episodeTitleLine(item), QStringLiteral("12. Episode title"));
    // Zero stands for no number, so the line has no "0. " in front.
    itunes->setEpisode(0);
    EXPECT_EQ(VLItemCellText::episodeTitleLine(item), QStringLiteral("Episode title"));

    EXPECT_EQ(VLItemCellText::episodeTypeBadge(VLiTunesItemAttributes::FullEpisode), QString());
    EXPECT_EQ(VLItemCellText::episodeTypeBadge(VLiTunesItemAttributes::TrailerEpisode),
              QStringLiteral("Trailer"));
    EXPECT_EQ(VLItemCellText::episodeTypeBadge(VLiTunesItemAttributes::BonusEpisode),
              QStringLiteral("Bonus"));

    // Tags go, and each run of spaces and line breaks, "\r\n" included, becomes one space.
    itunes->setSummary(QStringLiteral("<p>First   line</p>\nsecond\r\n<b>line</b>"));
    EXPECT_EQ(VLItemCellText::episodePreviewText(item), QStringLiteral("First line second line"));
    // A summary of nothing but an image leaves no words, so the preview falls back to the
    // description.
    itunes->setSummary(QStringLiteral("<img src=\"a.png\">"));
    item.setDescriptionText(QStringLiteral("<p>The description</p>"));
    EXPECT_EQ(VLItemCellText::episodePreviewText(item), item.plainDescriptionText());
    // Two empty strings would also be equal, so the comparison above needs this check to mean
    // something.
    EXPECT_FALSE(item.plainDescriptionText().isEmpty());
}

// The date tables of the portrait and episode cells at a fixed now.
TEST_F(VLItemCellTextTest, TheCellsDatesFollowTheDayAndThePreview)
{
    const QTimeZone zone("Europe/London");
    const VLRelativeDateFormatter formatter = fixedFormatter(zone);
    const QDateTime today(QDate(2024, 6, 12), QTime(9, 30), zone);
    const QDateTime tomorrow(QDate(2024, 6, 13), QTime(8, 0), zone);
    const QDateTime later(QDate(2024, 7, 1), QTime(8, 0), zone);

    struct Case
    {
        QDateTime date;
        bool showPreview;
        const char *portrait;
        const char *episode;
    };
    // With a preview the portrait date is kept short: the time alone for today, and "1 Jul 2024"
    // without a time for a later day. Without a preview it is written out with its time. The
    // episode text is the same either way, and an invalid date gives "--" in one and nothing in
    // the other.
    const Case cases[] = {
        {QDateTime(), true, "--", ""},
        {today, true, "09:30", "Today at 09:30"},
        {tomorrow, true, "Tomorrow at 08:00", "Tomorrow"},
        {later, true, "1 Jul 2024", "1 July 2024"},
        {later, false, "1 July 2024 at 08:00", "1 July 2024"},
        {today, false, "Today at 09:30", "Today at 09:30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.portrait);
        EXPECT_EQ(VLItemCellText::portraitDateText(c.date, c.showPreview, formatter),
                  QString::fromUtf8(c.portrait));
        EXPECT_EQ(VLItemCellText::episodeDateText(c.date, formatter), QString::fromUtf8(c.episode));
    }
    EXPECT_EQ(VLItemCellText::seasonHeaderTitle(0), QStringLiteral("No Season"));
    EXPECT_EQ(VLItemCellText::seasonHeaderTitle(3), QStringLiteral("Season 3"));
}

// A portrait row's lines are made once and made again when what they show changes: the title, the
// description, the width, the font or the day.
TEST_F(VLItemCellTextTest, PortraitRowLinesFollowTheirItemWidthFontAndDay)
{
    const QDate day(2031, 5, 14);
    VLClock::sharedClock().driveFrom(QDateTime(day, QTime(23, 59), Qt::LocalTime).toUTC());
    auto feed = feedWithItems({QStringLiteral("First title")});
    VLFeedItem &item = *feed->items().first();
    item.setPubDate(QDateTime(day, QTime(14, 30), Qt::LocalTime));
    item.setDescriptionText(QStringLiteral("<p>Old words</p>"));
    VLPortraitRowTexts texts;
    QFont font(QStringLiteral("DejaVu Sans"), 10);
    // linesFor() takes no font, so the font comes in here, before the first lines and again after
    // it changes.
    texts.fontsFor(font);
    const auto lines = [&](int width) { return texts.linesFor(item, width, 40, true); };
    EXPECT_EQ(lines(400).title, QStringLiteral("First title"));
    EXPECT_EQ(lines(400).preview, QStringList{QStringLiteral("Old words")});
    const QString today = lines(400).date;
    // Three requests with the same item and width made the lines once.
    EXPECT_EQ(texts.madeCount(), 1);

    item.setTitle(QStringLiteral("Second title"));
    EXPECT_EQ(lines(400).title, QStringLiteral("Second title"));
    item.setDescriptionText(QStringLiteral("<p>New words</p>"));
    EXPECT_EQ(lines(400).preview, QStringList{QStringLiteral("New words")});
    // One making for the first lines, one for the new title and one for the new description.
    EXPECT_EQ(texts.madeCount(), 3);
    // At a width of 30 the title no longer fits and ends in an ellipsis. This is the fourth
    // making, and the larger font brings the fifth.
    EXPECT_TRUE(lines(30).title.endsWith(QChar(0x2026)));
    font.setPointSize(14);
    texts.fontsFor(font);
    lines(30);
    EXPECT_EQ(texts.madeCount(), 5);

    // From 23:59 to 00:01: nothing about the item changes, only the day, and the kept lines must
    // still be given up.
    VLClock::sharedClock().advance(std::chrono::minutes(2));
    EXPECT_NE(lines(30).date, today);
    EXPECT_EQ(lines(400).date, QStringLiteral("Yesterday"));
    // The clock is shared, so later tests would go on in 2031 if it were still driven.
    VLClock::sharedClock().stopDriving();
}
