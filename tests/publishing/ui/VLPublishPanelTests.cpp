/*
 * Drives the publish sheet as a user would, from a click on a Publish button to the job in the
 * shared publish manager and, in one test, to the files on a real FTP server. The fixture builds a
 * new library with one feed bound to a local folder server, and the button hands that feed to the
 * panel. Tests then change the feed's attributes, click, and read the panel's step, its settings,
 * the return codes and the recorded alerts. The job manager and the alert presenter are shared by
 * the process, so teardown waits for the jobs to drain and puts the previous presenter back.
 */
#include "../../model/VLLibraryTestFixture.h"

#include "VLVsftpdSuite.h"

#include "controls/VLImageAndTextCell.h"
#include "controls/VLPublishDisclosureView.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLAlert.h"
#include "platform/VLCurrentEvent.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishManager.h"
#include "publishing/ui/VLPublishFileUploadsController.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/ui/VLPublishPanel.h"
#include "publishing/ui/VLPublishProgressController.h"
#include "servers/ui/VLServerController.h"
#include "servers/ui/VLServerPasswordPanel.h"
#include "publishing/ui/VLSiteFolderChooser.h"
#include "servers/VLFileServer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include "controls/VLTableView.h"
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A feed in the library that publishes to a folder on this machine (or to vsftpd), the sheet on a window,
// and a button whose click opens the sheet as the library window's Publish button does.
class VLPublishPanelTests : public VLVsftpdSuite<VLLibraryTestFixture>
{
protected:
    // Static suite functions hide one another instead of overriding, so the base version has to be
    // called by hand or its suite setup would not run.
    static void SetUpTestSuite()
    {
        VLFeedItem::registerArchivedClasses();
        VLVsftpdSuite::SetUpTestSuite();
    }

    // Leaves the feed ready to publish: server and file name are both set, so a plain click needs
    // no question. A test that wants the sheet first takes one of them away, asks for
    // confirmation, or clicks with Alt.
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        VLCurrentEvent::follow();
        m_library = installNewLibrary(true);
        m_site = VLTest::makeTemporaryFolder();
        m_local = VLFileServer::fileServer();
        m_local->setName(QStringLiteral("Site"));
        m_local->setPath(m_site);
        m_local->setWebAddress(QUrl(QStringLiteral("https://example.com/site/")));
        m_library->addServer(m_local);
        m_folder = makeFolder(*m_library, QStringLiteral("Shows"));
        m_feed = placedFeed(*m_folder, QStringLiteral("show.xml"), MinimalChannelFile);
        store(m_local, QStringLiteral("podcast"), QStringLiteral("feed.xml"));
        // The recorder stands in for the alert window, so an alert cannot block the test. It keeps
        // the message text alone and answers 0.
        m_previousPresenter = VLAlert::setPresenter([this](const VLAlert &alert) {
            m_alerts.append(alert.messageText);
            return 0;
        });
        m_window.resize(600, 400);
        m_window.show();
        // The lambda reads m_panel and m_feed when the click comes, not when the connection is
        // made, so connecting before the panel exists is fine as long as nothing clicks earlier.
        QObject::connect(&m_publishButton, &QPushButton::clicked, [this] {
            m_panel->showSheetForFeed(m_feed, &m_window, [this](int code) { m_codes.append(code); });
        });
        m_publishButton.show();
        m_panel = new VLPublishPanel(&m_window);
    }

    // The order matters: jobs work on the feed and library, so the manager's job list and
    // operation queue must both be empty before the panel and the library go. The wait is capped
    // at 30 seconds and a timeout fails the test.
    void TearDown() override
    {
        m_promptTimer.stop();
        EXPECT_TRUE(VLTest::waitUntil([] {
            return VLPublishManager::sharedManager().jobs().isEmpty() &&
                   VLPublishManager::sharedManager().operationQueue().operationCount() == 0;
        }, std::chrono::seconds(30)));
        // The panel has m_window as parent, but is deleted here while the library still exists.
        // Deleting a child takes it off its parent's list, so the window does not delete it again.
        delete m_panel;
        VLAlert::setPresenter(m_previousPresenter);
        VLLibraryTestFixture::TearDown();
    }

    // Binds the feed to a server, or to none when server is null. The one path serves the feed,
    // its images and its enclosures alike, so a test that needs them apart changes the panel's
    // settings afterwards.
    void store(const std::shared_ptr<VLServer> &server, const QString &path, const QString &filename)
    {
        const auto attributes = m_feed->feedAttributes();
        attributes->setServer(server);
        attributes->setServerPath(path);
        attributes->setServerFilename(filename);
        attributes->setImagesPath(path);
        attributes->setEnclosuresPath(path);
    }

    // Appends an item dated one minute ago with a 2000-byte enclosure marked for upload, and
    // returns the upload record so that a test can compare it later. Items are added at the end,
    // so the first episode is row 1 of the uploads table, below the feed, and the second is row 2.
    std::shared_ptr<VLEnclosureUpload> addEpisode(const QString &name)
    {
        const QString path = VLTest::makeTemporaryFolder() + u'/' + name;
        writeFile(path, QByteArray(2000, 'a'));
        auto item = VLFeedItem::initWithFeed(m_feed);
        item->setGuid(name);
        item->setPubDate(QDateTime::currentDateTimeUtc().addSecs(-60));
        m_feed->insertObjectInItemsAtIndex(item, m_feed->items().size());
        auto upload = VLEnclosureUpload::enclosureUploadForItem(item, QUrl::fromLocalFile(path));
        upload->setServerFilename(name);
        upload->setUploadNextTime(true);
        item->itemAttributes()->setEnclosureUpload(upload);
        return upload;
    }

    // The number of jobs the manager holds at this moment, not a running total. TearDown relies on
    // the list emptying once jobs are done, so tests read this straight after the action that adds
    // a job.
    qsizetype jobsAdded() const { return VLPublishManager::sharedManager().jobs().size(); }

    // Must be called before the action that raises the prompt. The prompt is modal and is answered
    // before that action returns, so the test cannot reach it by itself; a timer still fires
    // inside the prompt's event loop and answers from there.
    void answerPasswordPrompts(bool accept)
    {
        QObject::connect(&m_promptTimer, &QTimer::timeout, [this, accept] {
            // The cast gives null both when no modal widget is up and when the active one is
            // something else, so the other ticks do nothing.
            auto *prompt = qobject_cast<VLServerPasswordPanel *>(QApplication::activeModalWidget());
            if (!prompt)
                return;
            ++m_prompts;
            if (accept) {
                prompt->passwordField()->setText(QStringLiteral("publisher@example.com"));
                prompt->accept();
            } else {
                prompt->reject();
            }
        });
        m_promptTimer.start(10);
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_folder;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLFileServer> m_local;
    QString m_site;
    QWidget m_window;
    QPushButton m_publishButton{QStringLiteral("Publish")};
    VLPublishPanel *m_panel = nullptr;
    // What the sheet's completion handler heard, in order: 0 for a cancelled setup, 1 once a job
    // was made.
    QList<int> m_codes;
    QStringList m_alerts;
    QTimer m_promptTimer;
    int m_prompts = 0;
    VLAlert::Presenter m_previousPresenter;
};

} // namespace

TEST_F(VLPublishPanelTests, AFeedThatNeedsNoQuestionPublishesAtOnceUnlessAltClicked)
{
    QTest::mouseClick(&m_publishButton, Qt::LeftButton);
    EXPECT_FALSE(m_panel->isVisible());
    EXPECT_EQ(jobsAdded(), 1);

    // Alt counts with the mouse alone: Space with Alt held still publishes at once and adds the
    // second job.
    QTest::keyClick(&m_publishButton, Qt::Key_Space, Qt::AltModifier);
    EXPECT_FALSE(m_panel->isVisible());
    EXPECT_EQ(jobsAdded(), 2);

    QTest::mouseClick(&m_publishButton, Qt::LeftButton, Qt::AltModifier);
    ASSERT_TRUE(m_panel->isVisible());
    EXPECT_EQ(jobsAdded(), 2);
    EXPECT_EQ(m_panel->currentStep(), 1);
    EXPECT_EQ(m_panel->currentView(), m_panel->confirmView());
    EXPECT_EQ(m_panel->currentButtonsView(), m_panel->publishButtonsView());
    // Still empty after two direct publishes as well: the handler reports how the sheet ended, and
    // no sheet has ended yet.
    EXPECT_TRUE(m_codes.isEmpty());
}

TEST_F(VLPublishPanelTests, AFeedWithoutServerOrNameOpensOnTheSetupStep)
{
    // With a server but no name, the sheet opens on step 1 and offers the feed's own file name,
    // show.xml. Without a server, further down, it opens on step 0.
    m_feed->feedAttributes()->setServerFilename(QString());
    QTest::mouseClick(&m_publishButton, Qt::LeftButton);
    ASSERT_TRUE(m_panel->isVisible());
    EXPECT_EQ(m_panel->serverFilenameField()->text(), QStringLiteral("show.xml"));
    EXPECT_EQ(m_panel->currentStep(), 1);
    m_panel->cancelSetup();
    EXPECT_EQ(m_codes, QList<int>{0});

    store(nullptr, QString(), QStringLiteral("feed.xml"));
    QTest::mouseClick(&m_publishButton, Qt::LeftButton);
    ASSERT_TRUE(m_panel->isVisible());
    EXPECT_EQ(m_panel->currentStep(), 0);
    EXPECT_EQ(m_panel->currentButtonsView(), m_panel->setupButtonsView());
    EXPECT_TRUE(m_panel->settings().imagesUseFeedSettings());
    EXPECT_TRUE(m_panel->settings().enclosuresUseFeedSettings());
    EXPECT_EQ(m_panel->nextButton()->text(), QStringLiteral("Continue"));
    EXPECT_FALSE(m_panel->previousButton()->isEnabled());

    // Going on without a server raises the alert and stays on step 0, so the confirm step is not
    // reached with nowhere to publish to.
    m_panel->next();
    EXPECT_EQ(m_alerts, QStringList{QStringLiteral("No server selected.")});
    EXPECT_EQ(m_panel->currentStep(), 0);

    // Choosing the server in its pop-up and going on shows the files, with the window's top edge in place.
    const int index = m_panel->serverPopup()->findText(QStringLiteral("Site"));
    m_panel->serverPopup()->setCurrentIndex(index);
    // Qt emits activated for a user's choice, not for setCurrentIndex, so the test emits it to
    // make the panel take the server over.
    emit m_panel->serverPopup()->activated(index);
    EXPECT_EQ(m_panel->settings().server(), m_local);
    const QRect before = m_panel->geometry();
    m_panel->next();
    EXPECT_EQ(m_panel->currentStep(), 1);
    EXPECT_EQ(m_panel->nextButton()->text(), QStringLiteral("Publish"));
    EXPECT_EQ(m_panel->geometry().top(), before.top());

    m_panel->cancelSetup();
    EXPECT_EQ(m_codes, (QList<int>{0, 0}));
    // The server was chosen in the panel's settings, which are a working copy: cancelling leaves
    // the feed without a server, as it was.
    EXPECT_EQ(m_feed->feedAttributes()->server(), nullptr);
    EXPECT_EQ(jobsAdded(), 0);
}

TEST_F(VLPublishPanelTests, SpaceFlipsATickAndGoingBackRebuildsTheTicksFromTheRecords)
{
    addEpisode(QStringLiteral("one.mp3"));
    // Asking for confirmation makes a plain click open the sheet even though server and name are
    // set.
    m_feed->feedAttributes()->setShowPublishConfirmation(true);
    QTest::mouseClick(&m_publishButton, Qt::LeftButton);
    ASSERT_TRUE(m_panel->isVisible());
    VLPublishFileUploadsController *uploads = m_panel->uploadsController();
    // Row 0 is the feed file itself and row 1 the episode's enclosure.
    ASSERT_EQ(uploads->rowCount(), 2);
    EXPECT_EQ(uploads->data(uploads->index(0, 1), VLPublishFileUploadsController::IconNameRole).toString(),
              QStringLiteral("XMLDocument"));
    EXPECT_EQ(uploads->data(uploads->index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("one.mp3"));
    EXPECT_FALSE(uploads->flags(uploads->index(1, 1)).testFlag(Qt::ItemIsSelectable));
    // The file names: one 12-point line centred beside a square icon, cut at the end, never edited.
    const auto *cell = qobject_cast<VLImageAndTextCell *>(
        m_panel->uploadsTable()->itemDelegateForColumn(VLPublishFileUploadsController::FilenameColumn));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->verticallyCentreText());
    EXPECT_EQ(cell->verticalBorder(), 0);
    EXPECT_EQ(cell->font().value_or(QFont()).pixelSize(), 12);
    EXPECT_FALSE(cell->wraps());
    EXPECT_EQ(cell->lineBreakMode(), Qt::ElideRight);
    EXPECT_FALSE(cell->isEditable());
    EXPECT_TRUE(cell->showImageSquare());

    m_panel->uploadsTable()->setFocus();
    // The row cannot be selected, so it is made the current one; that is the row Space acts on.
    m_panel->uploadsTable()->setCurrentIndex(uploads->index(1, 1));
    QTest::keyClick(m_panel->uploadsTable(), Qt::Key_Space);
    // Space changes the panel's own list. The upload record still says true, which is why leaving
    // the confirm step and coming back shows the tick again.
    EXPECT_FALSE(m_panel->settings().fileUploads().at(1)->uploadNextTime);

    m_panel->editSettings();
    EXPECT_EQ(m_panel->currentStep(), 0);
    m_panel->next();
    EXPECT_TRUE(m_panel->settings().fileUploads().at(1)->uploadNextTime);
    m_panel->cancelSetup();
}

TEST_F(VLPublishPanelTests, ARefusedPasswordMakesNoJobAndLeavesTheConfirmStepUsable)
{
    const QString site = QStringLiteral("/incoming/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto ftp = studioRecord(site);
    ftp->setWebAddress(QUrl(QStringLiteral("https://example.com/")));
    // The empty password is what makes publishing ask for one.
    ftp->setPassword(QString());
    m_library->addServer(ftp);
    store(ftp, QString(), QStringLiteral("feed.xml"));
    m_feed->feedAttributes()->setShowPublishConfirmation(true);
    // The defaults object is shared, so the test sets the value it needs and does not rely on what
    // another test left there.
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("SkipConnectionCheck"));

    answerPasswordPrompts(false);
    QTest::mouseClick(&m_publishButton, Qt::LeftButton);
    ASSERT_TRUE(m_panel->isVisible());
    // The prompt comes up and is refused inside this call, so the counts below can be checked
    // without waiting. A refusal is the user's own choice and raises no alert.
    m_panel->next();
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join(u'\n').toStdString();
    EXPECT_EQ(m_prompts, 1);
    EXPECT_EQ(jobsAdded(), 0);
    EXPECT_TRUE(m_panel->isVisible());
    EXPECT_EQ(m_panel->currentStep(), 1);
    m_panel->previous();
    EXPECT_EQ(m_panel->currentStep(), 0);
    m_panel->cancelSetup();

    // Publishing at once asks for the password without any sheet.
    m_feed->feedAttributes()->setShowPublishConfirmation(false);
    // Nothing is left to ask but the password, so the sheet stays away and the timer started above
    // refuses this prompt too, taking the count from 1 to 2.
    QTest::mouseClick(&m_publishButton, Qt::LeftButton);
    EXPECT_EQ(m_prompts, 2);
    EXPECT_FALSE(m_panel->isVisible());
    EXPECT_EQ(jobsAdded(), 0);
}

TEST_F(VLPublishPanelTests, PublishingToVsftpdUploadsTheTickedFilesThenTheFreshFeed)
{
    requireServer();
    const QString site = QStringLiteral("/incoming/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The server's root is a folder on this machine, so the test can prepare the destination and
    // later look at the uploaded files directly.
    const QString folder = s_ftp->rootFolder() + site;
    QDir().mkpath(folder);
    // Creating a file in a folder takes write and execute rights there; giving them to others lets
    // a server running under another account store the uploads.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther);
    auto ftp = studioRecord(site);
    ftp->setWebAddress(QUrl(QStringLiteral("https://example.com/")));
    m_library->addServer(ftp);
    store(ftp, QString(), QStringLiteral("feed.xml"));
    m_feed->feedAttributes()->setShowPublishConfirmation(true);
    m_feed->feedAttributes()->setUpdateSourceURLWhenPublishing(true);
    const auto kept = addEpisode(QStringLiteral("one.mp3"));
    const auto dropped = addEpisode(QStringLiteral("two.mp3"));
    VLUserDefaults::standardUserDefaults().setObject(false, QStringLiteral("SkipConnectionCheck"));

    QTest::mouseClick(&m_publishButton, Qt::LeftButton);
    ASSERT_TRUE(m_panel->isVisible());
    ASSERT_EQ(m_panel->uploadsController()->rowCount(), 3);
    // Row 2 is two.mp3, after the feed in row 0 and one.mp3 in row 1, so this takes the tick off
    // the second episode.
    m_panel->uploadsController()->tableViewSpaceKeyPressed(2);
    m_panel->next();
    ASSERT_EQ(m_codes, QList<int>{1}) << m_alerts.join(u'\n').toStdString();
    ASSERT_EQ(jobsAdded(), 1);
    // Holding the shared pointer keeps the job alive for the checks below after the manager has
    // let go of it.
    const std::shared_ptr<VLPublishJob> job = VLPublishManager::sharedManager().jobs().first();
    // The feed heads the table but ends the job: the enclosures go up first, so the new feed does
    // not refer to files that are still to come.
    ASSERT_EQ(job->files().size(), 2);
    EXPECT_EQ(job->files().at(0)->fileUpload, kept);
    EXPECT_TRUE(job->files().at(1)->isFeed);
    // Publishing, unlike cancelling or going back, writes the ticks to the records.
    EXPECT_FALSE(dropped->uploadNextTime());

    ASSERT_TRUE(VLTest::waitUntil([&] { return job->isFinished(); }, std::chrono::seconds(30)));
    EXPECT_FALSE(job->isError()) << job->error().toString().toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/one.mp3")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/two.mp3")));
    QFile feedFile(folder + QStringLiteral("/feed.xml"));
    ASSERT_TRUE(feedFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(feedFile.readAll().contains("https://example.com/feed.xml"));
}

TEST_F(VLPublishPanelTests, LocalFoldersAreChosenInsideTheSiteFolderOfTheirOwnServer)
{
    QDir(m_site).mkpath(QStringLiteral("podcast/art"));
    // The sibling's path is the site's path with a 2 at the end, so /a/site would be joined by
    // /a/site2. Comparing the bare beginnings of the paths would take it for a subfolder.
    const QString sibling = m_site + QStringLiteral("2");
    QDir().mkpath(sibling);
    auto images = VLFileServer::fileServer();
    images->setName(QStringLiteral("Images"));
    images->setPath(VLTest::makeTemporaryFolder());
    QDir(images->path()).mkpath(QStringLiteral("pictures"));
    m_library->addServer(images);
    m_feed->feedAttributes()->setShowPublishConfirmation(true);
    QTest::mouseClick(&m_publishButton, Qt::LeftButton);
    m_panel->editSettings();

    QString answer;
    QList<VLSiteFolderChooser::Request> requests;
    // The presenter refers to the local variables answer and requests, so the previous one must be
    // back in place before this test returns.
    const auto previous = VLSiteFolderChooser::setPresenter([&](const VLSiteFolderChooser::Request &request) {
        requests.append(request);
        return answer;
    });
    answer = m_site + QStringLiteral("/podcast/art");
    m_panel->chooseServerPath();
    // The chosen absolute path is stored relative to the site folder: the site plus /podcast/art
    // becomes podcast/art.
    EXPECT_EQ(m_panel->settings().serverPath(), QStringLiteral("podcast/art"));
    ASSERT_EQ(requests.size(), 1);
    // Browsing starts in the folder the settings held before the choice, podcast inside the site.
    EXPECT_EQ(requests.first().startFolder, QDir::cleanPath(m_site + QStringLiteral("/podcast")));

    // A folder beside the site folder whose name only begins like it is outside.
    answer = sibling;
    // The refused choice raises an alert and leaves the earlier path standing.
    m_panel->chooseServerPath();
    EXPECT_EQ(m_panel->settings().serverPath(), QStringLiteral("podcast/art"));
    EXPECT_EQ(m_alerts.last(), QStringLiteral("You cannot choose a folder that is not a subfolder of the web site folder."));

    // With its own settings the images role is measured against the images server's folder, so
    // pictures is accepted although it lies outside the feed's site.
    m_panel->settings().setImagesUseFeedSettings(false);
    m_panel->settings().setImagesServer(images);
    answer = images->path() + QStringLiteral("/pictures");
    m_panel->chooseImagesPath();
    EXPECT_EQ(m_panel->settings().imagesPath(), QStringLiteral("pictures"));
    EXPECT_EQ(requests.last().siteFolder, images->path());

    // The settings hold this same server object, so the panel sees the new path at once. The
    // folder was not created, and the alert about it replaces the choice.
    images->setPath(images->path() + QStringLiteral("/missing"));
    m_panel->chooseImagesPath();
    EXPECT_EQ(m_alerts.last(), QStringLiteral("Cannot browse the server path because the site folder does not exist."));
    VLSiteFolderChooser::setPresenter(previous);
    m_panel->cancelSetup();
}

// Not a check of its own: the two steps and the progress popover, for a person to look at.
TEST_F(VLPublishPanelTests, SavesPicturesOfBothStepsAndThePopover)
{
    addEpisode(QStringLiteral("episode one.mp3"));
    m_feed->feedAttributes()->setShowPublishConfirmation(true);
    QTest::mouseClick(&m_publishButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel));
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto save = [&folder](QWidget *widget, const QString &name) {
        const QString path = folder + u'/' + name;
        EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    };
    save(m_panel, QStringLiteral("publish-confirm-step.png"));
    m_panel->editSettings();
    // Without an animation the section is fully open as soon as it is toggled, so the picture does
    // not catch it halfway.
    m_panel->imagesDisclosureView()->setAnimationDuration(0);
    m_panel->imagesDisclosureView()->toggleDetailVisible();
    // Layout changes are delivered as events; they have to be handled before the heights are
    // compared.
    QApplication::processEvents();
    // The opened section and the rows above it get their full heights: the window's layouts followed it.
    EXPECT_EQ(m_panel->imagesDisclosureView()->height(), m_panel->imagesDisclosureView()->sizeHint().height());
    EXPECT_GE(m_panel->setupView()->height(), m_panel->setupView()->sizeHint().height());
    save(m_panel, QStringLiteral("publish-setup-step.png"));
    m_panel->cancelSetup();

    VLPublishProgressController progress(&m_window);
    // This job is not given to the manager, so nothing runs. The notifications posted below bring
    // the popover to the state the picture should show.
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    progress.setJob(job);
    progress.showRelativeToButton(&m_publishButton);
    VLNotificationCenter::defaultCenter().postNotification(VLPublishJobDidStartNotification, job.get());
    VLNotificationCenter::defaultCenter().postNotification(VLPublishJobWillStartUploadingFileNotitication, job.get(),
                                                           {{VLPublishJobFilename, QStringLiteral("episode one.mp3")}});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(progress.popover()));
    save(progress.popover(), QStringLiteral("publish-progress-popover.png"));
}

TEST_F(VLPublishPanelTests, EditServersInAServerPopUpOpensTheServersWindowOnThatRolesServer)
{
    m_feed->feedAttributes()->setShowPublishConfirmation(true);
    QTest::mouseClick(&m_publishButton, Qt::LeftButton);
    m_panel->editSettings();
    QComboBox *popup = m_panel->serverPopup();
    EXPECT_EQ(popup->itemText(popup->count() - 2), QStringLiteral("New Server…"));
    // The entry is looked up by its text, and findText gives -1 when there is none, which the
    // assertion stops before the index is used.
    const int editIndex = popup->findText(QStringLiteral("Edit Servers…"));
    ASSERT_GE(editIndex, 0);
    popup->setCurrentIndex(editIndex);
    emit popup->activated(editIndex);
    VLServerController &servers = VLServerController::sharedController();
    EXPECT_TRUE(servers.isVisible());
    EXPECT_EQ(servers.selectedServer(), m_local);
    // The command chooses nothing: the pop-up shows the feed's server again.
    EXPECT_EQ(popup->currentText(), QStringLiteral("Site"));
    EXPECT_EQ(m_panel->settings().server(), m_local);
    // The servers controller is shared and outlives the test, so its window is closed here instead
    // of staying up for the next one.
    servers.close();
    m_panel->cancelSetup();
}
