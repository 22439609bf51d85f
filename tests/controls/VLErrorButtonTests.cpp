/*
 * Tests a small button that appears while it holds a validation error, the controllers that hand
 * errors to such buttons, and the callout that explains an error after a click. A controller gets
 * its errors from a content callback and looks up each button's error by the outlet name the
 * button was bound to. The content can change behind the callback, so a test either calls refresh
 * or validates a feed the controller follows. The rollover tests send enter and leave events
 * directly and compare painted pixels.
 */
#include "VLValidationDisplayFixtures.h"

#include "controls/VLCalloutView.h"
#include "controls/VLEnclosureErrorController.h"
#include "controls/VLErrorButton.h"
#include "controls/VLErrorMessagePopupPanel.h"
#include "controls/VLErrorMessageWindow.h"
#include "controls/VLFeediTunesErrorController.h"
#include "controls/VLItemErrorController.h"
#include "controls/VLStandardInfoErrorController.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"

#include "VLTestSupport.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
namespace Fixture = VLValidationDisplayFixtures;

namespace {

// A window with a warning button inside a scrolling pane.
struct ErrorButtonWindow
{
    ErrorButtonWindow()
    {
        window.setGeometry(300, 300, 240, 160);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        scrollArea = new QScrollArea(&window);
        layout->addWidget(scrollArea);
        auto *content = new QWidget;
        // Much taller than the 160-pixel window, so the pane can really scroll; the callout test
        // relies on that.
        content->resize(220, 800);
        button = new VLErrorButton(content);
        button->move(20, 10);
        scrollArea->setWidget(content);
        window.show();
        // ASSERT macros return from the function and cannot be used in a constructor, so a window
        // that never appears is reported here and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    QScrollArea *scrollArea;
    VLErrorButton *button;
};

// A tool tip holds markup. Reading it through a document gives the text a user would see, which
// can then be compared with the description character by character.
QString plainTextOfToolTip(const QString &toolTip)
{
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

// Grabs the widget as painted at this moment, so the result shows which of the two pictures is in
// use.
QColor centrePixel(VLErrorButton *button)
{
    const QImage picture = button->grab().toImage();
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// Delivers the event directly, without moving the real pointer. The button handles it before this
// returns, so the picture can be read right after.
void enter(VLErrorButton *button)
{
    QEnterEvent event(QPointF(4, 4), button->mapTo(button->window(), QPointF(4, 4)),
                      button->mapToGlobal(QPointF(4, 4)));
    QCoreApplication::sendEvent(button, &event);
}

void leave(VLErrorButton *button)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(button, &event);
}

} // namespace

TEST(VLErrorButtonTests, ShowsExactlyWhileItHasAnErrorWithItsDescriptionAsPlainText)
{
    ErrorButtonWindow pane;
    VLErrorButton *button = pane.button;
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Error Information"));
    EXPECT_EQ(button->accessibleDescription(),
              QStringLiteral("Click to see more information about this error."));

    // Tags, an entity and an image reference test the escaping: each must appear as typed, not be
    // interpreted. The 240 letters without a space check that long words come back unaltered too.
    const QString description = QStringLiteral("Title \"<b>Bold</b> &amp; <img src=x>\" is ") +
                                QStringLiteral("unbroken").repeated(30);
    button->setError(Fixture::validationError(description, QStringLiteral("Reason.")));
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(plainTextOfToolTip(button->toolTip()), description);

    // A default-constructed error stands for no error, so it hides the button and clears the tool
    // tip.
    button->setError(VLError());
    EXPECT_TRUE(button->isHidden());
    EXPECT_TRUE(button->toolTip().isEmpty());
}

TEST(VLErrorButtonTests, ATemplateImageHasNoRollover)
{
    ErrorButtonWindow pane;
    VLErrorButton *button = pane.button;
    button->setError(Fixture::validationError(QStringLiteral("Bad")));
    // The rollover depends on the window being active. With an inactive window the unchanged icon
    // below would prove nothing.
    pane.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane.window));

    EXPECT_EQ(button->imageName(), VLErrorButton::DefaultImageName);
    EXPECT_FALSE(button->useRolloverImage());
    EXPECT_FALSE(button->tracksRollover());
    EXPECT_TRUE(button->rolloverImage().isNull());
    const QImage before = button->icon().pixmap(button->iconSize()).toImage();
    enter(button);
    EXPECT_EQ(button->icon().pixmap(button->iconSize()).toImage(), before);
}

TEST(VLErrorButtonTests, APlainImageDarkensUnderThePointerInTheActiveWindowOnly)
{
    ErrorButtonWindow pane;
    VLErrorButton *button = pane.button;
    button->setError(Fixture::validationError(QStringLiteral("Bad")));
    button->setImage(QStringLiteral("GenericFileIcon"));
    ASSERT_TRUE(button->useRolloverImage());
    ASSERT_TRUE(button->tracksRollover());
    const QImage original = button->originalImage();

    // The rollover is the image under black at a quarter strength, transparency kept.
    const QPoint centre(original.width() / 2, original.height() / 2);
    const QColor plain = original.pixelColor(centre);
    const QColor dark = button->rolloverImage().pixelColor(centre);
    // A transparent pixel has no meaningful colour, so the comparison needs a centre that is at
    // least partly opaque.
    ASSERT_GT(plain.alpha(), 0);
    // A quarter of black leaves three quarters of each channel, for example 0.8 becomes 0.6. The
    // tolerance of 0.02 is about five steps out of 255.
    EXPECT_NEAR(dark.redF(), plain.redF() * 0.75, 0.02);
    EXPECT_NEAR(dark.greenF(), plain.greenF() * 0.75, 0.02);
    EXPECT_NEAR(dark.blueF(), plain.blueF() * 0.75, 0.02);
    EXPECT_EQ(button->rolloverImage().pixelColor(0, 0).alpha(), original.pixelColor(0, 0).alpha());

    // Not while another window is active.
    QWidget other;
    other.setGeometry(700, 300, 100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Taken while the other window is active and before the enter event, as the reference for the
    // undarkened picture.
    const QColor normal = centrePixel(button);
    enter(button);
    EXPECT_EQ(centrePixel(button), normal);
    leave(button);

    pane.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane.window));
    enter(button);
    const QColor hovered = centrePixel(button);
    // The rollover has 0.75 of the brightness, so a limit of 0.8 leaves a little room for rounding
    // and still rules out the normal picture.
    EXPECT_LT(hovered.valueF(), normal.valueF() * 0.8);
    EXPECT_EQ(button->originalImage(), original);
    leave(button);
    EXPECT_EQ(centrePixel(button), normal);

    // A new image replaces both pictures, and a template one ends the rollover.
    button->setImage(QStringLiteral("AliasBadgeIcon"));
    EXPECT_NE(button->originalImage(), original);
    EXPECT_NE(button->rolloverImage(), button->originalImage());
    // A template image brings back the state without a rollover: no tracking, and the darkened
    // picture of the previous image is dropped.
    button->setImage(QStringLiteral("RemoveTemplate"));
    EXPECT_FALSE(button->tracksRollover());
    EXPECT_TRUE(button->rolloverImage().isNull());
}

class VLErrorControllerTests : public ::testing::Test
{
protected:
    // Runs before a test builds its controller, so the transformers are registered by the time
    // errors are looked up.
    void SetUp() override { Fixture::registerErrorTransformers(); }

    // The button belongs to the fixture's pane and so outlives the controller, which is a local of
    // the test. An unknown outlet name makes setButton return false, and the failure message then
    // names the outlet.
    VLErrorButton *bind(VLErrorController &controller, const QString &outlet)
    {
        auto *button = new VLErrorButton(&pane);
        EXPECT_TRUE(controller.setButton(outlet, button)) << qPrintable(outlet);
        return button;
    }

    QWidget pane;
};

TEST_F(VLErrorControllerTests, ButtonsShowTheErrorsTheirKeyPathsReachAfterEachValidation)
{
    const auto feed = Fixture::invalidFeed();
    VLStandardInfoErrorController controller;
    // The callback holds the feed weakly, so the controller does not keep it alive. Once the feed
    // is gone, the callback returns an empty set of errors.
    const std::weak_ptr<VLFeed> weakFeed = feed;
    controller.setContent([weakFeed] {
        const auto shown = weakFeed.lock();
        return shown ? shown->channelErrors() : VLValidationErrors();
    });
    // Called before any button is bound. The buttons bound afterwards must pick up the current
    // errors by themselves, without another refresh.
    controller.refreshAfterValidationOfFeed(feed);
    VLErrorButton *title = bind(controller, QStringLiteral("titleButton"));
    VLErrorButton *link = bind(controller, QStringLiteral("linkButton"));
    VLErrorButton *webmaster = bind(controller, QStringLiteral("webmasterButton"));
    VLErrorButton *imageURL = bind(controller, QStringLiteral("imageUrlButton"));
    VLErrorButton *imageTitle = bind(controller, QStringLiteral("imageTitleButton"));
    // An outlet name the controller does not know is refused. The button passed in still belongs
    // to the pane.
    EXPECT_FALSE(controller.setButton(QStringLiteral("noSuchButton"), new VLErrorButton(&pane)));

    EXPECT_EQ(title->error().localizedDescription(), QStringLiteral("Title is empty."));
    EXPECT_FALSE(title->isHidden());
    EXPECT_TRUE(link->isHidden()); // the link has a value and no error
    EXPECT_FALSE(webmaster->isHidden());
    EXPECT_EQ(imageURL->error().localizedDescription(), QStringLiteral("Image URL is empty."));
    EXPECT_TRUE(imageTitle->isHidden());

    // Corrected fields hide, a new fault shows, without setting the content again.
    feed->setTitle(QStringLiteral("Now titled"));
    feed->setWebMaster(QStringLiteral("webmaster@example.com"));
    feed->setManagingEditor(QStringLiteral("no address"));
    feed->image()->setTitle(QString());
    feed->image()->setLink(QUrl());
    // Validation alone has to update the buttons here; nothing calls refresh, because the
    // controller follows this feed.
    feed->validate();
    EXPECT_TRUE(title->isHidden());
    EXPECT_TRUE(webmaster->isHidden());
    EXPECT_TRUE(imageURL->isHidden()); // no "image" dictionary at all now
    // Bound only after the second validation, so it must show an error that was already there.
    VLErrorButton *managingEditor = bind(controller, QStringLiteral("managingEditorButton"));
    EXPECT_FALSE(managingEditor->isHidden());

    // A button that was hidden after a correction has to come back when its field fails again.
    feed->setWebMaster(QStringLiteral("again no address"));
    feed->validate();
    EXPECT_EQ(webmaster->error().localizedDescription(),
              QStringLiteral("Webmaster does not contain an email address."));
    EXPECT_FALSE(webmaster->isHidden());
}

TEST_F(VLErrorControllerTests, ButtonsSharingAKeyPathShowTheSameErrorAndOthersValuesStayHidden)
{
    VLValidationErrors enclosure{
        {"type", QVariant::fromValue(Fixture::validationError(QStringLiteral("Bad type")))},
        {"url", QVariantMap{{"nested", QVariant::fromValue(Fixture::validationError("x"))}}}};
    VLEnclosureErrorController controller;
    // The callback reads the local by reference, so assigning a new value to it below changes what
    // the next refresh sees.
    controller.setContent([&enclosure] { return enclosure; });
    VLErrorButton *type = bind(controller, QStringLiteral("typeButton"));
    VLErrorButton *generic = bind(controller, QStringLiteral("genericFileTypeButton"));
    VLErrorButton *media = bind(controller, QStringLiteral("mediaFileTypeButton"));
    VLErrorButton *url = bind(controller, QStringLiteral("urlButton"));
    // Three outlets lead to the same "type" entry, so one error must show on all three buttons.
    for (VLErrorButton *button : {type, generic, media}) {
        EXPECT_EQ(button->error().localizedDescription(), QStringLiteral("Bad type"));
        EXPECT_FALSE(button->isHidden());
    }
    EXPECT_TRUE(url->isHidden()); // a nested dictionary where an error belongs

    // Now "type" holds an ordinary string and "url" is missing. Neither is an error, so all four
    // buttons hide, but only after refresh, since nothing announces the change.
    enclosure = {{"type", QStringLiteral("audio/mpeg")}};
    controller.refresh();
    for (VLErrorButton *button : {type, generic, media, url})
        EXPECT_TRUE(button->isHidden());

    // Nested key paths of the podcast pane.
    VLFeediTunesErrorController podcast;
    // The errors of the owner are one level down: "email" inside "owner" has an error and shows
    // its button, while the absent "name" leaves its button hidden.
    podcast.setContent([] {
        return VLValidationErrors{
            {"owner", QVariantMap{{"email", QVariant::fromValue(Fixture::validationError("Email"))}}}};
    });
    EXPECT_FALSE(bind(podcast, QStringLiteral("ownerEmailButton"))->isHidden());
    EXPECT_TRUE(bind(podcast, QStringLiteral("ownerNameButton"))->isHidden());
}

TEST_F(VLErrorControllerTests, TheCategoriesButtonFoldsTheItemsCategoryErrorsIntoOne)
{
    const auto item = Fixture::itemOfNewFeed(QStringLiteral("Item"));
    VLItemErrorController controller;
    controller.setContent([item] { return item->errors(); });
    VLErrorButton *categories = bind(controller, QStringLiteral("categoriesPopupButton"));
    EXPECT_TRUE(categories->isHidden());

    // One faulty category: the button shows the singular introduction, a blank line and then that
    // category's own message.
    item->addCategory(VLCategory::categoryWithName(QString(), QString()));
    item->validate();
    controller.refresh();
    EXPECT_FALSE(categories->isHidden());
    EXPECT_EQ(
        categories->error().localizedDescription(),
        QStringLiteral("There is a problem with one of the categories for this item. Choose Edit Categories "
                       "from the Categories menu to correct this problem.\n\nCategory name is empty."));

    // With a second faulty category the text changes to the plural and no longer quotes the single
    // messages.
    item->addCategory(VLCategory::categoryWithName(QString(), QStringLiteral("other domain")));
    item->validate();
    controller.refresh();
    EXPECT_EQ(categories->error().localizedDescription(),
              QStringLiteral("There are some problems with the categories for this item. Choose Edit "
                             "Categories from the Categories menu to correct these problems."));

    item->removeAllCategories();
    item->validate();
    controller.refresh();
    EXPECT_TRUE(categories->isHidden());
}

TEST_F(VLErrorControllerTests, AClickExplainsTheErrorInTheCalloutOverTheButton)
{
    ErrorButtonWindow window;
    VLItemErrorController controller;
    // Two fields have errors, but the callout may show only the one behind the clicked button. The
    // markup in the title must come through as plain characters.
    VLValidationErrors errors{
        {"title", QVariant::fromValue(Fixture::validationError(QStringLiteral("<b>Title</b> is empty."),
                                                               QStringLiteral("Enter a title.")))},
        {"author", QVariant::fromValue(Fixture::validationError(QStringLiteral("Author")))}};
    controller.setContent([&errors] { return errors; });
    ASSERT_TRUE(controller.setButton(QStringLiteral("titleButton"), window.button));
    // The controller does not open the callout from setButton alone here; the test connects the
    // click to showError itself.
    QObject::connect(window.button, &QToolButton::clicked, &controller,
                     [&] { controller.showError(window.button); });

    VLErrorMessagePopupPanel &callout = VLErrorMessagePopupPanel::sharedPanel();
    QTest::mouseClick(window.button, Qt::LeftButton);
    ASSERT_TRUE(callout.window()->isVisible());
    EXPECT_EQ(callout.titleField()->text(), QStringLiteral("<b>Title</b> is empty."));
    EXPECT_EQ(callout.messageField()->text(), QStringLiteral("Enter a title."));
    const QRect frame = callout.window()->frameGeometry();
    const QRect anchor(window.button->mapToGlobal(QPoint(0, 0)), window.button->size());
    // The middle of the callout plus its adjustment must meet the middle of the button within a
    // pixel, so a window shifted sideways still points at the button.
    EXPECT_NEAR(frame.x() + frame.width() / 2.0 + callout.calloutView()->calloutXAdjustment(),
                anchor.x() + anchor.width() / 2.0, 1);

    // Scrolling the pane that holds the button closes it.
    window.scrollArea->verticalScrollBar()->setValue(100);
    // Polls for up to two seconds, so the panel need not close within the scroll call itself.
    EXPECT_TRUE(VLTest::waitUntil([&] { return !callout.window()->isVisible(); }, 2s));
}
