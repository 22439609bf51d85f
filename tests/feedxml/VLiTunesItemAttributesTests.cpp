// An episode's podcast values and its duration: the item's elements, their reading, and the duration's
// forms.

#include "VLTestSupport.h"
#include "VLiTunesElements.h"

#include "feedxml/VLiTunesDuration.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "platform/VLUndoManager.h"

#include <gtest/gtest.h>

namespace {

// Gives the written children as a std::string, so they compare directly with the literals and a
// failed comparison prints readable text.
std::string itemElements(const VLiTunesItemAttributes &attributes)
{
    return writtenITunesElements([&](VLXMLWriterElement &item) { attributes.writeToElement(item); }).toStdString();
}

TEST(VLiTunesItemAttributesTest, WritesTheEpisodeElementsInOrder)
{
    // A fresh episode says only that it is a full one.
    EXPECT_EQ(itemElements(*attributesWithoutUndo<VLiTunesItemAttributes>()),
              "<itunes:episodeType>full</itunes:episodeType>");

    // 0 is "not set": only a number above 0 is written, each on its own.
    const struct
    {
        // A negative number counts as not set too: season -1 with episode 3 writes the episode
        // alone.
        qint64 season, episode;
        const char *written;
    } numbers[] = {
        {2, 0, "<itunes:season>2</itunes:season>"},
        {0, 5, "<itunes:episode>5</itunes:episode>"},
        {0, 0, ""},
        {-1, 3, "<itunes:episode>3</itunes:episode>"},
        {4, 7, "<itunes:season>4</itunes:season><itunes:episode>7</itunes:episode>"},
    };
    for (const auto &c : numbers) {
        SCOPED_TRACE(c.written);
        const auto attributes = attributesWithoutUndo<VLiTunesItemAttributes>();
        attributes->setSeason(c.season);
        attributes->setEpisode(c.episode);
        EXPECT_EQ(itemElements(*attributes),
                  std::string(c.written) + "<itunes:episodeType>full</itunes:episodeType>");
    }

    // The setters run in another order than the expected elements, for example title before
    // season, so the order of the output must come from the writer. The duration "1:02:03" is
    // written in seconds: 3600 + 120 + 3 = 3723.
    const auto attributes = attributesWithoutUndo<VLiTunesItemAttributes>();
    attributes->setAuthor(QStringLiteral("Host"));
    attributes->setTitle(QStringLiteral("Pilot & more"));
    attributes->setEpisodeType(VLiTunesItemAttributes::BonusEpisode);
    attributes->setEpisode(1);
    attributes->setSeason(3);
    attributes->setIsCloseCaptioned(true);
    attributes->setBlockFlag(true);
    attributes->setDuration(VLiTunesDuration::durationWithValueString(QStringLiteral("1:02:03")));
    EXPECT_EQ(itemElements(*attributes),
              "<itunes:author>Host</itunes:author><itunes:duration>3723</itunes:duration>"
              "<itunes:block>yes</itunes:block><itunes:isClosedCaptioned>Yes</itunes:isClosedCaptioned>"
              "<itunes:season>3</itunes:season><itunes:episode>1</itunes:episode>"
              "<itunes:episodeType>bonus</itunes:episodeType><itunes:title>Pilot &amp; more</itunes:title>");
    attributes->setEpisodeType(VLiTunesItemAttributes::TrailerEpisode);
    // A block flag that is off leaves the element out altogether; no "no" is written.
    attributes->setBlockFlag(false);
    EXPECT_NE(itemElements(*attributes).find("<itunes:episodeType>trailer</itunes:episodeType>"),
              std::string::npos);
    EXPECT_EQ(itemElements(*attributes).find("itunes:block"), std::string::npos);
}

TEST(VLiTunesItemAttributesTest, OrderIsWrittenWhenTheFeedAsksForIt)
{
    const auto feed = VLLibraryObject::create<VLFeed>();
    for (int i = 0; i < 3; ++i)
        feed->insertObjectInItemsAtIndex(VLFeedItem::initWithFeed(feed), i);
    // The item at index 2 is written with order 3, because the number is the position in the feed
    // counted from 1. The attributes hold no such number; they have to get it through their item's
    // feed.
    const auto &third = *feed->items().at(2)->iTunesAttributes();
    EXPECT_EQ(itemElements(third).find("itunes:order"), std::string::npos);
    feed->feedAttributes()->setIncludeOrderTag(true);
    // Nothing was set on the episode between the two checks. The feed's setting alone makes the
    // element appear, so it is looked up at the time of writing.
    EXPECT_EQ(itemElements(third),
              "<itunes:order>3</itunes:order><itunes:episodeType>full</itunes:episodeType>");

    // The writer's own number is never read back.
    const auto read = attributesWithoutUndo<VLiTunesItemAttributes>();
    readITunesElements(*read, "<itunes:order>9</itunes:order>");
    EXPECT_EQ(itemElements(*read), "<itunes:episodeType>full</itunes:episodeType>");
}

TEST(VLiTunesItemAttributesTest, ReadsTheEpisodeElements)
{
    // Numbers are read from the start of the text: "3rd" gives 3 and " 12" gives 12. Text without
    // a leading number, a negative number and one too large for 64 bits all give 0, which means
    // not set. The episode type is matched with its case, so "Bonus" is not recognized and the
    // type stays 0, while "bonus" gives 2.
    const struct
    {
        const char *children;
        qint64 season, episode;
        quint64 episodeType;
        bool captioned;
    } cases[] = {
        {"<itunes:season>3</itunes:season><itunes:episode>3rd</itunes:episode>", 3, 3, 0, false},
        {"<itunes:season>x</itunes:season><itunes:episode> 12</itunes:episode>", 0, 12, 0, false},
        {"<itunes:season>-2</itunes:season><itunes:episode>99999999999999999999</itunes:episode>", 0, 0, 0,
         false},
        {"<itunes:episodeType>trailer</itunes:episodeType>", 0, 0, 1, false},
        {"<itunes:episodeType>bonus</itunes:episodeType>", 0, 0, 2, false},
        {"<itunes:episodeType>Bonus</itunes:episodeType>", 0, 0, 0, false},
        // The directory's tag and the older one, whatever the case of "yes".
        {"<itunes:isClosedCaptioned>Yes</itunes:isClosedCaptioned>", 0, 0, 0, true},
        {"<itunes:isCloseCaptioned>yes</itunes:isCloseCaptioned>", 0, 0, 0, true},
        {"<itunes:isClosedCaptioned>no</itunes:isClosedCaptioned>", 0, 0, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.children);
        // New attributes for each case, because an element that is absent or not understood leaves
        // the starting value, and a value from the case before would hide that.
        const auto attributes = attributesWithoutUndo<VLiTunesItemAttributes>();
        readITunesElements(*attributes, c.children);
        EXPECT_EQ(attributes->season(), c.season);
        EXPECT_EQ(attributes->episode(), c.episode);
        EXPECT_EQ(attributes->episodeType(), c.episodeType);
        EXPECT_EQ(attributes->isCloseCaptioned(), c.captioned);
    }

    const auto attributes = attributesWithoutUndo<VLiTunesItemAttributes>();
    readITunesElements(*attributes,
                       "<itunes:title>Pilot</itunes:title><itunes:duration>45:30</itunes:duration>"
                       "<itunes:author>Host</itunes:author>");
    EXPECT_EQ(attributes->title(), QStringLiteral("Pilot"));
    // 45:30 is 45 * 60 + 30 = 2730 seconds; the value string holds the total and not the text that
    // was read.
    EXPECT_EQ(attributes->duration()->valueString(), QStringLiteral("2730"));
    // A duration made while reading must be tied to the attributes that read it, just like one
    // passed to setDuration().
    EXPECT_EQ(attributes->duration()->iTunesAttributes(), attributes.get());
    EXPECT_EQ(attributes->author(), QStringLiteral("Host"));
}

TEST(VLiTunesItemAttributesTest, ClearedNumberFieldsMeanNotSet)
{
    VLUndoManager undoManager;
    const auto attributes = VLLibraryObject::create<VLiTunesItemAttributes>();
    attributes->setUndoManager(&undoManager);
    attributes->setSeason(4);
    attributes->setEpisode(9);
    // This is the call for a number field that was emptied. It must end as 0 and not fail, since
    // the fields have no separate empty state.
    attributes->setNilValueForKey(QStringLiteral("season"));
    attributes->setNilValueForKey(QStringLiteral("episode"));
    EXPECT_EQ(attributes->season(), 0);
    EXPECT_EQ(attributes->episode(), 0);
    // The episode is cleared last, so its step is the one expected on top of the stack.
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Set Episode"));
    undoManager.removeAllActions();
}

TEST(VLiTunesDurationTest, ReadsTheFormsFeedsUseAndNeverWraps)
{
    // Parts separated by colons are taken from the right as seconds, minutes and hours and kept as
    // given: "0:75:00" stays 75 minutes. A plain number is split: 3723 is 1 hour, 2 minutes and 3
    // seconds. A negative part counts as 0 and leaves the others alone, but a part that overflows
    // empties the whole duration. With four parts only the leading number counts, as seconds.
    // 360000001 is one second above 100000 hours and is refused, as is 100001:00:00, while
    // 99999:00:00 passes.
    const struct
    {
        const char *value;
        quint64 hours, minutes, seconds;
    } cases[] = {
        {"1:02:03", 1, 2, 3},
        {"45:30", 0, 45, 30},
        {"3723", 1, 2, 3},
        {"0:75:00", 0, 75, 0},
        {"1:02:03.5", 1, 2, 3},
        {"1:-2:3", 1, 0, 3},
        {"+90", 0, 1, 30},
        {"99999:00:00", 99999, 0, 0},
        {"0", 0, 0, 0},
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {"-5", 0, 0, 0},
        {"::", 0, 0, 0},
        {"1:2:3:4", 0, 0, 1},
        {"99999999999999999999", 0, 0, 0},
        {"1:99999999999999999999:0", 0, 0, 0},
        {"360000001", 0, 0, 0},
        {"100001:00:00", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const auto duration = VLiTunesDuration::durationWithValueString(QString::fromUtf8(c.value));
        EXPECT_EQ(duration->hours(), c.hours);
        EXPECT_EQ(duration->minutes(), c.minutes);
        EXPECT_EQ(duration->seconds(), c.seconds);
        // The total is computed from the fields as they stand, so 0:75:00 gives 75 * 60 = 4500.
        // toULongLong() also returns 0 for text that is no number, so this check does not tell "0"
        // from an empty value string.
        EXPECT_EQ(duration->valueString().toULongLong(), c.hours * 3600 + c.minutes * 60 + c.seconds);
    }
    // An empty duration is not written.
    const auto attributes = attributesWithoutUndo<VLiTunesItemAttributes>();
    attributes->setDuration(VLiTunesDuration::durationWithValueString(QStringLiteral("0")));
    EXPECT_EQ(itemElements(*attributes), "<itunes:episodeType>full</itunes:episodeType>");
    attributes->setDuration(VLiTunesDuration::durationWithValueString(QStringLiteral("0:75:00")));
    EXPECT_EQ(itemElements(*attributes),
              "<itunes:duration>4500</itunes:duration><itunes:episodeType>full</itunes:episodeType>");
}

TEST(VLiTunesDurationTest, StoreDisplayStringRoundsAsTheStorePageDoes)
{
    // The unit follows the fields and not the total: 90 in the seconds field shows "90 secs",
    // although 1 minute 40 shows "2 mins". With minutes and no hours the seconds are rounded, so
    // 1:10 becomes "1 min". With hours they are dropped: 2:00:59 shows "2 hrs 0 mins". A duration
    // of zero shows nothing.
    const struct
    {
        quint64 hours, minutes, seconds;
        const char *shown;
    } cases[] = {
        {0, 0, 0, ""},         {1, 5, 0, "1 hr 5 mins"},   {0, 1, 40, "2 mins"},  {0, 1, 10, "1 min"},
        {0, 0, 40, "40 secs"}, {2, 0, 59, "2 hrs 0 mins"}, {0, 0, 90, "90 secs"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        // This duration belongs to no attributes and has no undo manager set, so the setters must
        // work without either.
        VLiTunesDuration duration;
        duration.setHours(c.hours);
        duration.setMinutes(c.minutes);
        duration.setSeconds(c.seconds);
        EXPECT_EQ(duration.storeDisplayString(), QString::fromUtf8(c.shown));
    }
}

TEST(VLiTunesDurationTest, FieldsAreUndoableOnTheItemsUndoManager)
{
    VLUndoManager undoManager;
    const auto attributes = VLLibraryObject::create<VLiTunesItemAttributes>();
    attributes->setUndoManager(&undoManager);
    // The attributes have a duration before one is set, and it already uses their undo manager.
    // The shared pointer keeps this first duration alive for the comparison after it is replaced.
    const std::shared_ptr<VLiTunesDuration> duration = attributes->duration();
    EXPECT_EQ(duration->undoManager(), &undoManager);
    duration->setMinutes(12);
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Set Podcast Duration"));
    undoManager.undo();
    EXPECT_EQ(duration->minutes(), 0u);
    duration->setSeconds(5);
    duration->setNilValueForKey(QStringLiteral("seconds"));
    // Empty means that all three fields are 0. The minutes are back at 0 through the undo above,
    // and the seconds through the nil value.
    EXPECT_TRUE(duration->isEmpty());

    // A new duration takes the attributes' undo manager and points back at them.
    attributes->setDuration(VLiTunesDuration::durationWithValueString(QStringLiteral("10")));
    EXPECT_EQ(attributes->duration()->undoManager(), &undoManager);
    // The new duration takes the place of the old one as an object with its own identifier; its
    // values are not copied into the old one.
    EXPECT_NE(attributes->duration()->identifier(), duration->identifier());
    undoManager.removeAllActions();
}

} // namespace
