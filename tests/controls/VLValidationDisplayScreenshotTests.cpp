/*
 * Renders validation errors in real windows and saves the result as two PNG files. One invalid
 * feed supplies both pictures: its channel errors reach the buttons through the controller, which
 * opens the shared callout, and the same feed is then validated again for the feed panel. Each
 * window must be exposed before it is grabbed. The assertions only make sure that there is
 * something to save.
 */
#include "VLValidationDisplayFixtures.h"

#include "controls/VLErrorButton.h"
#include "controls/VLErrorMessagePopupPanel.h"
#include "controls/VLErrorMessageWindow.h"
#include "controls/VLFeedErrorPanel.h"
#include "controls/VLStandardInfoErrorController.h"
#include "model/VLFeed.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace Fixture = VLValidationDisplayFixtures;

namespace {

// A failed assertion returns from this helper alone, so the failure is recorded but the calling
// test goes on to its next picture.
void saveScreenshot(const QImage &picture, const QString &name)
{
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QLatin1Char('/') + name;
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
}

// Adding the button to the layout makes the row its parent, so a button created without a parent
// is deleted along with the pane. The stretch of 1 gives spare width to the edit field.
QWidget *fieldWithButton(QWidget *parent, const QString &text, VLErrorButton *button)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLineEdit(text, row), 1);
    layout->addWidget(button);
    return row;
}

} // namespace

// Not checks of their own: a pane with its warning buttons and an open callout, and the feed panel with
// wrapped rows, for a person to look at.
TEST(VLValidationDisplayScreenshotTests, SavesThePicturesOfAPaneAndOfTheFeedPanel)
{
    const auto feed = Fixture::invalidFeed();
    QWidget pane;
    pane.setGeometry(60, 200, 420, 140);
    auto *form = new QFormLayout(&pane);
    VLStandardInfoErrorController controller;
    // The lambda holds its own reference to the feed and reads the errors whenever it is called,
    // not once here.
    controller.setContent([feed] { return feed->channelErrors(); });
    auto *titleButton = new VLErrorButton;
    auto *linkButton = new VLErrorButton;
    auto *webmasterButton = new VLErrorButton;
    controller.setButton(QStringLiteral("titleButton"), titleButton);
    controller.setButton(QStringLiteral("linkButton"), linkButton);
    controller.setButton(QStringLiteral("webmasterButton"), webmasterButton);
    form->addRow(QStringLiteral("Title:"), fieldWithButton(&pane, QString(), titleButton));
    form->addRow(QStringLiteral("Link:"),
                 fieldWithButton(&pane, QStringLiteral("https://example.com/"), linkButton));
    form->addRow(QStringLiteral("Webmaster:"),
                 fieldWithButton(&pane, QStringLiteral("the webmaster"), webmasterButton));
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    VLErrorMessagePopupPanel &callout = VLErrorMessagePopupPanel::sharedPanel();
    controller.showError(titleButton);
    ASSERT_TRUE(callout.window()->isVisible());
    QTest::qWait(50);

    // Covers both windows with their frames, plus a margin of 10 pixels on each side, in screen
    // coordinates.
    const QRect area =
        pane.frameGeometry().united(callout.window()->frameGeometry()).adjusted(-10, -10, 10, 10);
    QImage picture(area.size(), QImage::Format_ARGB32);
    picture.fill(Qt::lightGray);
    {
        QPainter painter(&picture);
        // A grab leaves out the window frame, so geometry() gives the place and not
        // frameGeometry(). Subtracting the area's corner turns screen coordinates into picture
        // coordinates: a frameless pane at x 60, with nothing further left, makes the area start
        // at 50 and is drawn at x 10.
        painter.drawPixmap(pane.geometry().topLeft() - area.topLeft(), pane.grab());
        painter.drawPixmap(callout.window()->geometry().topLeft() - area.topLeft(), callout.window()->grab());
    }
    saveScreenshot(picture, QStringLiteral("error-buttons-and-callout.png"));
    // The callout is shared and outlives this test's widgets, so it has to be hidden by hand.
    callout.window()->hide();

    feed->setUseiTunesExtension(true);
    // The extension was switched on after the fixture had validated the feed, so the checks have
    // to run again.
    feed->validate();
    VLFeedErrorPanel panel;
    panel.resize(560, 320);
    panel.showPanelForFeed(feed);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTest::qWait(50);
    saveScreenshot(panel.grab().toImage(), QStringLiteral("feed-error-panel.png"));
}
