/*
 * Works the Servers window on a fresh library: its sectioned list, adding, duplicating and
 * removing records, resetting ping services and choosing default folders. The fixture empties the
 * undo stack after its preparations, so a test can tell whether the window's own actions
 * registered an undo. The window is opened on first use through window(), which lets a test fill
 * the library beforehand, and is deleted before the library fixture is torn down. Confirmation
 * sheets are collected and answered by button index, while plain alerts are recorded for checking.
 */
#include "../../model/VLLibraryTestFixture.h"
#include "VLPendingSheets.h"
#include "VLScriptedAlerts.h"
#include "VLServerPanelTestSupport.h"

#include "controls/VLTableView.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLFeedImageUpload.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "publishing/VLPingService.h"
#include "publishing/VLiTunesImageUpload.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLWebDAVServer.h"
#include "servers/ui/VLServerController.h"
#include "servers/ui/VLServerListModel.h"
#include "weblogs/VLWeblog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace std::chrono_literals;

// Section headers are rows of the model as well, so they appear among the texts.
QStringList rowTexts(const VLServerController &controller)
{
    QStringList texts;
    const VLServerListModel &model = controller.listModel();
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, 0).data().toString());
    return texts;
}

// The Servers window of a new library that holds no ping services unless a test adds some.
class VLServerControllerTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        // Goes through a copy of the list, because each removal changes the library's own list
        // during the loop.
        for (const auto &service : QList(m_library->pingServices()))
            m_library->removePingService(service);
        // Removing the services may have left undo entries, which would spoil later checks of
        // canUndo().
        undoManager().removeAllActions();
    }

    void TearDown() override
    {
        // Goes before the base tear-down, so that the window does not outlive the library it
        // shows. Deleting is also fine when no window was opened, as the pointer is then null.
        delete m_controller;
        VLLibraryTestFixture::TearDown();
    }

    // Opens the shared window on the first call and returns the same one afterwards. Some tests
    // call it with no further use of the result, simply to have the window loaded at that point.
    VLServerController &window()
    {
        if (!m_controller) {
            m_controller = &VLServerController::sharedController();
            m_controller->show();
        }
        return *m_controller;
    }

    // Adds a server with its address, user and web address filled in. A record left as it was
    // first made would be removed as soon as the selection moves away from it.
    std::shared_ptr<VLFTPServer> addNamedServer(const QString &name)
    {
        auto server = VLFTPServer::FTPServer();
        server->setName(name);
        server->setAddress(QStringLiteral("ftp.example.com"));
        server->setUserName(QStringLiteral("me"));
        server->setWebAddress(QUrl(QStringLiteral("https://example.com/")));
        m_library->addServer(server);
        undoManager().removeAllActions();
        return server;
    }

    void clickRow(int row)
    {
        VLTableView *table = window().serversTable();
        // visualRect() is in viewport coordinates, and an item view takes its mouse events there,
        // so the click goes to the viewport and not to the table.
        const QRect rect = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Headers and sorting shift the rows, so the row is looked up at the moment it is needed.
    int rowOf(const std::shared_ptr<VLServerDisplay> &record) { return window().listModel().rowOfRecord(record.get()); }

    std::shared_ptr<VLLibrary> m_library;
    // Turns null by itself when the window is destroyed elsewhere, so window() and TearDown never
    // use a dangling pointer.
    QPointer<VLServerController> m_controller;
};

TEST_F(VLServerControllerTest, SectionsHaveHeadersThatCannotBeSelected)
{
    // Added in reverse order, so the list below shows that the rows are sorted and not left in
    // order of addition.
    const auto beta = addNamedServer(QStringLiteral("beta"));
    const auto alpha = addNamedServer(QStringLiteral("Alpha"));
    auto blog = VLWeblog::weblog();
    blog->setName(QStringLiteral("Journal"));
    m_library->addWeblog(blog);
    // Rows 0 and 3 are headers, rows 1 and 2 the servers and row 4 the blog; the clicks below rely
    // on these numbers. There is no "Ping Services" header, as that section is empty.
    EXPECT_EQ(rowTexts(window()),
              (QStringList{"Publishing Servers", alpha->displayName(), beta->displayName(), "Blogs", "Journal"}));
    saveServerWindowScreenshot(window(), QStringLiteral("servers-window.png"));
    // The first record is selected on load; a click on a header selects nothing new.
    EXPECT_EQ(window().selectedServer(), window().listModel().recordAtRow(1));
    clickRow(2);
    EXPECT_EQ(window().selectedServer(), window().listModel().recordAtRow(2));
    // Row 2 was selected before. The click on the header at row 3 does not keep it but falls back
    // to the first record, at row 1.
    clickRow(3);
    EXPECT_FALSE(window().listModel().rows().at(3).record);
    EXPECT_EQ(window().selectedServer(), window().listModel().recordAtRow(1)) << "only headers: the first record";
    // Header rows are 20 high and record rows 40.
    EXPECT_EQ(window().listModel().index(0, 0).data(Qt::SizeHintRole).toSize().height(), 20);
    EXPECT_EQ(window().listModel().index(1, 0).data(Qt::SizeHintRole).toSize().height(), 40);

    // The file-locations tab belongs to servers only.
    EXPECT_EQ(window().tabView()->count(), 2);
    clickRow(4);
    EXPECT_EQ(window().selectedServer(), blog);
    // The second tab is taken out for a blog, while its button in the switch stays and is merely
    // disabled.
    EXPECT_EQ(window().tabView()->count(), 1);
    EXPECT_FALSE(window().tabSwitch()->button(1)->isEnabled());

    auto service = VLLibraryObject::create<VLPingService>();
    service->setName(QStringLiteral("Pinger"));
    service->setUrl(QUrl(QStringLiteral("http://rpc.example.org/")));
    m_library->addPingService(service);
    // The new section lies between servers and blogs, so its header takes row 3 and its record row
    // 4.
    EXPECT_EQ(rowTexts(window()).mid(3, 2), (QStringList{"Ping Services", "Pinger"}));
}

TEST_F(VLServerControllerTest, UntouchedNewRecordsVanishWhenLeftButFilledOnesStay)
{
    const auto kept = addNamedServer(QStringLiteral("Kept"));
    // Adding also selects the new record, so the click on another row below is what leaves it.
    window().addFTPServer();
    ASSERT_EQ(m_library->servers().size(), 2);
    EXPECT_FALSE(undoManager().canUndo()) << "adding registers no undo";
    EXPECT_EQ(window().selectedServer(), m_library->servers().last());
    clickRow(rowOf(kept));
    // The new FTP record was not touched, so it is gone without a question once another row is
    // selected.
    EXPECT_EQ(m_library->servers(), QList<std::shared_ptr<VLServer>>{kept});
    EXPECT_EQ(window().selectedServer(), kept);

    // A WebDAV record with an address stays although it still bears the default name.
    window().addWebDAVServer();
    // A new record is appended to the library's list, so the last one is the one just added.
    const auto webDAV = std::dynamic_pointer_cast<VLWebDAVServer>(m_library->servers().last());
    ASSERT_TRUE(webDAV);
    webDAV->setAddressURL(QUrl(QStringLiteral("https://dav.example.com/")));
    webDAV->setWebAddress(QUrl(QStringLiteral("https://example.com/")));
    webDAV->setUserName(QStringLiteral("me"));
    webDAV->setPassword(QStringLiteral("pw"));
    clickRow(rowOf(kept));
    EXPECT_EQ(m_library->servers().size(), 2);
    EXPECT_EQ(window().selectedServer(), kept);

    // An edit the editor refuses keeps the selection.
    webDAV->setUserName(QString());
    window().setSelectedServer(webDAV);
    VLScriptedAlerts alerts;
    EXPECT_FALSE(window().commitEditing());
}

TEST_F(VLServerControllerTest, DuplicateNumbersServersButNotBlogs)
{
    addNamedServer(QStringLiteral("Site"));
    auto blog = VLWeblog::weblog();
    blog->setName(QStringLiteral("Journal"));
    blog->setSiteURL(QUrl(QStringLiteral("https://journal.example.com/")));
    m_library->addWeblog(blog);
    window();
    // Nothing was selected by hand: the window selects the first record on loading, which is
    // "Site", and that is what gets duplicated.
    window().duplicate();
    ASSERT_EQ(m_library->servers().size(), 2);
    EXPECT_EQ(m_library->servers().last()->name(), QStringLiteral("Site 1"));
    EXPECT_EQ(window().selectedServer(), m_library->servers().last());
    window().setSelectedServer(blog);
    window().duplicate();
    ASSERT_EQ(m_library->weblogs().size(), 2);
    EXPECT_EQ(m_library->weblogs().last()->name(), QStringLiteral("Journal"));
    // The copy keeps the blog's name and address but must have an identifier of its own, or the
    // two could not be told apart.
    EXPECT_NE(m_library->weblogs().last()->libraryObjectIdentifier(), blog->libraryObjectIdentifier());
    EXPECT_EQ(m_library->weblogs().last()->displayAddress(), QStringLiteral("journal.example.com"));
    EXPECT_TRUE(window().duplicateButton()->isEnabled());
}

TEST_F(VLServerControllerTest, RemovingAServerClearsEveryUploadThatNamesIt)
{
    const auto server = addNamedServer(QStringLiteral("Gone"));
    const auto other = addNamedServer(QStringLiteral("Other"));
    const auto feed = placedFeed(*makeFolder(*m_library, QStringLiteral("Shows")), QStringLiteral("show.xml"),
                                 MinimalChannelFile);
    // The server is named in five places: twice in the feed's attributes, and in the uploads of
    // the feed image, the enclosure and the thumbnail. The iTunes image upload names the other
    // server as a control.
    feed->feedAttributes()->setServer(server);
    feed->feedAttributes()->setEnclosuresServer(server);
    auto image = std::make_shared<VLFeedImage>();
    feed->setImage(image);
    auto imageUpload = VLLibraryObject::create<VLFeedImageUpload>();
    image->setImageUpload(imageUpload);
    imageUpload->setServer(server);
    auto item = VLFeedItem::initWithFeed(feed);
    item->setGuid(QStringLiteral("episode-1"));
    feed->insertObjectInItemsAtIndex(item, 0);
    auto record = VLLibraryObject::create<VLFeedItemAttributes>();
    record->setEnclosureUpload(VLLibraryObject::create<VLEnclosureUpload>());
    record->setMediaThumbnailUpload(VLLibraryObject::create<VLMediaThumbnailImageUpload>());
    record->setITunesImageUpload(VLLibraryObject::create<VLiTunesImageUpload>());
    item->setItemAttributes(record);
    record->enclosureUpload()->setServer(server);
    record->mediaThumbnailUpload()->setServer(server);
    record->iTunesImageUpload()->setServer(other);
    // The preparations above may have registered undos; cleared, the check at the end speaks for
    // the removal alone.
    undoManager().removeAllActions();

    VLPendingSheets sheets;
    window().setSelectedServer(server);
    // Returns with the sheet still open; nothing is removed until the sheet is answered.
    window().remove();
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText, QStringLiteral("Are you sure you want to remove this server?"));
    EXPECT_EQ(sheets.pending.first().alert.buttonTitles, (QStringList{"Remove", "Cancel"}));
    // The answer is the index into the button titles, so 1 is "Cancel" and 0 is "Remove".
    sheets.answer(1);
    EXPECT_EQ(m_library->servers().size(), 2) << "Cancel changes nothing";
    EXPECT_EQ(imageUpload->server(), server);

    window().remove();
    sheets.answer(0);
    EXPECT_EQ(m_library->servers(), QList<std::shared_ptr<VLServer>>{other});
    // False only when both references are cleared.
    EXPECT_FALSE(feed->feedAttributes()->server() || feed->feedAttributes()->enclosuresServer());
    EXPECT_FALSE(imageUpload->server());
    EXPECT_FALSE(record->enclosureUpload()->server());
    EXPECT_FALSE(record->mediaThumbnailUpload()->server());
    EXPECT_EQ(record->iTunesImageUpload()->server(), other) << "another server's upload is left alone";
    // The removal cannot be undone, which is why it asks first.
    EXPECT_FALSE(undoManager().canUndo());
    // The selection moves on to a record that still exists.
    EXPECT_EQ(window().selectedServer(), other);
}

TEST_F(VLServerControllerTest, ResettingPingServicesTakesUserServicesOutOfTheFeeds)
{
    auto own = VLLibraryObject::create<VLPingService>();
    own->setName(QStringLiteral("Own"));
    own->setUrl(QUrl(QStringLiteral("http://ping.example.org/")));
    // Not one of the built-in services, so the reset has to drop it from the library and from each
    // feed that uses it.
    m_library->addPingService(own);
    const auto feed = addFeed(*m_library->rootFolder());
    feed->feedAttributes()->addPingService(own);
    VLPendingSheets sheets;
    window().resetPingServices();
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText,
              QStringLiteral("Are you sure you want to reset the Ping Services to the defaults?"));
    sheets.answer(0);
    EXPECT_TRUE(feed->feedAttributes()->pingServices().isEmpty());
    const auto builtIn = VLPingService::builtInPingServices();
    // Asserted before the loop, which uses the same index in both lists.
    ASSERT_EQ(m_library->pingServices().size(), builtIn.size());
    // Compared by content and in order, since the library need not hold the very same objects as
    // the built-in list.
    for (qsizetype index = 0; index < builtIn.size(); ++index)
        EXPECT_TRUE(m_library->pingServices().at(index)->isEqual(*builtIn.at(index)));
}

TEST_F(VLServerControllerTest, LocalDefaultFoldersStayInsideTheSiteFolder)
{
    const QString site = m_folder + QStringLiteral("/site");
    auto server = VLFileServer::fileServer();
    server->setName(QStringLiteral("Local"));
    // The folder is not created yet, so the first attempt below has to fail.
    server->setPath(site);
    server->setWebAddress(QUrl(QStringLiteral("https://example.com/")));
    m_library->addServer(server);
    window().setSelectedServer(server);

    // The record's own check comes first and already names the missing folder; no dialog opens.
    VLScriptedAlerts alerts;
    window().chooseFeedsPath();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("The site folder \"%1\" does not exist.").arg(site));
    EXPECT_FALSE(window().localFolderDialog());
    alerts.alerts.clear();

    // Creates the site folder along with "feeds", so the record now passes its check and the
    // dialog opens.
    QDir().mkpath(site + QStringLiteral("/feeds"));
    QDir().mkpath(m_folder + QStringLiteral("/site2"));
    window().chooseFeedsPath();
    QFileDialog *dialog = window().localFolderDialog();
    ASSERT_TRUE(dialog);
    // A folder beside the site whose name merely begins like it is outside.
    emit dialog->directoryEntered(m_folder + QStringLiteral("/site2"));
    // A mere comparison of beginnings would accept ".../site2" for the site ".../site"; the test
    // must end at a folder boundary.
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.last().messageText,
              QStringLiteral("You cannot choose a folder that is not a subfolder of the web site folder."));
    // The refused step puts the dialog back in the site folder.
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(site).absolutePath());
    emit dialog->fileSelected(site + QStringLiteral("/feeds"));
    // Emitting the signal by hand does not pass through the dialog's own accept, so it is closed
    // explicitly.
    dialog->reject();
    // The choice is stored relative to the site folder: ".../site/feeds" becomes "feeds".
    EXPECT_EQ(server->defaultFeedsPath(), QStringLiteral("feeds"));
}

TEST_F(VLServerControllerTest, ARenamedServerMovesAtOnce)
{
    const auto a = addNamedServer(QStringLiteral("A"));
    const auto b = addNamedServer(QStringLiteral("B"));
    window();
    EXPECT_EQ(window().listModel().recordAtRow(1), a);
    a->setName(QStringLiteral("C"));
    // The list may be sorted again only once events are processed, so the new order is waited for.
    // "A" has become "C", which puts "B" in row 1 and the renamed server in row 2.
    ASSERT_TRUE(VLTest::waitUntil([&] { return window().listModel().recordAtRow(1) == b; }));
    EXPECT_EQ(window().listModel().recordAtRow(2), a);
}

} // namespace
