#include "VLLibraryTestFixture.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"

namespace {

class VLFeedQueriesTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_feed = VLLibraryObject::create<VLFeed>();
    }

    // Appends an item as the reader does, with its podcast numbers (0: not set).
    std::shared_ptr<VLFeedItem> appendEpisode(qint64 season, qint64 episode)
    {
        auto item = VLFeedItem::initWithFeed(m_feed);
        item->iTunesAttributes()->setSeason(season);
        item->iTunesAttributes()->setEpisode(episode);
        m_feed->appendReadItem(item);
        return item;
    }

    std::shared_ptr<VLFeed> m_feed;
};

TEST_F(VLFeedQueriesTest, TheNextEpisodeNumbersComeFromTheHighestSeason)
{
    struct Case
    {
        const char *name;
        qint64 podcastType;
        QList<std::pair<qint64, qint64>> episodes; // season, episode
        qint64 season;
        qint64 episode;
    };
    const qint64 serial = VLiTunesChannelAttributes::SerialPodcastType;
    const qint64 episodic = VLiTunesChannelAttributes::EpisodicPodcastType;
    const QList<Case> cases = {
        {"no items, episodic", episodic, {}, 0, 0},
        {"no items, serial", serial, {}, 1, 0},
        {"serial without seasons: season 1 holds none of them", serial, {{0, 4}, {0, 2}}, 1, 0},
        {"episodic without seasons", episodic, {{0, 4}, {0, 9}, {0, 2}}, 0, 9},
        {"highest season 3 whose highest episode is 7",
         episodic,
         {{1, 9}, {3, 5}, {3, 7}, {2, 12}, {3, 0}},
         3,
         7},
        {"serial with seasons keeps its own", serial, {{2, 1}, {2, 3}}, 2, 3},
        {"the highest season without episode numbers", episodic, {{1, 6}, {2, 0}}, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_feed->removeAllItems();
        m_feed->iTunesAttributes()->setPodcastType(c.podcastType);
        for (const auto &[season, episode] : c.episodes)
            appendEpisode(season, episode);
        EXPECT_EQ(m_feed->currentPodcastSeason(), c.season);
        EXPECT_EQ(m_feed->currentPodcastEpisode(), c.episode);
    }
}

} // namespace
