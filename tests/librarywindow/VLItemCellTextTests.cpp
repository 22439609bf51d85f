#include "VLItemsTestFixture.h"

#include "librarywindow/VLItemCellText.h"
#include "platform/VLRelativeDateFormatter.h"

namespace {

class VLItemCellTextTest : public VLItemsTestFixture
{
protected:
    // A formatter at a fixed now, as every cell shares one.
    static VLRelativeDateFormatter fixedFormatter(const QTimeZone &zone)
    {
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

    EXPECT_EQ(VLItemCellText::episodeTitleLine(item), QStringLiteral("Item title"));
    itunes->setTitle(QStringLiteral("Episode title"));
    itunes->setEpisode(12);
    EXPECT_EQ(VLItemCellText::episodeTitleLine(item), QStringLiteral("12. Episode title"));
    itunes->setEpisode(0);
    EXPECT_EQ(VLItemCellText::episodeTitleLine(item), QStringLiteral("Episode title"));

    EXPECT_EQ(VLItemCellText::episodeTypeBadge(VLiTunesItemAttributes::FullEpisode), QString());
    EXPECT_EQ(VLItemCellText::episodeTypeBadge(VLiTunesItemAttributes::TrailerEpisode),
              QStringLiteral("Trailer"));
    EXPECT_EQ(VLItemCellText::episodeTypeBadge(VLiTunesItemAttributes::BonusEpisode),
              QStringLiteral("Bonus"));

    itunes->setSummary(QStringLiteral("<p>First   line</p>\nsecond\r\n<b>line</b>"));
    EXPECT_EQ(VLItemCellText::episodePreviewText(item), QStringLiteral("First line second line"));
    itunes->setSummary(QStringLiteral("<img src=\"a.png\">"));
    item.setDescriptionText(QStringLiteral("<p>The description</p>"));
    EXPECT_EQ(VLItemCellText::episodePreviewText(item), item.plainDescriptionText());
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
