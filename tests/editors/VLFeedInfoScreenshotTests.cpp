/*
 * Opens three windows on a podcast feed with two errors and saves a picture of each. It fails if
 * the first window does not appear, the folder cannot be made or a picture cannot be saved; how
 * the pictures look is not compared with anything.
 */
#include "VLFeedInfoTestFixture.h"

#include "editors/VLFeedInfoOutlineModel.h"
#include "editors/VLFeedViewController.h"
#include "editors/VLPublishSettingsInfoViewController.h"
#include "editors/VLSettingsViewController.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesOwner.h"
#include "model/VLFeed.h"

#include <QDir>
#include <QTest>
#include <QTreeView>

using VLFeedInfoScreenshotTest = VLFeedInfoTestFixture;

// Both views, and the settings view on Publishing, on a podcast feed with errors on two panes, saved to
// build/screenshots/ for a look by eye. On a real X server: QT_QPA_PLATFORM=xcb xvfb-run -a
// build/tests/editors/editors_tests
// --gtest_filter='*Screenshot*'
TEST_F(VLFeedInfoScreenshotTest, FeedAndSettingsViews)
{
    // One error is a missing description, the other an owner address that is no e-mail address.
    // validate() comes after both changes so that it sees them.
    m_podcast->setDescriptionText(QString());
    m_podcast->iTunesAttributes()->owner()->setEmail(QStringLiteral("not an address"));
    m_podcast->validate();

    VLFeedViewController feedView;
    feedView.resize(900, 600);
    feedView.setSelectedFeed(m_podcast);
    feedView.show();
    VLSettingsViewController settingsView;
    settingsView.resize(900, 600);
    settingsView.setSelectedFeed(m_podcast);
    settingsView.show();
    VLSettingsViewController publishingView;
    publishingView.resize(900, 700);
    publishingView.setSelectedFeed(m_podcast);
    // The row is looked up by its pane, so the test does not depend on where Publishing stands in
    // the outline.
    publishingView.viewsOutline()->setCurrentIndex(
        publishingView.outlineModel()->indexForPane(publishingView.publishSettingsController()));
    publishingView.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&feedView));
    // Keeps the event loop running for a moment, so the other two windows can finish their layout
    // too.
    QTest::qWait(300);

    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto &[view, name] :
         {std::pair<QWidget *, QString>{&feedView, QStringLiteral("feed-view.png")},
          std::pair<QWidget *, QString>{&settingsView, QStringLiteral("settings-view.png")},
          std::pair<QWidget *, QString>{&publishingView, QStringLiteral("settings-publishing.png")}}) {
        // grab() renders the widget itself and not the screen, so windows lying over each other do
        // no harm.
        const QPixmap picture = view->grab();
        ASSERT_TRUE(picture.save(folder + u'/' + name)) << name.toStdString();
    }
}
