#pragma once

#include "../model/VLLibraryTestFixture.h"

#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLLibrarySplitViewController.h"
#include "librarywindow/VLSidebarController.h"
#include "model/VLFeedItem.h"
#include "platform/VLAlert.h"

#include <QCoreApplication>

#include <memory>

// A library with a folder of feeds, the library window over it made on demand, and every alert recorded
// and answered with its first button.
class VLLibraryWindowTestFixture : public VLLibraryTestFixture
{
protected:
    // Two items, both waiting to be published: the feed was never published or reloaded.
    static inline const QByteArray CleanFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Clean</title><link>https://example.com/</link>
<description>Episodes</description>
<item><title>One</title><guid>one</guid></item>
<item><title>Two</title><guid>two</guid></item>
</channel></rss>
)";
    static inline const QByteArray ChannelErrorFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title></title><link>https://example.com/</link>
<description>No title</description></channel></rss>
)";
    static inline const QByteArray ItemErrorFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Item errors</title><link>https://example.com/</link>
<description>An empty item</description><item><guid>empty</guid></item></channel></rss>
)";

    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        forgetWindowDefaults();
        VLFeedItem::registerArchivedClasses();
        m_library = installNewLibrary(true);
        m_folder = makeFolder(*m_library, QStringLiteral("Shows"));
        m_previousPresenter = VLAlert::setPresenter([this](const VLAlert &alert) {
            m_alerts.append(alert);
            return 0;
        });
    }

    void TearDown() override
    {
        m_window.reset();
        forgetWindowDefaults();
        VLAlert::setPresenter(std::move(m_previousPresenter));
        // Queued save notifications keep their feeds alive until they go out.
        QCoreApplication::processEvents();
        VLLibraryTestFixture::TearDown();
    }

    VLLibraryController &window()
    {
        if (!m_window)
            m_window = std::make_unique<VLLibraryController>();
        return *m_window;
    }

    // The next window() is a new one, as after a relaunch.
    void closeWindow() { m_window.reset(); }

    void select(const std::shared_ptr<VLFeed> &feed) { window().sidebarController()->setSelectedFeed(feed); }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_folder;
    QList<VLAlert> m_alerts;

private:
    // Each test's window opens as on a first launch: no frame or divider kept by another test.
    static void forgetWindowDefaults()
    {
        for (const QString &key :
             {VLLibraryController::FrameAutosaveName, VLLibrarySplitViewController::AutosaveName})
            VLUserDefaults::standardUserDefaults().removeObjectForKey(key);
    }

    VLAlert::Presenter m_previousPresenter;
    std::unique_ptr<VLLibraryController> m_window;
};
