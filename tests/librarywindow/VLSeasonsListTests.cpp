/*
 * Checks the episode list that groups a podcast's items under season headers, from the order of
 * its rows to selecting, removing and moving episodes through them. Each test builds a feed from
 * short episode descriptions, hands it to a fresh controller and then reads the controller's
 * model. Headers and episodes share one run of row numbers, so the indexes passed to the
 * controller count headers as well. Feed order and row order are separate: moves act on the
 * former, selection on the latter. Changes to the feed are followed by settle() before the list or
 * its selection is relied on again.
 */
#include "VLItemsTestFixture.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "librarywindow/VLItemsListModel.h"
#include "librarywindow/VLItemsTableView.h"
#include "librarywindow/VLRemoveItemsPanel.h"
#include "librarywindow/VLSeasonsArrangement.h"
#include "librarywindow/VLSeasonsItemsArrayController.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

namespace {

// An episode as "title:season:episode[:type]".
struct VLSeasonsTestEpisode
{
    const char *title;
    qint64 season;
    qint64 episode;
    // Episodes count as full unless a case names another type.
    quint64 type = VLiTunesItemAttributes::FullEpisode;
};

class VLSeasonsListTest : public VLItemsTestFixture
{
protected:
    // The feed keeps the episodes in the order given, so a case can pass them in an order that
    // differs from the expected rows.
    std::shared_ptr<VLFeed> podcastWith(const QList<VLSeasonsTestEpisode> &episodes, bool serial,
                                        const QString &filename = QStringLiteral("seasons.xml"))
    {
        QStringList titles;
        for (const VLSeasonsTestEpisode &episode : episodes)
            titles.append(QString::fromUtf8(episode.title));
        auto feed = feedWithItems(titles, filename);
        // The extension is turned on before the podcast type and the season numbers are written to
        // the iTunes attributes.
        feed->setUseiTunesExtension(true);
        feed->iTunesAttributes()->setPodcastType(serial ? VLiTunesChannelAttributes::SerialPodcastType
                                                        : VLiTunesChannelAttributes::EpisodicPodcastType);
        for (qsizetype index = 0; index < episodes.size(); ++index) {
            const std::shared_ptr<VLiTunesItemAttributes> &attributes =
                feed->items().at(index)->iTunesAttributes();
            attributes->setSeason(episodes.at(index).season);
            attributes->setEpisode(episodes.at(index).episode);
            attributes->setEpisodeType(episodes.at(index).type);
        }
        return feed;
    }

    VLSeasonsItemsArrayController &controllerFor(const std::shared_ptr<VLFeed> &feed)
    {
        m_controller = std::make_unique<VLSeasonsItemsArrayController>();
        // In Warning mode the tester logs breaches of the model's contract, such as wrong row
        // counts or change signals, and does not fail the test by itself.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_controller->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        // The feed is set after the tester is attached, so the filling of the model is watched
        // too.
        m_controller->setSelectedFeed(feed);
        return *m_controller;
    }

    // The rows as the list shows them: headers as "[Season n: count]", episodes by title.
    QStringList rows() const
    {
        QStringList shown;
        const VLItemsListModel &model = *m_controller->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            if (model.isHeaderRow(row)) {
                const auto header = index.data(VLItemsListModel::HeaderRole).value<VLSeasonHeader>();
                // The count comes from the header's own data, not from the rows that follow it, so
                // a wrong count shows up in the comparison.
                shown.append(
                    QStringLiteral("[%1: %2]").arg(index.data().toString()).arg(header.numberOfEpisodes));
            } else {
                shown.append(index.data().toString());
            }
        }
        return shown;
    }

    void TearDown() override
    {
        // The tester watches the controller's model, so it goes first; the base fixture is taken
        // down once both are gone.
        m_tester.reset();
        m_controller.reset();
        VLItemsTestFixture::TearDown();
    }

    std::unique_ptr<VLSeasonsItemsArrayController> m_controller;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace

// The grouping over seasons, podcast type and the search; a negative season counts as none, and a year
// used as a season keeps every header below it.
TEST_F(VLSeasonsListTest, EpisodesAreGroupedBySeason)
{
    struct Case
    {
        const char *name;
        QList<VLSeasonsTestEpisode> episodes;
        bool serial;
        const char *search;
        QStringList expected;
    };
    // Serial shows run upwards with "No Season" on top, episodic ones downwards with it at the
    // bottom. Gaps get an empty header, but only up to the largest season that still has a match:
    // searching for "Match" leaves seasons 1 and 3, so season 2 shows 0 and season 4 disappears.
    // When episode numbers are equal, the type decides: full, trailer, bonus.
    const Case cases[] = {
        {"no items", {}, true, "", {}},
        {"all without a season", {{"A", 0, 2}, {"B", 0, 1}}, true, "", {"[No Season: 2]", "B", "A"}},
        {"a season left out",
         {{"One", 1, 1}, {"Three", 3, 1}},
         true,
         "",
         {"[Season 1: 1]", "One", "[Season 2: 0]", "[Season 3: 1]", "Three"}},
        {"episodic, newest first",
         {{"S1E1", 1, 1}, {"S1E2", 1, 2}, {"None", 0, 0}, {"S2E1", 2, 1}},
         false,
         "",
         {"[Season 2: 1]", "S2E1", "[Season 1: 2]", "S1E2", "S1E1", "[No Season: 1]", "None"}},
        {"the full episode before its trailer",
         {{"Bonus", 1, 1, VLiTunesItemAttributes::BonusEpisode},
          {"Trailer", 1, 1, VLiTunesItemAttributes::TrailerEpisode},
          {"Full", 1, 1}},
         true,
         "",
         {"[Season 1: 3]", "Full", "Trailer", "Bonus"}},
        {"the search bounds the largest season",
         {{"Match one", 1, 1}, {"Other two", 2, 1}, {"Match three", 3, 1}, {"Other four", 4, 1}},
         true,
         "Match",
         {"[Season 1: 1]", "Match one", "[Season 2: 0]", "[Season 3: 1]", "Match three"}},
        {"nothing matches", {{"One", 1, 1}}, true, "zzz", {}},
        {"a negative season",
         {{"Minus", -2, 1}, {"One", 1, 1}},
         true,
         "",
         {"[No Season: 1]", "Minus", "[Season 1: 1]", "One"}},
    };
    int file = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file, grouping-1.xml and so on, and its own controller, so no
        // search or selection carries over.
        VLSeasonsItemsArrayController &controller =
            controllerFor(podcastWith(c.episodes, c.serial, QStringLiteral("grouping-%1.xml").arg(++file)));
        controller.setSearchString(QString::fromUtf8(c.search));
        // Arranges the rows at once, so that they reflect the search string when they are
        // compared.
        controller.rearrangeObjects();
        EXPECT_EQ(rows(), c.expected);
    }

    // Years as seasons: every header from 1 up, the two used ones filled.
    controllerFor(podcastWith({{"Old", 2023, 1}, {"New", 2024, 1}}, true, QStringLiteral("years.xml")));
    const QStringList shown = rows();
    // There are 2024 headers and two episodes, which makes 2026 rows. The assertion guards the
    // reads below, which take the first row and the last four.
    ASSERT_EQ(shown.size(), 2024 + 2);
    EXPECT_EQ(shown.first(), QStringLiteral("[Season 1: 0]"));
    EXPECT_EQ(shown.mid(shown.size() - 4),
              (QStringList{"[Season 2023: 1]", "Old", "[Season 2024: 1]", "New"}));
}

// Header rows never join the selection: not by click, arrow keys, Select All or code.
TEST_F(VLSeasonsListTest, HeaderRowsAreNeverSelected)
{
    auto feed = podcastWith({{"One", 1, 1}, {"Two", 1, 2}, {"Three", 3, 1}}, true);
    VLSeasonsItemsArrayController &controller = controllerFor(feed);
    // [Season 1], One, Two, [Season 2], [Season 3], Three
    ASSERT_EQ(controller.model()->rowCount(), 6);
    const auto selectedTitles = [&controller] { return titlesOf(controller.selectedObjects()); };

    // Rows 0, 3 and 4 are headers, season 2 being an empty one. Asking for headers alone selects
    // nothing, and a mixed request keeps only its episodes.
    controller.setSelectionIndexes({0, 3, 4});
    EXPECT_TRUE(controller.selectedObjects().isEmpty());
    controller.setSelectionIndexes({0, 1});
    EXPECT_EQ(selectedTitles(), QStringList{"One"});

    QTableView table;
    table.setModel(controller.model());
    // The table shares the controller's selection model, so whatever the view selects by mouse,
    // keyboard or Select All meets the same rule as the controller's own calls.
    table.setSelectionModel(controller.selectionModel());
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::ExtendedSelection);
    table.resize(300, 400);
    table.show();
    // The click below takes its position from the laid-out row, so the table must be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));

    table.selectAll();
    EXPECT_EQ(selectedTitles(), (QStringList{"One", "Two", "Three"}));
    // The raw selection is checked as well as the selected objects, so that a header row hidden
    // from the titles would still be found.
    for (const QModelIndex &index : controller.selectionModel()->selectedIndexes())
        EXPECT_FALSE(controller.model()->isHeaderRow(index.row())) << index.row();

    controller.setSelectionIndexes({2});
    // Row 3 is the empty header of season 2, directly below the selected episode.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      table.visualRect(controller.model()->index(3)).center());
    EXPECT_FALSE(controller.selectionModel()->isRowSelected(3));
    EXPECT_FALSE(controller.selectedObjects().contains(nullptr));

    // Arrow keys and the controller's next and previous step over the headers.
    controller.setSelectionIndexes({2});
    // From row 2 the next episode is at row 5, behind two headers in a row; the previous step has
    // to cross both again.
    controller.selectNext();
    EXPECT_EQ(selectedTitles(), QStringList{"Three"});
    controller.selectPrevious();
    EXPECT_EQ(selectedTitles(), QStringList{"Two"});
    table.setFocus();
    table.setCurrentIndex(controller.model()->index(2));
    // Only the headers are checked after the key press; which row becomes selected is left open.
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_FALSE(controller.selectionModel()->isRowSelected(3));
    EXPECT_FALSE(controller.selectionModel()->isRowSelected(4));

    // A rearrange keeps the selected episodes; with nothing selected the first episode is taken.
    controller.setSelectionIndexes({1, 5});
    controller.rearrangeObjects();
    EXPECT_EQ(selectedTitles(), (QStringList{"One", "Three"}));
    // With the selection emptied, the refresh picks row 1, because row 0 is a header.
    controller.setSelectedObjects({});
    controller.refreshView();
    EXPECT_EQ(selectedTitles(), QStringList{"One"});
}

// A swiped episode goes as the defaults say: asked first, its row hidden meanwhile and back on Cancel,
// reselected only if it was; a header offers nothing.
TEST_F(VLSeasonsListTest, ASwipedEpisodeIsRemovedAsTheDefaultsSay)
{
    auto feed = podcastWith({{"One", 1, 1}, {"Two", 1, 2}, {"Three", 1, 3}}, true);
    VLSeasonsItemsArrayController &controller = controllerFor(feed);
    VLItemsTableView table;
    table.setModel(controller.model());
    table.setSelectionModel(controller.selectionModel());
    // The controller needs the table itself, since hiding a swiped row is done in the view and not
    // in the model.
    controller.setItemsTable(&table);
    // [Season 1], One, Two, Three
    EXPECT_FALSE(controller.rowOffersRemoveAction(0));
    ASSERT_TRUE(controller.rowOffersRemoveAction(1));
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("VLAskBeforeRemovingItems"));
    VLRemoveItemsPanel &panel = VLRemoveItemsPanel::sharedPanel();

    // Row 2 is swiped both times. Once it is the selected row and once row 3 is, and after Cancel
    // the selection must be what it was before the swipe.
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        controller.setSelectionIndexes({selected ? 2 : 3});
        controller.removeRowItemBySwipe(2);
        // The row is hidden while the panel asks, but the feed still holds all three items until
        // the answer comes.
        EXPECT_TRUE(table.isRowHidden(2));
        ASSERT_TRUE(panel.isVisible());
        EXPECT_EQ(titlesOf(panel.itemsToRemove()), QStringList{"Two"});
        panel.cancel();
        EXPECT_FALSE(table.isRowHidden(2));
        EXPECT_EQ(titlesOf(controller.selectedObjects()), QStringList{selected ? "Two" : "Three"});
        EXPECT_EQ(feed->countOfItems(), 3);
    }

    // Removed, also while another episode is selected; one Undo brings it back.
    controller.setSelectionIndexes({3});
    // Row 1 is "One" here, while "Three" stays selected.
    controller.removeRowItemBySwipe(1);
    panel.remove();
    settle();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"Two", "Three"}));
    VLUserDefaults::standardUserDefaults().setObject(false, QStringLiteral("VLAskBeforeRemovingItems"));
    // With "One" gone, row 1 is now "Two". Asking is turned off, so it is removed without the
    // panel appearing.
    controller.removeRowItemBySwipe(1);
    settle();
    EXPECT_EQ(titlesOf(feed->items()), QStringList{"Three"});
    EXPECT_FALSE(panel.isVisible());
    // Takes back only the last removal: "Two" returns to its old place and "One" stays removed.
    undoManager().undo();
    settle();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"Two", "Three"}));
}

// Moving goes by the feed's order, which the grouped rows do not show: the first and last items of the feed
// stay put, and the moved episodes stay selected wherever their rows land, never on a header.
TEST_F(VLSeasonsListTest, MovedEpisodesStaySelected)
{
    // Feed order: Two, One, Three; rows: [Season 1], One, Two, [Season 2], Three.
    auto feed = podcastWith({{"Two", 1, 2}, {"One", 1, 1}, {"Three", 2, 1}}, true);
    VLSeasonsItemsArrayController &controller = controllerFor(feed);
    ASSERT_EQ(rows(), (QStringList{"[Season 1: 2]", "One", "Two", "[Season 2: 1]", "Three"}));

    controller.setSelectionIndexes({2});
    // "Two" is shown below "One" but is the first item of the feed, so it cannot move up. Calling
    // the move anyway must leave the order as it is.
    EXPECT_FALSE(controller.canMoveItemUp());
    controller.moveItemUp();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"Two", "One", "Three"}));
    controller.setSelectionIndexes({4});
    // Row 4 is "Three", the last item in the feed as well as in the list.
    EXPECT_FALSE(controller.canMoveItemDown());

    controller.setSelectionIndexes({1});
    // "One" is the top episode on screen, yet it can move up because it is second in the feed. The
    // move changes the feed's order to One, Two, Three while the episode numbers keep its row
    // where it was.
    ASSERT_TRUE(controller.canMoveItemUp());
    controller.moveItemUp();
    settle();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"One", "Two", "Three"}));
    EXPECT_EQ(titlesOf(controller.selectedObjects()), QStringList{"One"});

    // Two neighbours move together and keep their order.
    controller.setSelectionIndexes({1, 2});
    // "Three" passes in front of the pair, which gives Three, One, Two. Moving the two one after
    // the other from the top would only swap them with each other.
    controller.moveItemDown();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"Three", "One", "Two"}));
    EXPECT_EQ(titlesOf(controller.selectedObjects()), (QStringList{"One", "Two"}));
    // Both episodes come back with a single undo, and the earlier move of "One" stays in force.
    undoManager().undo();
    settle();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"One", "Two", "Three"}));
}
