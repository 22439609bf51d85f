/*
 * Checks the small views around a preview: which picture stands for an enclosure, the link field,
 * the image view and the error box. Sizes, positions and the choice of picture are tested through
 * functions that take plain values. Behaviour that depends on events uses real widgets, which are
 * shown first because a hidden widget does not get its resize event until it is shown.
 */
#include "controls/VLLinkTextField.h"
#include "controls/VLLinkTextFieldDelegate.h"
#include "editing/VLEnclosureImageChoice.h"
#include "editing/ui/VLPreviewErrorView.h"
#include "editing/ui/VLPreviewImageView.h"

#include <QSignalSpy>
#include <QTest>

#include <QMenu>

#include <gtest/gtest.h>

namespace {

using VLEnclosureImageChoice::Image;

// Most rows set facts that would fit more than one picture, so they fix the order: cached
// thumbnail, placeholder for a missing or empty enclosure, artwork, desktop thumbnail, file icon,
// and last the type icon.
TEST(VLEnclosureImageChoice, FirstMatchWins)
{
    using Facts = VLEnclosureImageChoice::Facts;
    // Starts from a present, non-empty enclosure and lets each row change only what matters to it.
    const auto facts = [](auto adjust) {
        Facts f;
        f.hasEnclosure = true;
        f.enclosureIsEmpty = false;
        adjust(f);
        return f;
    };
    const struct
    {
        const char *name;
        Facts facts;
        Image image;
        // A thumbnail is requested only along with the file icon, and only while
        // thumbnailRequested is unset, so showing the icon again does not ask twice.
        bool request;
    } cases[] = {
        {"cached thumbnail", facts([](Facts &f) {
             f.hasCachedThumbnail = true;
             f.hasArtwork = true;
         }),
         Image::CachedThumbnail, false},
        {"no enclosure", Facts{}, Image::Placeholder, false},
        {"empty enclosure", facts([](Facts &f) {
             f.enclosureIsEmpty = true;
             f.localFileReachable = true;
         }),
         Image::Placeholder, false},
        {"artwork", facts([](Facts &f) {
             f.hasArtwork = true;
             f.localFileReachable = true;
         }),
         Image::Artwork, false},
        {"desktop thumbnail", facts([](Facts &f) {
             f.localFileReachable = true;
             f.hasDesktopThumbnail = true;
         }),
         Image::DesktopThumbnail, false},
        {"file icon, first", facts([](Facts &f) { f.localFileReachable = true; }), Image::FileIcon, true},
        {"file icon, asked", facts([](Facts &f) {
             f.localFileReachable = true;
             f.thumbnailRequested = true;
         }),
         Image::FileIcon, false},
        {"web address", facts([](Facts &) {}), Image::TypeIcon, false},
    };
    for (const auto &c : cases) {
        const auto choice = VLEnclosureImageChoice::choose(c.facts);
        EXPECT_EQ(choice.image, c.image) << c.name;
        EXPECT_EQ(choice.requestThumbnail, c.request) << c.name;
    }
}

// The image is 10 wider and 4 higher than the text, with the width capped at 400: text 100 by 30
// gives 110 by 34, 390 reaches the cap exactly, and 2000 stays at 400.
TEST(VLLinkTextField, DragImageSize)
{
    EXPECT_EQ(VLLinkTextField::dragImageSize(QSizeF(100, 30)), QSize(110, 34));
    EXPECT_EQ(VLLinkTextField::dragImageSize(QSizeF(390, 30)), QSize(400, 34));
    EXPECT_EQ(VLLinkTextField::dragImageSize(QSizeF(2000, 30)), QSize(400, 34));
    VLLinkTextField field;
    // Long enough to pass the cap, so the real image is checked against the same limit.
    field.setStringValue(QString(300, QLatin1Char('W')));
    EXPECT_EQ(field.dragImage(QUrl(QStringLiteral("https://example.com/a.mp3"))).width(), 400);
}

// Counts hover calls and lets a test choose the URL and whether one is supplied at all.
class LinkDelegate : public VLLinkTextFieldDelegate
{
public:
    bool suppliesExternalURL() const override { return supplies; }
    QUrl linkTextFieldExternalURL(VLLinkTextField *) override { return url; }
    void linkTextFieldMouseDidEnter(VLLinkTextField *) override { ++enters; }
    void linkTextFieldMouseDidExit(VLLinkTextField *) override { ++exits; }
    bool supplies = true;
    QUrl url;
    int enters = 0;
    int exits = 0;
};

TEST(VLLinkTextField, MenuOnlyWithADelegateThatSuppliesURLs)
{
    VLLinkTextField field;
    LinkDelegate delegate;
    field.setDelegate(&delegate);
    delegate.supplies = false;
    EXPECT_EQ(field.makeMenu(), nullptr);
    delegate.supplies = true;
    // The caller owns the returned menu, hence the unique_ptr. A delegate that supplies URLs but
    // has none at the moment still gets both entries, with Copy Link disabled.
    std::unique_ptr<QMenu> withoutURL(field.makeMenu());
    ASSERT_TRUE(withoutURL);
    ASSERT_EQ(withoutURL->actions().size(), 2);
    EXPECT_EQ(withoutURL->actions().at(0)->text(), QStringLiteral("Copy Link"));
    EXPECT_EQ(withoutURL->actions().at(1)->text(), QStringLiteral("Open Link"));
    EXPECT_FALSE(withoutURL->actions().at(0)->isEnabled());
    delegate.url = QUrl(QStringLiteral("https://example.com/a.mp3"));
    std::unique_ptr<QMenu> withURL(field.makeMenu());
    EXPECT_TRUE(withURL->actions().at(1)->isEnabled());
}

// In a rectangle 20 high the line lies 1.5 above the bottom edge, or 3.5 above it for the small
// control size.
TEST(VLLinkTextField, UnderlineSitsByTheControlSize)
{
    VLLinkTextField field;
    EXPECT_DOUBLE_EQ(field.underlineY(QRectF(0, 0, 100, 20)), 18.5);
    field.setSmallControlSize(true);
    EXPECT_DOUBLE_EQ(field.underlineY(QRectF(0, 0, 100, 20)), 16.5);
}

TEST(VLLinkTextField, OnlyAClickOnTheTextSendsTheActionAndHoverTellsTheDelegate)
{
    VLLinkTextField field;
    LinkDelegate delegate;
    field.setDelegate(&delegate);
    field.setStringValue(QStringLiteral("episode.mp3"));
    // Much wider than the text, so that x = 390 falls inside the widget but to the right of the
    // words.
    field.resize(400, field.sizeHint().height());
    field.show();
    QSignalSpy activated(&field, &VLLinkTextField::activated);
    const QPoint inText(field.textFrame().width() / 2, field.textFrame().height() / 2);
    // Same height as the click on the text below, so only the horizontal position makes the
    // difference.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(390, inText.y()));
    EXPECT_EQ(activated.count(), 0);
    QTest::mouseClick(&field, Qt::LeftButton, {}, inText);
    EXPECT_EQ(activated.count(), 1);

    QTest::mouseMove(&field, inText);
    EXPECT_TRUE(field.isMouseInside());
    // The pointer is still over the widget but off the text, and that already counts as leaving.
    QTest::mouseMove(&field, QPoint(390, inText.y()));
    EXPECT_FALSE(field.isMouseInside());
    EXPECT_EQ(delegate.enters, 1);
    EXPECT_EQ(delegate.exits, 1);
}

// The background is drawn while painting and then kept; grab() forces a paint without waiting for
// the event loop.
TEST(VLPreviewImageView, KeepsItsCheckerboardUntilItsSizeChanges)
{
    VLPreviewImageView view;
    view.resize(40, 30);
    view.show();
    view.grab();
    EXPECT_EQ(view.cachedBackground().size(), QSize(40, 30));
    const qint64 key = view.cachedBackground().cacheKey();
    view.grab();
    // An equal cache key means the pixmap was reused and not drawn again.
    EXPECT_EQ(view.cachedBackground().cacheKey(), key);
    view.resize(50, 30);
    // The resize drops the old background at once, and a new one exists only after the next paint.
    EXPECT_TRUE(view.cachedBackground().isNull());
    view.grab();
    EXPECT_EQ(view.cachedBackground().size(), QSize(50, 30));
}

// The box keeps 20 at each side, and half the spare height goes above it, rounded down: (200 - 81)
// / 2 gives 59 and (201 - 80) / 2 gives 60.
TEST(VLPreviewErrorView, BoxIsFortyNarrowerAndCentred)
{
    EXPECT_EQ(VLPreviewErrorView::errorBoxGeometry(QSize(300, 200), 81), QRect(20, 59, 260, 81));
    EXPECT_EQ(VLPreviewErrorView::errorBoxGeometry(QSize(301, 201), 80), QRect(20, 60, 261, 80));
    VLPreviewErrorView view;
    view.resize(500, 300);
    view.show();
    // Taken before the second resize, which must move and narrow the box but keep its height.
    const int height = view.errorBox()->height();
    view.resize(400, 260);
    EXPECT_EQ(view.errorBox()->geometry(), VLPreviewErrorView::errorBoxGeometry(QSize(400, 260), height));
}

} // namespace
