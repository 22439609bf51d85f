#pragma once

#include <QColor>

// The colours of HTML syntax colouring in the light editor theme.
namespace VLColorExtensions {

// RGB 136, 18, 128: tag names.
QColor defaultHTMLTagsColor();
// RGB 153, 69, 0: attribute names.
QColor defaultHTMLAttributesColor();
// RGB 26, 26, 166: attribute values.
QColor defaultHTMLValuesColor();

} // namespace VLColorExtensions
