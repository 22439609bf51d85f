/*
 * Draws a warning button at the right end of a list row and reports clicks on it. Painting and
 * click handling both ask shownErrorRect where the button lies, so the area that reacts is the
 * area drawn; an empty rectangle means no button. The icon and name are left to the base cell,
 * which gets a narrower row when the button shows.
 */
#include "VLSidebarInfoCell.h"

#include "controls/VLTemplateImage.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

const QString WarningImage = QStringLiteral("SidebarWarning");
const QString WarningTemplateImage = QStringLiteral("SidebarWarningTemplate");
const QString WarningInactiveImage = QStringLiteral("SidebarWarningInactive");

} // namespace

VLSidebarInfoCell::VLSidebarInfoCell(QObject *parent) : VLImageAndTextCell(parent) {}

QSizeF VLSidebarInfoCell::errorButtonSize()
{
    return VLTemplateImage::defaultSize(WarningImage);
}

QRectF VLSidebarInfoCell::errorRectForBounds(const QRectF &bounds, const QSizeF &buttonSize)
{
    // In a row at the origin, 200 wide and 25 high, a 16 by 16 button gets x = 200 - 16 - 4 = 180
    // and y = ceil(4.5) = 5.
    const double x = bounds.x() + bounds.width() - buttonSize.width() - ErrorButtonMargin;
    const double y = bounds.y() + std::ceil((bounds.height() - buttonSize.height()) / 2);
    return {QPointF(x, y), buttonSize};
}

bool VLSidebarInfoCell::hasRoomForErrorButton(const QRectF &errorRect, double imageEnd)
{
    // The comparison is strict: after an image ending at 30, a button at 50 is left out and one at
    // 51 is shown.
    return errorRect.x() > imageEnd + MinimumGapAfterImage;
}

QString VLSidebarInfoCell::errorImageName(bool highlighted, bool activeWindow)
{
    if (highlighted)
        return WarningTemplateImage;
    return activeWindow ? WarningImage : WarningInactiveImage;
}

QRectF VLSidebarInfoCell::shownErrorRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.data(ShowErrorButtonRole).toBool())
        return {};
    const QRectF bounds = option.rect;
    const QRectF errorRect = errorRectForBounds(bounds);
    const bool hasImage = index.data(Qt::DecorationRole).isValid();
    // The pane list's icons sit in a square image area.
    const QRectF imageRect = imageRectForBounds(bounds, hasImage, bounds.height() - 2 * verticalBorder());
    // Without an icon the gap is measured from the row's left edge, as no image area is taken up.
    const double imageEnd = hasImage ? imageRect.x() + imageRect.width() : bounds.x();
    return hasRoomForErrorButton(errorRect, imageEnd) ? errorRect : QRectF();
}

void VLSidebarInfoCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const QRectF buttonRect = shownErrorRect(option, index);
    if (buttonRect.isEmpty()) {
        VLImageAndTextCell::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem rowOption = option;
    // QRect's right edge is the last pixel inside, hence the extra 1: for a button at 180 it
    // becomes 175, leaving pixels 176 to 179 free.
    rowOption.rect.setRight(int(std::floor(buttonRect.x())) - ErrorButtonMargin - 1);
    VLImageAndTextCell::paint(painter, rowOption, index);

    const bool highlighted = option.state & QStyle::State_Selected;
    const bool activeWindow = option.state & QStyle::State_Active;
    const QString name = errorImageName(highlighted, activeWindow);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Only the highlighted form is tinted, to match the selected text; the other two are drawn in
    // their own colours.
    const QPixmap image =
        highlighted ? VLTemplateImage::pixmap(name, buttonRect.size(),
                                              option.palette.color(QPalette::Active, QPalette::HighlightedText), ratio)
                    : VLTemplateImage::pixmap(name, buttonRect.size(), ratio);
    painter->drawPixmap(buttonRect.topLeft(), image);
}

bool VLSidebarInfoCell::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        const QRectF buttonRect = shownErrorRect(option, index);
        // An empty rectangle contains no point, so a row without a button never reports a click
        // here.
        if (mouse->button() == Qt::LeftButton && buttonRect.contains(mouse->position())) {
            emit errorButtonClicked(index);
            return true;
        }
    }
    // Presses, other buttons and releases beside the warning keep the base cell's handling.
    return VLImageAndTextCell::editorEvent(event, model, option, index);
}
