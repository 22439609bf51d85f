#pragma once

#include "../model/VLLibraryTestFixture.h"
#include "VLHeldPublishQueue.h"

#include "librarywindow/VLSidebarController.h"
#include "librarywindow/VLSidebarControllerDelegate.h"
#include "librarywindow/VLSidebarModel.h"
#include "librarywindow/VLSidebarOutlineView.h"
#include "model/VLFeedItem.h"
#include "platform/VLAlert.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishManager.h"
#include "servers/VLFileServer.h"

// The library window's side of the sidebar: records what the sidebar tells it.
class VLRecordingSidebarDelegate : public VLSidebarControllerDelegate
{
public:
    void sidebarControllerSelectedFeedDidChange(VLSidebarController *,
                                                const std::shared_ptr<VLFeed> &feed) override
    {
        changes.append(feed);
    }
    QString windowTitle() const override { return title; }
    void showItemsView() override { ++itemsViewShown; }
    bool commitFeedEditing() override { return commits; }
    void showErrorAlertForPublishJob(const std::shared_ptr<VLPublishJob> &job) override
    {
        errorAlertJobs.append(job);
    }

    QList<std::shared_ptr<VLFeed>> changes;
    QList<std::shared_ptr<VLPublishJob>> errorAlertJobs;
    int itemsViewShown = 0;
    bool commits = true;
    QString title = QStringLiteral("Title");
};

// A library written by the model in the test's home, alerts answered and recorded, and real publish jobs
// into a local folder whose queue the test can hold so that added jobs wait.
class VLSidebarTestFixture : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        VLFeedItem::registerArchivedClasses();
        m_library = installNewLibrary(true);
        m_previousPresenter = VLAlert::setPresenter([this](const VLAlert &alert) {
            m_alerts.append(alert.messageText + u'|' + alert.informativeText);
            return 0;
        });
    }

    void TearDown() override
    {
        m_sidebar.reset();
        releaseQueue();
        EXPECT_TRUE(VLTest::waitUntil([] { return VLPublishManager::sharedManager().jobs().isEmpty(); }));
        VLAlert::setPresenter(m_previousPresenter);
        VLLibraryTestFixture::TearDown();
    }

    static void waitForSaves() { manager().operationQueue().waitUntilAllOperationsAreFinished(); }

    // A feed whose file holds a channel titled by the name. An unloaded one keeps the name in its record,
    // as a feed of a library read from disk does, so that naming it does not load it.
    static std::shared_ptr<VLFeed> feedNamed(VLFolder &folder, const QString &name, bool loaded = true)
    {
        const QByteArray channel =
            QByteArray(MinimalChannelFile)
                .replace("<title>Show</title>", "<title>" + name.toUtf8() + "</title>");
        auto feed = placedFeed(folder, name + QStringLiteral(".xml"), channel, loaded);
        if (!loaded) {
            feed->feedAttributes()->setName(name);
            undoManager().removeAllActions();
        }
        return feed;
    }

    static std::shared_ptr<VLFolder> subfolder(VLFolder &parent, const QString &name)
    {
        auto folder = VLLibraryObject::create<VLFolder>();
        parent.insertObjectInItemsAtIndex(folder, parent.countOfItems());
        folder->setName(name);
        undoManager().removeAllActions();
        return folder;
    }

    VLSidebarController &makeSidebar()
    {
        m_sidebar = std::make_unique<VLSidebarController>(&m_delegate);
        m_sidebar->resize(240, 400);
        return *m_sidebar;
    }

    VLSidebarModel &model() const { return *m_sidebar->sidebarModel(); }
    VLSidebarOutlineView &outline() const { return *m_sidebar->sidebarOutline(); }
    QModelIndex indexOf(const std::shared_ptr<VLFolderItem> &item) const
    {
        return model().indexOfItem(item.get());
    }
    QString kindOf(const std::shared_ptr<VLFolderItem> &item) const
    {
        return indexOf(item).data(VLSidebarModel::KindRole).toString();
    }

    // The feed publishes into a local folder of the test.
    void publishesToFolder(const std::shared_ptr<VLFeed> &feed)
    {
        if (!m_server) {
            m_site = VLTest::makeTemporaryFolder();
            m_server = VLFileServer::fileServer();
            m_server->setName(QStringLiteral("Export"));
            m_server->setPath(m_site);
            m_library->insertObjectInServersAtIndex(m_server, m_library->countOfServers());
        }
        feed->feedAttributes()->setServer(m_server);
        feed->feedAttributes()->setServerFilename(feed->filename());
        undoManager().removeAllActions();
        waitForSaves();
    }

    // The manager's queue holds a plain operation until released, so that jobs added meanwhile wait.
    void holdQueue() { m_heldQueue.hold(); }
    void releaseQueue() { m_heldQueue.release(); }

    std::shared_ptr<VLLibrary> m_library;
    VLRecordingSidebarDelegate m_delegate;
    std::unique_ptr<VLSidebarController> m_sidebar;
    QStringList m_alerts;
    std::shared_ptr<VLFileServer> m_server;
    QString m_site;

private:
    VLAlert::Presenter m_previousPresenter;
    VLHeldPublishQueue m_heldQueue;
};
