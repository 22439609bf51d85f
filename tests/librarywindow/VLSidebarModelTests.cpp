#include "VLSidebarTestFixture.h"

#include <QAbstractItemModelTester>

class VLSidebarModelTest : public VLSidebarTestFixture
{
};

TEST_F(VLSidebarModelTest, StaysAConsistentModelWhileTheLibraryChanges)
{
    const auto shows = makeFolder(*m_library, QStringLiteral("Shows"));
    const auto inner = subfolder(*shows, QStringLiteral("Inner"));
    const auto morning = feedNamed(*inner, QStringLiteral("Morning"));
    feedNamed(*shows, QStringLiteral("Evening"));
    makeFolder(*m_library, QStringLiteral("Empty"));
    makeSidebar();
    QAbstractItemModelTester tester(&model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Rows are the model objects themselves; the root has none.
    EXPECT_EQ(model().rowCount(), 2);
    EXPECT_EQ(model().itemAtIndex(model().index(0, 0)), shows);
    EXPECT_EQ(indexOf(morning).parent(), indexOf(inner));
    EXPECT_EQ(model().indexOfItem(m_library->rootFolder().get()), QModelIndex());

    // Undoable tree changes, each followed by the reload they bring.
    const auto late = subfolder(*shows, QStringLiteral("Late"));
    m_sidebar->reloadData();
    shows->removeFolder(inner);
    undoManager().undo();
    VLTest::spinEventLoop(std::chrono::milliseconds(20));
    EXPECT_TRUE(indexOf(inner).isValid());
    m_library->rootFolder()->removeFolder(shows);
    m_sidebar->reloadData();
    EXPECT_FALSE(indexOf(late).isValid());
    EXPECT_EQ(model().rowCount(), 1);
    m_sidebar->reloadData();
}

TEST_F(VLSidebarModelTest, RowsShowWhatTheLastReloadFoundWithoutReadingTheDisk)
{
    const auto shows = makeFolder(*m_library, QStringLiteral("Shows"));
    const auto feed = feedNamed(*shows, QStringLiteral("Bold"));
    // Names come from imported feeds; the model hands them on as they are, for plain-text drawing.
    feed->setTitle(QStringLiteral("<b>Bold</b> & Co"));
    undoManager().removeAllActions();
    makeSidebar();
    ASSERT_EQ(kindOf(feed), QStringLiteral("FeedCell"));
    EXPECT_EQ(indexOf(feed).data().toString(), QStringLiteral("<b>Bold</b> & Co"));

    // The file goes; the row shows it after the next reload of the row, not before.
    QFile::remove(feed->absoluteFilename());
    EXPECT_EQ(kindOf(feed), QStringLiteral("FeedCell"));
    EXPECT_TRUE(model().reloadItem(feed.get()));
    EXPECT_EQ(kindOf(feed), QStringLiteral("ErrorCell"));
    EXPECT_FALSE(indexOf(feed).data(VLSidebarModel::StatusButtonActionRole).toBool());
    EXPECT_FALSE(model().reloadItem(VLLibraryObject::create<VLFeed>().get()));
}
