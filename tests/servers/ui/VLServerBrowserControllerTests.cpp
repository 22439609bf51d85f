/*
 * Runs the server browser against live SFTP, WebDAV and FTP servers whose files lie in local
 * folders, so results can be checked both in the browser and on disk. Each fixture prepares a
 * small site and a record that points to it; a test opens the browser on that record, waits until
 * no transfer is running and then reads the arranged rows, the status text and the current folder.
 * Dialogs that block are answered by actions scheduled before the call that opens them. The server
 * of a suite is shared by its tests, so files made by one test are still there for the next.
 */
#include "../../model/VLLibraryTestFixture.h"
#include "VLApacheServer.h"
#include "VLAsyncSSHPeer.h"
#include "VLModalWidgets.h"
#include "VLScriptedAlerts.h"
#include "VLServerPanelTestSupport.h"
#include "VLVsftpdSuite.h"

#include "controls/VLTableView.h"
#include "platform/VLUserDefaults.h"
#include "servers/VLFTPServer.h"
#include "servers/VLSSHKnownHosts.h"
#include "servers/VLServerFile.h"
#include "servers/VLWebDAVServer.h"
#include "servers/ui/VLServerBrowserController.h"
#include "servers/ui/VLServerController.h"
#include "servers/ui/VLServerFilesProxyModel.h"
#include "servers/ui/VLServerPasswordPanel.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <iostream>
#include <optional>

namespace {

// The names the table shows, in its order.
QStringList shownNames(const VLServerBrowserController &browser)
{
    // Read from the arranged model, not from the folder's listing, so sorting and hidden names are
    // covered too.
    QStringList names;
    const QAbstractItemModel *arranged = browser.arrangedFiles();
    for (int row = 0; row < arranged->rowCount(); ++row)
        names.append(arranged->index(row, 0).data().toString());
    return names;
}

// Finds a row by its exact name, letter case included. The index is invalid when no row matches,
// and it belongs to the current listing, so it is looked up afresh after each change of folder.
QModelIndex rowNamed(const VLServerBrowserController &browser, const QString &name)
{
    const QAbstractItemModel *arranged = browser.arrangedFiles();
    for (int row = 0; row < arranged->rowCount(); ++row) {
        if (arranged->index(row, 0).data().toString() == name)
            return arranged->index(row, 0);
    }
    return {};
}

// The server path of the folder shown, or an empty string as long as there is no current folder.
QString currentPath(const VLServerBrowserController &browser)
{
    const auto &folder = browser.state().currentFolder();
    return folder ? folder->path() : QString();
}

// Runs the event loop until the transfer ends, for at most 20 seconds, and returns false if it is
// still running then, which is why callers assert the result. It returns at once when nothing is
// being transferred, so it must follow the call that starts the transfer.
bool waitForIdle(const VLServerBrowserController &browser)
{
    return VLTest::waitUntil([&browser] { return !browser.transferInProgress(); }, std::chrono::seconds(20));
}

// The browser as a sheet on the window, choosing folders and allowed to make them; its answer lands in answer.
void showFolderChooserSheet(VLServerBrowserController &browser, const std::shared_ptr<VLServer> &server,
                            QWidget *window, std::optional<int> *answer)
{
    // Both permissions are set before the sheet opens, so its first listing already follows them.
    browser.setCanChooseFolders(true);
    browser.setCanCreateFolders(true);
    browser.showBrowserSheetForServer(server, QString(), window, [answer](int result) { *answer = result; });
}

void makeFile(const QString &path)
{
    // QFile creates the file but not the folders above it.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

// The browser on the SFTP server of the tests, whose files live below a folder of ours.
class VLServerBrowserSFTPTest : public VLLibraryTestFixture
{
protected:
    // Starts one SSH server for the whole suite. A failure is only noted in s_problem here; SetUp
    // asserts on it, so each test reports the reason instead of running without a server.
    static void SetUpTestSuite()
    {
        s_peer = std::make_unique<VLAsyncSSHPeer>(VLAsyncSSHPeer::Login::Password);
        s_problem.clear();
        if (!s_peer->start(&s_problem))
            return;
        const QString site = s_peer->rootFolder() + QStringLiteral("/www");
        QDir().mkpath(site + QStringLiteral("/feeds/2024"));
        makeFile(site + QStringLiteral("/.htaccess"));
        makeFile(site + QStringLiteral("/Index.html"));
        // A symbolic link to a folder, to have one among the listed names.
        QFile::link(site + QStringLiteral("/feeds"), site + QStringLiteral("/current"));
    }

    // Released here, since a static pointer would otherwise keep the server until the process
    // ends.
    static void TearDownTestSuite() { s_peer.reset(); }

    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        ASSERT_TRUE(s_problem.isEmpty()) << s_problem.toStdString();
        QDir().mkpath(QFileInfo(VLSSHKnownHosts::defaultPath()).path());
        QFile knownHosts(VLSSHKnownHosts::defaultPath());
        ASSERT_TRUE(knownHosts.open(QIODevice::WriteOnly));
        // Enters the server's key as already known. The brackets with the port are the known_hosts
        // form for a host that does not listen on port 22. The file is truncated on opening, so
        // this is its only line.
        knownHosts.write("[127.0.0.1]:" + QByteArray::number(s_peer->port()) + ' ' + s_peer->hostPublicKeyLine() + '\n');
        m_window.resize(400, 300);
        m_window.show();
    }

    std::shared_ptr<VLFTPServer> siteRecord(bool withPassword = true)
    {
        auto record = VLFTPServer::SFTPServer();
        record->setSavePassword(false);
        record->setName(QStringLiteral("Site"));
        record->setAddress(QStringLiteral("127.0.0.1"));
        record->setPort(s_peer->port());
        record->setUserName(QStringLiteral("publisher"));
        if (withPassword)
            record->setPassword(VLAsyncSSHPeer::password());
        record->setPath(QStringLiteral("/www"));
        return record;
    }

    // Shared by the suite and static, so that the suite's set-up can fill it before any fixture
    // object exists.
    static inline std::unique_ptr<VLAsyncSSHPeer> s_peer;
    static inline QString s_problem;
    // The parent window of the sheets. As a member of the fixture it outlives a browser that is
    // local to a test body.
    QWidget m_window;
};

TEST_F(VLServerBrowserSFTPTest, BrowsesTheSiteFolderAndMakesAFolder)
{
    VLServerBrowserController browser;
    std::optional<int> answer;
    showFolderChooserSheet(browser, siteRecord(), &m_window, &answer);
    EXPECT_TRUE(browser.isVisible());
    EXPECT_TRUE(browser.windowModality() == Qt::WindowModal);
    // The sheet is visible at once, while the listing is still on its way; rows and path are read
    // only after this.
    ASSERT_TRUE(waitForIdle(browser));
    EXPECT_EQ(currentPath(browser), QStringLiteral("/www"));
    // ".htaccess" is neither shown nor counted; names sort as file names do.
    EXPECT_EQ(shownNames(browser), (QStringList{"current", "feeds", "Index.html"}));
    EXPECT_EQ(browser.statusMessage(), QStringLiteral("3 items"));
    // The pop-up runs upwards: the current folder comes first and the server itself last.
    EXPECT_EQ(browser.pathPopup()->itemText(0), QStringLiteral("www"));
    EXPECT_EQ(browser.pathPopup()->itemText(browser.pathPopup()->count() - 1), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(browser.state().canShowParent()) << "the site folder is the top";
    // Only folders can be chosen: the file's row is drawn disabled and cannot be selected.
    const QModelIndex file = rowNamed(browser, QStringLiteral("Index.html"));
    // The row stays in the list for orientation, but without the selectable flag it can never
    // become the answer.
    EXPECT_FALSE(file.flags() & Qt::ItemIsSelectable);
    EXPECT_TRUE(file.data(Qt::ForegroundRole).isValid());
    saveServerWindowScreenshot(browser, QStringLiteral("server-browser.png"));

    // Into a folder by double click, then back (the kept listing, no transfer) and forward.
    browser.rowDoubleClicked(rowNamed(browser, QStringLiteral("feeds")));
    // Read before the event loop runs again, so this is the state just after the request, not
    // after the reply.
    EXPECT_EQ(browser.statusMessage(), QStringLiteral("Fetching file list..."));
    ASSERT_TRUE(waitForIdle(browser));
    EXPECT_EQ(currentPath(browser), QStringLiteral("/www/feeds"));
    EXPECT_EQ(shownNames(browser), QStringList{"2024"});
    EXPECT_TRUE(browser.state().canShowParent());
    browser.backButton()->click();
    EXPECT_FALSE(browser.transferInProgress());
    EXPECT_EQ(currentPath(browser), QStringLiteral("/www"));
    EXPECT_EQ(browser.statusMessage(), QStringLiteral("3 items"));
    browser.forwardButton()->click();
    EXPECT_EQ(currentPath(browser), QStringLiteral("/www/feeds"));
    // Back in /www, so the new folder is made beside Index.html and the name clash below can
    // occur.
    browser.backButton()->click();

    // A name taken by a file in other letter case is refused; a free one becomes the current folder.
    VLScriptedAlerts alerts;
    // Scheduled first because newFolder() blocks while its name dialog is open; the steps inside
    // run during that call.
    VLTest::whenDialogShown<QDialog>([&](QDialog &panel) {
        auto *name = panel.findChild<QLineEdit *>();
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), QStringLiteral("Untitled Folder"));
        name->setText(QStringLiteral("a/b"));
        EXPECT_FALSE(panel.findChild<QPushButton *>()->isEnabled()) << "no \"/\" in a folder name";
        name->setText(QStringLiteral("index.HTML"));
        // The refused name leaves the dialog open with an alert, so the same dialog can be
        // accepted again with "New". "index.HTML" differs from "Index.html" in case alone and
        // still counts as taken.
        panel.accept();
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("A file with that name already exists."));
        EXPECT_EQ(alerts.alerts.first().informativeText,
                  QStringLiteral("Enter a different name for the folder and try again."));
        name->setText(QStringLiteral("New"));
        panel.accept();
    });
    browser.newFolder();
    // The name dialog is done by now and the request is under way; the folder becomes current only
    // when the server has answered.
    EXPECT_EQ(browser.statusMessage(), QStringLiteral("Creating folder..."));
    ASSERT_TRUE(waitForIdle(browser));
    EXPECT_EQ(currentPath(browser), QStringLiteral("/www/New"));
    EXPECT_EQ(browser.statusMessage(), QStringLiteral("0 items"));
    // Looks on the server's disk, so the folder is known to exist and not merely to be shown.
    EXPECT_TRUE(QFileInfo(s_peer->rootFolder() + QStringLiteral("/www/New")).isDir());

    browser.choose();
    // An empty optional is not equal to 1, so this also fails when the handler was not called.
    EXPECT_EQ(answer, 1);
    // With no row selected the current folder is the answer: /www/New less the site folder /www
    // gives "New".
    EXPECT_EQ(browser.selectedPath(), QStringLiteral("New"));
    EXPECT_FALSE(browser.isVisible());
}

TEST_F(VLServerBrowserSFTPTest, ACancelledPasswordPromptShowsNoBrowser)
{
    const auto record = siteRecord(false);
    // The server is shared with the other tests, so only the difference counts, not the total.
    const int attemptsBefore = s_peer->attempts().size();
    VLServerBrowserController browser;
    bool handlerCalled = false;
    VLTest::whenDialogShown<VLServerPasswordPanel>([](VLServerPasswordPanel &prompt) {
        EXPECT_EQ(prompt.userNameField()->text(), QStringLiteral("publisher"));
        prompt.reject();
    });
    browser.showBrowserSheetForServer(record, QString(), &m_window, [&handlerCalled](int) { handlerCalled = true; });
    EXPECT_FALSE(browser.isVisible());
    // Gives a late callback or connection time to show up; without this wait the two checks below
    // could pass too early.
    VLTest::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_FALSE(handlerCalled);
    EXPECT_EQ(s_peer->attempts().size(), attemptsBefore) << "no connection was made";

    // Answered, the prompt fills the record and the browse starts.
    VLTest::whenDialogShown<VLServerPasswordPanel>([](VLServerPasswordPanel &prompt) {
        prompt.passwordField()->setText(VLAsyncSSHPeer::password());
        prompt.accept();
    });
    // The record still has no password after the cancelled prompt, so the same call asks again.
    browser.showBrowserSheetForServer(record, QString(), &m_window, [](int) {});
    EXPECT_TRUE(browser.isVisible());
    ASSERT_TRUE(waitForIdle(browser));
    EXPECT_EQ(currentPath(browser), QStringLiteral("/www"));
    browser.cancel();
}

TEST_F(VLServerBrowserSFTPTest, APopUpChoiceAboveTheSiteIsRefused)
{
    VLServerBrowserController browser;
    // The starting folder is given relative to the site, so "feeds" opens /www/feeds.
    browser.showBrowserSheetForServer(siteRecord(), QStringLiteral("feeds"), &m_window, [](int) {});
    ASSERT_TRUE(waitForIdle(browser));
    EXPECT_EQ(currentPath(browser), QStringLiteral("/www/feeds"));
    VLScriptedAlerts alerts;
    browser.choosePathPopupIndex(browser.pathPopup()->count() - 1);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("You cannot navigate above the web site's root folder."));
    EXPECT_EQ(currentPath(browser), QStringLiteral("/www/feeds"));
    // For /www/feeds entry 0 is "feeds" and entry 1 is "www", the site folder, which is the
    // highest one allowed.
    browser.choosePathPopupIndex(1);
    ASSERT_TRUE(waitForIdle(browser));
    EXPECT_EQ(currentPath(browser), QStringLiteral("/www"));
    // The site folder relative to itself is the empty path.
    EXPECT_EQ(browser.selectedPath(), QString());
    browser.cancel();
}

TEST_F(VLServerBrowserSFTPTest, TheServersWindowChoosesDefaultFoldersInsideTheSite)
{
    const auto library = installNewLibrary(true);
    const auto record = siteRecord();
    record->setWebAddress(QUrl(QStringLiteral("https://example.com/")));
    library->addServer(record);
    VLServerController &servers = VLServerController::sharedController();
    servers.show();
    servers.setSelectedServer(record);
    // The window opens the browser itself here, so the test fetches that browser and works with it
    // instead of making its own.
    servers.chooseEnclosuresPath();
    VLServerBrowserController *browser = servers.serverBrowser();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_TRUE(browser->newFolderButton()->isVisible()) << "folders may be made here";
    ASSERT_TRUE(waitForIdle(*browser));
    EXPECT_EQ(currentPath(*browser), QStringLiteral("/www"));
    browser->rowDoubleClicked(rowNamed(*browser, QStringLiteral("feeds")));
    ASSERT_TRUE(waitForIdle(*browser));
    // Row 0 is "2024", the only entry of /www/feeds. A selected row takes precedence over the
    // current folder, so the answer is "feeds/2024" and not "feeds".
    browser->filesTable()->selectRow(0);
    browser->choose();
    EXPECT_EQ(record->defaultEnclosuresPath(), QStringLiteral("feeds/2024"));
    // The shared window is not owned by the test and would otherwise stay alive beyond the library
    // it shows.
    delete &servers;
}

// The browser on an Apache WebDAV folder behind a Basic log-in, as a web host would offer it.
class VLServerBrowserWebDAVTest : public VLLibraryTestFixture
{
protected:
    static void SetUpTestSuite()
    {
        s_apache = std::make_unique<VLApacheServer>();
        s_problem.clear();
        s_apache->addLogInFolder(QStringLiteral("dav"), QStringLiteral("Site"));
        // The first step that fails ends the set-up with its reason in s_problem, and Apache is
        // then not started at all.
        if (!s_apache->addUser(QStringLiteral("publisher"), QStringLiteral("dav secret"), &s_problem) ||
            !s_apache->addDAVFolders({QStringLiteral("dav")}, &s_problem))
            return;
        QDir().mkpath(s_apache->documentFolder() + QStringLiteral("/dav/feeds/2024"));
        s_apache->writeDocument(QStringLiteral("dav/.htaccess"), "x");
        s_apache->writeDocument(QStringLiteral("dav/Index.html"), "x");
        // The result needs no check here, as SetUp asserts that s_problem is empty.
        s_apache->start(&s_problem);
    }

    static void TearDownTestSuite() { s_apache.reset(); }

    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        ASSERT_TRUE(s_problem.isEmpty()) << s_problem.toStdString();
        m_window.resize(400, 300);
        m_window.show();
    }

    void TearDown() override
    {
        // Apache's logs are printed only for a failed test, where they may show what the server
        // made of the requests.
        if (HasFailure())
            std::cerr << s_apache->logs().toStdString();
        VLLibraryTestFixture::TearDown();
    }

    // The default path is the folder offered over WebDAV; another path gives a record with the
    // same log-in for a place that may not be.
    static std::shared_ptr<VLWebDAVServer> siteRecord(const QString &path = QStringLiteral("/dav"))
    {
        auto record = VLLibraryObject::create<VLWebDAVServer>();
        record->setSavePassword(false);
        record->setName(QStringLiteral("Site"));
        record->setAddressURL(s_apache->url(path));
        record->setUserName(QStringLiteral("publisher"));
        record->setPassword(QStringLiteral("dav secret"));
        return record;
    }

    static inline std::unique_ptr<VLApacheServer> s_apache;
    static inline QString s_problem;
    QWidget m_window;
};

TEST_F(VLServerBrowserWebDAVTest, BrowsesTheFolderAndMakesAFolder)
{
    VLServerBrowserController browser;
    std::optional<int> answer;
    showFolderChooserSheet(browser, siteRecord(), &m_window, &answer);
    ASSERT_TRUE(waitForIdle(browser));
    ASSERT_TRUE(browser.isVisible());
    // Kept for comparison instead of being checked against a fixed text: what matters is that
    // going back leads to the same path.
    const QString top = currentPath(browser);
    // The folder also holds .htaccess, which is hidden, so two of three entries remain.
    EXPECT_EQ(shownNames(browser), (QStringList{"feeds", "Index.html"}));
    EXPECT_EQ(browser.statusMessage(), QStringLiteral("2 items"));

    browser.rowDoubleClicked(rowNamed(browser, QStringLiteral("feeds")));
    ASSERT_TRUE(waitForIdle(browser));
    EXPECT_EQ(shownNames(browser), QStringList{"2024"});
    browser.backButton()->click();
    // No wait is needed: going back shows the listing kept from before.
    EXPECT_EQ(currentPath(browser), top);

    VLTest::whenDialogShown<QDialog>([](QDialog &panel) {
        auto *name = panel.findChild<QLineEdit *>();
        ASSERT_TRUE(name);
        name->setText(QStringLiteral("New"));
        panel.accept();
    });
    browser.newFolder();
    ASSERT_TRUE(waitForIdle(browser));
    ASSERT_TRUE(browser.isVisible());
    // After the folder is made the browser has moved into it, and it is empty.
    EXPECT_EQ(shownNames(browser), QStringList{});
    EXPECT_EQ(browser.statusMessage(), QStringLiteral("0 items"));
    EXPECT_TRUE(QFileInfo(s_apache->documentFolder() + QStringLiteral("/dav/New")).isDir());

    browser.choose();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(browser.selectedPath(), QStringLiteral("New"));
}

TEST_F(VLServerBrowserWebDAVTest, AFolderWithoutWebDAVEndsTheBrowseWithTheServersAnswer)
{
    // The document root is served, but not over WebDAV: Apache refuses the listing with 405.
    VLScriptedAlerts alerts;
    VLServerBrowserController browser;
    std::optional<int> answer;
    browser.showBrowserSheetForServer(siteRecord(QStringLiteral("/")), QString(), &m_window,
                                      [&answer](int result) { answer = result; });
    // Waits for the alert instead of the end of the transfer, because the alert is the outcome
    // looked for here.
    ASSERT_TRUE(VLTest::waitUntil([&alerts] { return !alerts.alerts.isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("An error occurred while communicating with the server:"));
    EXPECT_TRUE(alerts.alerts.first().informativeText.contains(QStringLiteral("Method Not Allowed")))
        << alerts.alerts.first().informativeText.toStdString();
    EXPECT_FALSE(browser.isVisible());
    // Holds both when the handler was not called and when it was given some other result; only a
    // successful choice is ruled out.
    EXPECT_NE(answer, 1);
}

// Runs on the FTP server that the suite template provides through s_ftp. The site is laid out
// before each test; doing so again is harmless, since existing folders are kept and files are
// written anew.
class VLServerBrowserFTPTest : public VLVsftpdSuite<VLLibraryTestFixture>
{
protected:
    void SetUp() override
    {
        VLVsftpdSuite::SetUp();
        requireServer();
        makeFile(s_ftp->rootFolder() + QStringLiteral("/site/.htaccess"));
        makeFile(s_ftp->rootFolder() + QStringLiteral("/site/episodes/one.mp3"));
        QDir().mkpath(s_ftp->rootFolder() + QStringLiteral("/site/images"));
    }
};

TEST_F(VLServerBrowserFTPTest, ChoosesAFolderModallyAndAnErrorEndsTheBrowse)
{
    VLServerBrowserController browser;
    // The panel call further down blocks until the browser closes, so the whole visit, waits
    // included, happens inside this action.
    VLTest::whenDialogShown<VLServerBrowserController>([](VLServerBrowserController &shown) {
        ASSERT_TRUE(waitForIdle(shown));
        // "episodes" and "images" are counted, .htaccess is not.
        EXPECT_EQ(shown.statusMessage(), QStringLiteral("2 items"));
        shown.rowDoubleClicked(rowNamed(shown, QStringLiteral("episodes")));
        ASSERT_TRUE(waitForIdle(shown));
        EXPECT_EQ(shownNames(shown), QStringList{"one.mp3"});
        // No row is selected, so the current folder is taken and the blocking call returns true.
        shown.choose();
    });
    ASSERT_TRUE(browser.showBrowserPanelForServer(studioRecord(QStringLiteral("/site")), QString()));
    EXPECT_EQ(browser.selectedPath(), QStringLiteral("episodes"));

    // The server stops while the user browses: the browser closes and says why.
    VLScriptedAlerts alerts;
    VLTest::whenDialogShown<VLServerBrowserController>([](VLServerBrowserController &shown) {
        ASSERT_TRUE(waitForIdle(shown));
        // Killed only after the first listing has arrived, so that it is the step into "images"
        // that fails and not the opening of the browser.
        s_ftp->kill();
        shown.rowDoubleClicked(rowNamed(shown, QStringLiteral("images")));
    });
    // The action has returned by the time the failure arrives; the browser then closes itself,
    // which ends this call with false.
    EXPECT_FALSE(browser.showBrowserPanelForServer(studioRecord(QStringLiteral("/site")), QString()));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("An error occurred while communicating with the server:"));
    EXPECT_FALSE(alerts.alerts.first().informativeText.isEmpty());
    EXPECT_FALSE(browser.isVisible());
    // Started again for the next test.
    QString problem;
    EXPECT_TRUE(s_ftp->start(&problem)) << problem.toStdString();
}

} // namespace
