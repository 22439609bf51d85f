// The podcast values inside a feed of a library: undo steps and rewrites of the feed file, and the item's
// podcast errors among its own.

#include "../model/VLLibraryTestFixture.h"

#include "feedxml/VLiTunesCategory.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesDuration.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "feedxml/VLiTunesOwner.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The tests change podcast values of feeds placed in folder A of a new library. They look at three
// results of a change: the step on the undo manager, the count of rewrites and the bytes of the
// feed file.
class VLiTunesFeedTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the library and the folder are made with its
        // helpers.
        VLLibraryTestFixture::SetUp();
        m_folderA = makeFolder(*installNewLibrary(true), QStringLiteral("A"));
    }

    // A loaded podcast feed; every rewrite of its file is counted by the validation that follows it.
    std::shared_ptr<VLFeed> podcastFeed(const QString &filename = QStringLiteral("show.xml"))
    {
        const auto feed = placedFeed(*m_folderA, filename, MinimalChannelFile);
        // These preparations are changes to the feed too. The undo stack is therefore cleared and
        // the counter started after them, so that a test sees just the steps and rewrites it
        // causes itself.
        feed->setUseiTunesExtension(true);
        feed->feedAttributes()->setImagesPath(QStringLiteral("images"));
        undoManager().removeAllActions();
        m_rewrites = countNotifications(VLFeedDidCheckValidationNotification);
        return feed;
    }

    std::shared_ptr<VLFolder> m_folderA;
    // Belongs to the latest podcastFeed() call, which puts a new counter here. A test that makes
    // several feeds thus starts each of them at 0.
    std::shared_ptr<int> m_rewrites;
};

TEST_F(VLiTunesFeedTest, EachChannelChangeIsOneNamedStepAndOneRewrite)
{
    // The image case picks a local file, yet the expected href is a web address under the feed's
    // "images" path. The check stops after "cover.", so the file extension is not pinned.
    const QString picture = m_folder + QStringLiteral("/cover.jpg");
    writeFile(picture, "jpeg");
    using Channel = VLiTunesChannelAttributes;
    const struct
    {
        const char *actionName;
        std::function<void(Channel &)> change;
        // A fragment that the file must contain. Where it runs on to the next "<", as in
        // "<itunes:author>Host<", it pins the whole value. Where it is the tag alone, it pins only
        // that the element is there.
        const char *written;
    } cases[] = {
        {"Set Podcast Author", [](Channel &c) { c.setAuthor(QStringLiteral("Host")); },
         "<itunes:author>Host<"},
        {"Set Podcast Subtitle", [](Channel &c) { c.setSubtitle(QStringLiteral("Sub")); },
         "<itunes:subtitle>"},
        {"Set Podcast Summary", [](Channel &c) { c.setSummary(QStringLiteral("Sum")); }, "<itunes:summary>"},
        {"Set Podcast Keywords", [](Channel &c) { c.setKeywords(QStringLiteral("a, b")); },
         "<itunes:keywords>"},
        {"Set Podcast Advisory", [](Channel &c) { c.setExplicitFlag(VLiTunesAttributes::Explicit); },
         "<itunes:explicit>true<"},
        {"Set Podcast Block", [](Channel &c) { c.setBlockFlag(true); }, "<itunes:block>yes<"},
        {"Set Podcast Image", [&](Channel &c) { c.setImageURL(QUrl::fromLocalFile(picture)); },
         "<itunes:image href=\"https://example.com/images/cover."},
        {"Set iTunes U Collection Completed", [](Channel &c) { c.setComplete(true); },
         "<itunes:complete>yes<"},
        {"Set iTunes New Feed URL",
         [](Channel &c) { c.setStoreNewFeedURL(QUrl(QStringLiteral("https://n.example.com/"))); },
         "<itunes:new-feed-url>"},
        {"Set iTunes Podcast Type", [](Channel &c) { c.setPodcastType(Channel::SerialPodcastType); },
         "<itunes:type>serial<"},
        {"Set iTunes Categories",
         [](Channel &c) {
             c.setCategories({VLiTunesCategory::categoryWithText(QStringLiteral("Comedy"))->copy()});
         },
         "<itunes:category text=\"Comedy\"/>"},
        {"Set Podcast Owner Name", [](Channel &c) { c.owner()->setName(QStringLiteral("Me")); },
         "<itunes:name>Me<"},
        {"Set Podcast Owner Email", [](Channel &c) { c.owner()->setEmail(QStringLiteral("me@example.com")); },
         "<itunes:email>"},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.actionName);
        // The index goes up before use, so the files are show1.xml to show13.xml. With a new feed
        // for each case, no value of an earlier case can satisfy the search in the file.
        const auto feed = podcastFeed(QStringLiteral("show%1.xml").arg(++index));
        Channel &channel = *feed->iTunesAttributes();

        c.change(channel);
        EXPECT_EQ(undoManager().undoActionName(), QString::fromUtf8(c.actionName));
        EXPECT_EQ(*m_rewrites, 1);
        // No event loop is run between the change and this read, so the file has to be written
        // before the setter returns.
        EXPECT_TRUE(fileBytes(feed->absoluteFilename()).contains(c.written));

        // The same value again changes nothing; only a new category list is always taken.
        const bool alwaysTaken = c.actionName == std::string("Set iTunes Categories");
        undoManager().removeAllActions();
        c.change(channel);
        EXPECT_EQ(undoManager().canUndo(), alwaysTaken);
        // The counter is not reset between the two calls. An ignored second change leaves it at 1,
        // and the category list, taken again, brings it to 2.
        EXPECT_EQ(*m_rewrites, alwaysTaken ? 2 : 1);
        undoManager().removeAllActions();
    }
}

TEST_F(VLiTunesFeedTest, UndoingAChannelChangeRewritesTheFileAsItWas)
{
    const auto feed = podcastFeed();
    // Taken after the preparation in podcastFeed(), so that the undo can be compared byte for
    // byte.
    const QByteArray before = fileBytes(feed->absoluteFilename());
    VLiTunesChannelAttributes &channel = *feed->iTunesAttributes();
    channel.setAuthor(QStringLiteral("Host"));
    channel.insertObjectInCategoriesAtIndex(
        VLiTunesCategory::categoryWithText(QStringLiteral("Arts"))->copy(), 0);
    // Two changes cause two rewrites, but they are undone together: the single undo() below has to
    // take back both the author and the category.
    EXPECT_EQ(*m_rewrites, 2);
    VLTest::spinEventLoop(std::chrono::milliseconds(10));
    undoManager().undo();
    EXPECT_EQ(channel.author(), QString());
    EXPECT_EQ(channel.countOfCategories(), 0);
    EXPECT_EQ(fileBytes(feed->absoluteFilename()), before);
}

TEST_F(VLiTunesFeedTest, ThePodcastTypeIsAnnouncedAfterTheSave)
{
    const auto feed = podcastFeed();
    // Filled inside the observer. It stays empty if the announcement never comes, and lacks the
    // type if the announcement comes before the save, so the last check fails in both cases.
    QByteArray writtenWhenAnnounced;
    observe(VLiTunesChannelAttributesPodcastTypeDidChangeNotification, [&](const VLNotification &n) {
        EXPECT_EQ(n.object, feed->iTunesAttributes().get());
        writtenWhenAnnounced = fileBytes(feed->absoluteFilename());
    });
    feed->iTunesAttributes()->setPodcastType(VLiTunesChannelAttributes::SerialPodcastType);
    EXPECT_TRUE(writtenWhenAnnounced.contains("<itunes:type>serial</itunes:type>"));
}

TEST_F(VLiTunesFeedTest, EpisodeChangesStayOnTheItemsUndoManagerAndWriteNothing)
{
    const auto feed = podcastFeed();
    const auto item = VLFeedItem::initWithFeed(feed);
    feed->insertObjectInItemsAtIndex(item, 0);
    VLUndoManager itemUndoManager;
    // The item gets its own undo manager once it is in the feed. The step and the rewrite of the
    // insertion are then wiped, which leaves only the episode changes to be judged.
    item->setUndoManager(&itemUndoManager);
    undoManager().removeAllActions();
    *m_rewrites = 0;

    VLiTunesItemAttributes &episode = *item->iTunesAttributes();
    episode.setAuthor(QStringLiteral("Guest"));
    episode.setSeason(2);
    episode.setTitle(QStringLiteral("Pilot"));
    // The duration is an object of its own inside the episode's values. Its edits must stay away
    // from the library's undo manager and the feed file just as the plain fields do.
    episode.duration()->setMinutes(30);
    episode.setImageURL(QUrl(QStringLiteral("https://example.com/e.jpg")));
    EXPECT_EQ(*m_rewrites, 0);
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_TRUE(itemUndoManager.canUndo());
    itemUndoManager.removeAllActions();
}

TEST_F(VLiTunesFeedTest, AnItemsPodcastErrorsStandUnderITunesAttributes)
{
    const auto feed = podcastFeed();
    const auto item = VLFeedItem::initWithFeed(feed);
    item->setTitle(QStringLiteral("Episode"));
    feed->insertObjectInItemsAtIndex(item, 0);
    // 256 characters are over the limit. The overlong author is the item's only error, since the
    // same item passes further down once the podcast values are not asked.
    item->iTunesAttributes()->setAuthor(QString(256, u'a'));

    VLValidationErrors errors;
    EXPECT_FALSE(item->isValid(errors));
    EXPECT_EQ(errors.keys(), QStringList({QStringLiteral("iTunesAttributes")}));
    // The errors are nested: the item's own list has the one key "iTunesAttributes", and the
    // errors filed under it are keyed by the field, here "author".
    const VLError error = VLValidation::errorForKey(
        VLValidation::errorsForKey(errors, QStringLiteral("iTunesAttributes")), QStringLiteral("author"));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Podcast Author is too long."));

    // Not a podcast: the values are not asked.
    feed->setUseiTunesExtension(false);
    errors.clear();
    EXPECT_TRUE(item->isValid(errors));
    undoManager().removeAllActions();
}

} // namespace
