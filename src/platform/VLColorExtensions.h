#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

// The colours of HTML syntax colouring, the frame and separator lines of our own views, and colours as CSS
// writes them in hexadecimal.
namespace VLColorExtensions {

// The light editor theme. RGB 136, 18, 128: tag names.
QColor defaultHTMLTagsColor();
// RGB 153, 69, 0: attribute names.
QColor defaultHTMLAttributesColor();
// RGB 26, 26, 166: attribute values.
QColor defaultHTMLValuesColor();

// The dark editor theme. RGB 245, 61, 233: tag names.
QColor defaultDarkHTMLTagsColor();
// RGB 250, 151, 69: attribute names.
QColor defaultDarkHTMLAttributesColor();
// RGB 153, 153, 252: attribute values.
QColor defaultDarkHTMLValuesColor();

// The frame around a view: white 0.75. There are no textured windows here, so the view does not change it.
QColor frameColorForView(const QWidget *view);

// The colour of every one-pixel separator line of the program's own views, taken from the palette so that
// it reads on light and dark palettes alike.
QColor separatorColor(const QPalette &palette);

// A colour from hexadecimal digits without "#": one or two digits are a grey, three are CSS's short form
// (each digit doubled), six are red, green and blue. Any other length, or any character that is not a
// hexadecimal digit, logs and answers black; no string is ever read only in part.
QColor colorWithHexString(const QString &string, qreal alpha);

// "#rrggbb" in lower case; a null string for an invalid colour. The alpha is not written.
QString hexString(const QColor &color);

} // namespace VLColorExtensions
