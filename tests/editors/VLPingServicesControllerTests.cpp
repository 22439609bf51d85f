/*
 * Checks the table in which a feed's ping services are switched on and off. The controller is the
 * table's model: its rows come from the library's services, and the check boxes from the feed's
 * attributes. The tests click real cells or change the library and feed directly, then compare the
 * rows as the model reports them. A model tester is attached throughout, so a change announced
 * wrongly to views also stops the run.
 */
#include "../model/VLLibraryTestFixture.h"

#include "editors/VLPingServicesController.h"
#include "model/VLFeedAttributes.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLPingService.h"
#include "servers/ui/VLServerController.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

class VLPingServicesControllerTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        // The list is emptied first so that the rows depend on the three services added below and
        // not on what a new library starts with.
        while (m_library->countOfPingServices() > 0)
            m_library->removeObjectFromPingServicesAtIndex(0);
        // The names are neither in alphabetical order nor in one case, so an unsorted list or a
        // case-sensitive sort would show up in the rows.
        for (const char *name : {"cherry", "apple", "Banana"})
            m_library->addPingService(service(QString::fromLatin1(name)));
        m_feed = placedFeed(*makeFolder(*m_library, QStringLiteral("Shows")), QStringLiteral("show.xml"),
                            MinimalChannelFile);
        m_controller = std::make_unique<VLPingServicesController>();
        // Attached before the library and feed are set, so those resets are checked too. In Fatal
        // mode a broken model aborts the run.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_controller.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        m_controller->setLibrary(m_library);
        m_controller->setFeed(m_feed);
        // The test takes ownership of the table here and must delete it itself.
        m_table.reset(m_controller->servicesTable());
        m_table->resize(400, 300);
        m_table->show();
        // Drops what the setup recorded, so the undo names seen later come from the clicks.
        undoManager().removeAllActions();
    }

    void TearDown() override
    {
        // The view and the tester both refer to the controller as their model, so they are
        // destroyed before it.
        m_table.reset();
        m_tester.reset();
        m_controller.reset();
        VLLibraryTestFixture::TearDown();
    }

    static std::shared_ptr<VLPingService> service(const QString &name)
    {
        auto made = VLLibraryObject::create<VLPingService>();
        made->setName(name);
        made->setUrl(QUrl(QStringLiteral("http://rpc.example/") + name));
        return made;
    }

    // Joins both columns into one string per row: the name from column 1, with "+" in front when
    // the box in column 0 is checked. With Banana active the result is apple, +Banana, cherry.
    QStringList rows() const
    {
        QStringList names;
        for (int row = 0; row < m_controller->rowCount(); ++row) {
            const bool active = m_controller->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
            names.append((active ? QStringLiteral("+") : QString()) +
                         m_controller->index(row, 1).data().toString());
        }
        return names;
    }

    void click(int row, int column)
    {
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // table itself.
        const QRect cell = m_table->visualRect(m_controller->index(row, column));
        QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, cell.center());
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_feed;
    std::unique_ptr<VLPingServicesController> m_controller;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<QTableView> m_table;
};

TEST_F(VLPingServicesControllerTest, ListsTheLibrarysServicesByNameIgnoringCase)
{
    EXPECT_EQ(rows(), (QStringList{"apple", "Banana", "cherry"}));
    EXPECT_EQ(m_controller->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Active"));
    EXPECT_EQ(m_controller->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_FALSE(m_controller->flags(m_controller->index(0, 1)) & Qt::ItemIsSelectable);

    m_controller->setFeed(nullptr);
    EXPECT_EQ(m_controller->rowCount(), 0);
}

TEST_F(VLPingServicesControllerTest, BoxClickTogglesAndUndoRedraws)
{
    // Row 1 is Banana. A click on its name must not toggle the box; that is left to column 0.
    click(1, 1);
    EXPECT_EQ(rows(), (QStringList{"apple", "Banana", "cherry"}));
    EXPECT_EQ(m_feed->feedAttributes()->countOfPingServices(), 0);

    click(1, 0);
    EXPECT_EQ(rows(), (QStringList{"apple", "+Banana", "cherry"}));
    // Events are processed after each click so that its undo group closes. Otherwise both clicks
    // could share a group, and the undo below would not bring back "+Banana" alone.
    QCoreApplication::processEvents();
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Add Ping Service"));

    click(1, 0);
    EXPECT_EQ(rows(), (QStringList{"apple", "Banana", "cherry"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Remove Ping Service"));

    undoManager().undo();
    EXPECT_EQ(rows(), (QStringList{"apple", "+Banana", "cherry"}));
    EXPECT_TRUE(m_table->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(VLPingServicesControllerTest, FollowsRenamesAndTheLibrarysList)
{
    // The library keeps the order of adding, cherry, apple, Banana, so Banana is at index 2 here
    // although it is shown in row 1.
    const auto banana = m_library->pingServices().at(2);
    int resets = 0;
    QObject::connect(m_controller.get(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });

    banana->setName(QStringLiteral("aardvark"));
    EXPECT_EQ(rows(), (QStringList{"aardvark", "apple", "cherry"}));
    EXPECT_EQ(resets, 1);

    // A new service with no name of its own yet does not reload the list for its name.
    auto fresh = service(VLPingService::defaultPingServiceName());
    fresh->setUrl({});
    m_library->addPingService(fresh);
    // Adding the service may reset the model, so the count restarts and covers the name change
    // alone.
    resets = 0;
    fresh->setName(QString());
    ASSERT_TRUE(fresh->isEmpty());
    EXPECT_EQ(resets, 0);

    // Index 0 is cherry. It is switched on for the feed before it leaves the library, so the row
    // must vanish even though the feed had it active.
    m_feed->feedAttributes()->addPingService(m_library->pingServices().at(0));
    m_library->removeObjectFromPingServicesAtIndex(0);
    EXPECT_FALSE(rows().contains(QStringLiteral("cherry")));
    EXPECT_FALSE(rows().contains(QStringLiteral("+cherry")));
}

TEST_F(VLPingServicesControllerTest, EditServicesShowsTheServersWindow)
{
    m_controller->editServices();
    EXPECT_TRUE(VLServerController::sharedController().isVisible());
    // The servers window is shared by the whole process and would stay open for later tests.
    VLServerController::sharedController().hide();
}
