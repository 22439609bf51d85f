#pragma once

#include <QColor>
#include <QPixmap>
#include <QSizeF>
#include <QString>

// Images whose names end in "Template" are masks: only their shape counts, and they are drawn in the colour
// of the text beside them, so one picture serves light and dark palettes, selected and unselected rows.
namespace VLTemplateImage {

// The image's own size (its SVG's width and height) in device-independent pixels; empty for an unknown
// name.
QSizeF defaultSize(const QString &name);

// The named image rendered at the size for the pixel ratio, its shape filled with the colour; a null pixmap
// for an unknown name.
QPixmap pixmap(const QString &name, const QSizeF &size, const QColor &color, qreal devicePixelRatio);

} // namespace VLTemplateImage
