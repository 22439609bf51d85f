#pragma once

#include <QVariant>

// An item's number shown as text; an item without a number shows nothing.
namespace VLItemNumberTransformer {

// The number in decimal; the empty text for the not-found number, the largest signed 64-bit integer.
QVariant transformedValue(const QVariant &value);

} // namespace VLItemNumberTransformer
