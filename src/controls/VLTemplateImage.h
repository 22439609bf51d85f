#pragma once

#include <QColor>
#include <QPixmap>
#include <QSizeF>
#include <QString>

// The windows' own images. Those whose names end in "Template" are masks: only their shape counts, and they
// are drawn in the colour of the text beside them, so one picture serves light and dark palettes, selected
// and unselected rows. The others are drawn in their own colours.
namespace VLTemplateImage {

// The image's own size (its SVG's width and height) in device-independent pixels; empty for an unknown
// name.
QSizeF defaultSize(const QString &name);

// The named image rendered at the size for the pixel ratio, its shape filled with the colour; a null pixmap
// for an unknown name.
QPixmap pixmap(const QString &name, const QSizeF &size, const QColor &color, qreal devicePixelRatio);
// The named image rendered at the size for the pixel ratio in its own colours; a null pixmap for an unknown
// name.
QPixmap pixmap(const QString &name, const QSizeF &size, qreal devicePixelRatio);

} // namespace VLTemplateImage
