/*
 * Draws a checkable button with a title and, beside it, either a warning icon on the left or an
 * item count badge on the right. imagePosition decides which; the size hint, the rectangles and
 * the painting all follow from it. Colours depend on whether the button is checked and its window
 * active, so changes of activation or palette cause a repaint. Setters that change the image also
 * renew the layout, because the image is part of the button's width.
 */
#include "VLRecessedButton.h"

#include "controls/VLTemplateImage.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace {

const QString WarningImageName = QStringLiteral("WarningTemplate");
// The space between the bounds and the image, and around the title.
constexpr int Padding = 6;
// The badge's text sits this far from its left and right edges.
constexpr int BadgeTextMargin = 6;
// The badge is this much lower than the button.
constexpr int BadgeHeightInset = 6;
constexpr qreal BezelRadius = 4;
constexpr qreal BadgeRadius = 3;
// The small system font against the regular one.
constexpr qreal SmallFontScale = 11.0 / 13.0;

// The background of a button that is off, in light and dark palettes.
QColor recessedButtonInactiveBackground(const QPalette &palette)
{
    // The palette counts as dark when its window colour is less than half as light as white.
    const bool dark = palette.color(QPalette::Window).lightnessF() < 0.5;
    return dark ? QColor::fromRgbF(0.35f, 0.35f, 0.35f) : QColor::fromRgbF(0.8f, 0.8f, 0.8f);
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

VLRecessedButton::VLRecessedButton(const QString &title, QWidget *parent) : QPushButton(title, parent)
{
    // The checked state drives the colours, the bold title and the filled background.
    setCheckable(true);
}

void VLRecessedButton::setShowWarningIcon(bool showWarningIcon)
{
    if (m_showWarningIcon == showWarningIcon)
        return;
    m_showWarningIcon = showWarningIcon;
    imageDidChange();
}

void VLRecessedButton::setItemCount(quint64 itemCount)
{
    // An unchanged count returns early and so costs no layout or repaint.
    if (m_itemCount == itemCount)
        return;
    m_itemCount = itemCount;
    imageDidChange();
}

// Both calls are needed: a count going from 9 to 10 widens the badge and with it the size hint,
// and the new number has to be drawn.
void VLRecessedButton::imageDidChange()
{
    updateGeometry();
    update();
}

bool VLRecessedButton::isEmphasized() const
{
    return isChecked() && isActiveWindow();
}

// Off gives a fixed grey, on in the active window the highlight, and on in an inactive window a
// faint tint of the text colour.
QColor VLRecessedButton::backgroundColor() const
{
    if (!isChecked())
        return recessedButtonInactiveBackground(palette());
    if (isEmphasized())
        return palette().color(QPalette::Active, QPalette::Highlight);
    return withAlpha(textColor(), 0.15);
}

// The colour of the number on a checked button's white badge. In the active window it is the
// highlight, so the digits match the bezel around the badge.
QColor VLRecessedButton::foregroundColor() const
{
    if (isEmphasized())
        return palette().color(QPalette::Active, QPalette::Highlight);
    return withAlpha(textColor(), 0.75);
}

QColor VLRecessedButton::textColor() const
{
    return palette().color(QPalette::ButtonText);
}

QFont VLRecessedButton::titleFont(bool bold) const
{
    QFont titleFont = font();
    titleFont.setBold(bold);
    return titleFont;
}

QFont VLRecessedButton::badgeFont() const
{
    QFont small = font();
    small.setBold(true);
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead. 13
    // points become 11, and 20 pixels become 17. The lower bound of 1 is there because Qt rejects
    // a pixel size of 0.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * SmallFontScale);
    else
        small.setPixelSize(std::max(1, int(std::lround(small.pixelSize() * SmallFontScale))));
    return small;
}

// The warning wins over the count, so a button with both shows no badge. A count of 0 shows none
// either.
VLRecessedButton::ImagePosition VLRecessedButton::imagePosition() const
{
    if (m_showWarningIcon)
        return ImagePosition::Left;
    return m_itemCount == 0 ? ImagePosition::None : ImagePosition::Right;
}

// The height is passed in because sizeHint asks before the button has its final one. At height 24,
// a number 13.2 wide gives a badge of 26 by 18.
QSize VLRecessedButton::imageSize(int buttonHeight) const
{
    switch (imagePosition()) {
    case ImagePosition::Left:
        return VLTemplateImage::defaultSize(WarningImageName).toSize();
    case ImagePosition::Right: {
        const qreal textWidth = QFontMetricsF(badgeFont()).horizontalAdvance(QString::number(m_itemCount));
        return {int(std::ceil(textWidth)) + 2 * BadgeTextMargin,
                std::max(0, buttonHeight - BadgeHeightInset)};
    }
    case ImagePosition::None:
        break;
    }
    return {};
}

QPixmap VLRecessedButton::imageForItemCount() const
{
    const QString text = QString::number(m_itemCount);
    const QFont font = badgeFont();
    // This has to agree with imageSize for the current height, since imageRectForBounds places the
    // badge by that size.
    const QSize size(int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 2 * BadgeTextMargin,
                     std::max(0, height() - BadgeHeightInset));
    const qreal ratio = devicePixelRatioF();
    // Allocated in device pixels and then given the ratio, so the drawing below stays in logical
    // units: at ratio 2, 26 by 18 is backed by 52 by 36 pixels.
    QPixmap badge(size * ratio);
    badge.setDevicePixelRatio(ratio);
    badge.fill(Qt::transparent);
    // A button no higher than the inset leaves no badge, and a painter cannot begin on a null
    // pixmap.
    if (size.isEmpty())
        return badge;

    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colours swap with the state: a checked button has a white badge with a coloured number,
    // an unchecked one a grey badge with a white number.
    painter.setBrush(isChecked() ? QColor(Qt::white) : backgroundColor());
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), BadgeRadius, BadgeRadius);
    painter.setFont(font);
    painter.setPen(isChecked() ? foregroundColor() : QColor(Qt::white));
    painter.drawText(QRect(BadgeTextMargin, 0, size.width() - BadgeTextMargin, size.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    return badge;
}

QPixmap VLRecessedButton::image() const
{
    switch (imagePosition()) {
    case ImagePosition::Left: {
        // A template image takes the colour of the text it stands beside on that background.
        const QColor color = isEmphasized() ? QColor(Qt::white) : textColor();
        return VLTemplateImage::pixmap(WarningImageName, VLTemplateImage::defaultSize(WarningImageName),
                                       color, devicePixelRatioF());
    }
    case ImagePosition::Right:
        return imageForItemCount();
    case ImagePosition::None:
        break;
    }
    return {};
}

// In bounds 100 wide and 24 high at the origin, a badge of 26 by 18 lands at 71, 4 and ends 3
// before the right edge. The + 1 lowers the image in line with the title, which is also moved down
// by 1.
QRect VLRecessedButton::imageRectForBounds(const QRect &bounds) const
{
    const QSize size = imageSize(bounds.height());
    if (size.isEmpty())
        return {};
    const int y = bounds.top() + (bounds.height() - size.height()) / 2 + 1;
    if (imagePosition() == ImagePosition::Left)
        return {QPoint(bounds.left() + Padding, y), size};
    // The badge sits closer to the edge than an icon would, so its margin reads as part of the badge.
    return {QPoint(bounds.right() + 1 - Padding - size.width() + 3, y), size};
}

QRect VLRecessedButton::titleRectForBounds(const QRect &bounds) const
{
    const int titleWidth = int(std::ceil(QFontMetricsF(titleFont(isChecked())).horizontalAdvance(text())));
    const QRect image = imageRectForBounds(bounds);
    int spanStart = bounds.left();
    int spanEnd = bounds.right() + 1;
    if (imagePosition() == ImagePosition::Left)
        spanStart = image.right() + 1;
    else if (imagePosition() == ImagePosition::Right)
        spanEnd = image.left();
    // The title is centred in what the image leaves free, not in the whole button. With the badge
    // at 71 and a title 40 wide, it starts at 15.
    const int x = int(std::floor(spanStart + (spanEnd - spanStart) / 2.0 - titleWidth / 2.0));
    return {x, bounds.top() + 1, titleWidth, bounds.height()};
}

QSize VLRecessedButton::sizeHint() const
{
    // Measured in bold so that turning a button on does not change its width.
    const int titleWidth = int(std::ceil(QFontMetricsF(titleFont(true)).horizontalAdvance(text())));
    const int height = fontMetrics().height() + 8;
    const QSize image = imageSize(height);
    // An image adds its own width and one more padding: a title 40 wide with a badge of 26 asks
    // for 84, without the badge for 52.
    const int imageWidth = image.isEmpty() ? 0 : image.width() + Padding;
    return {titleWidth + 2 * Padding + imageWidth, height};
}

// Equal to the hint, so a layout that honours it does not squeeze the title or the image.
QSize VLRecessedButton::minimumSizeHint() const
{
    return sizeHint();
}

void VLRecessedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect bounds = rect();
    // The base class's painting is not called, so an unchecked button that is not pressed has no
    // background at all.
    if (isChecked() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(backgroundColor());
        painter.drawRoundedRect(QRectF(bounds), BezelRadius, BezelRadius);
    }
    // Built at each paint, so that the badge has the colours of the current state and window.
    const QPixmap picture = image();
    if (!picture.isNull())
        painter.drawPixmap(imageRectForBounds(bounds).topLeft(), picture);

    painter.setFont(titleFont(isChecked()));
    painter.setPen(isChecked() ? QColor(Qt::white) : textColor());
    painter.drawText(titleRectForBounds(bounds), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text());
}

void VLRecessedButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // Activation decides isEmphasized, and through it the colours, but not the size, so a repaint
    // is enough. A new font changes the measured widths and needs the layout instead.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::PaletteChange)
        update();
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}
