/*
 * Builds a square icon from one template image tinted twice, for the normal and the disabled
 * state. Colours and pixel ratio are read from the widget at the call, so the icon does not follow
 * later changes.
 */
#include "VLTemplateIcon.h"

#include "controls/VLTemplateImage.h"

#include <QWidget>

namespace VLTemplateIcon {

QIcon icon(const QString &name, const QWidget &widget, int size)
{
    const QPalette &palette = widget.palette();
    const QSizeF imageSize(size, size);
    const qreal ratio = widget.devicePixelRatioF();
    QIcon icon;
    icon.addPixmap(VLTemplateImage::pixmap(name, imageSize,
                                           palette.color(QPalette::Active, QPalette::ButtonText), ratio),
                   QIcon::Normal);
    icon.addPixmap(VLTemplateImage::pixmap(name, imageSize,
                                           palette.color(QPalette::Disabled, QPalette::ButtonText), ratio),
                   QIcon::Disabled);
    return icon;
}

} // namespace VLTemplateIcon
