#pragma once

#include <QVariant>

// A colour component (0 to 1) shown on the 0 to 255 scale of the colour fields.
namespace VLColorComponentValueTransformer {

// floor(component x 255), as a floating-point number.
QVariant transformedValue(const QVariant &value);
// The value / 255, as a floating-point number.
QVariant reverseTransformedValue(const QVariant &value);

} // namespace VLColorComponentValueTransformer
