#pragma once

#include <QVariant>

// Comma-separated text and the list of its pieces.
namespace VLArrayToStringTransformer {

// The text split at every ",", each piece trimmed of spaces and tabs (line breaks stay), empty pieces
// dropped.
QVariant transformedValue(const QVariant &value);
// The strings joined with ",".
QVariant reverseTransformedValue(const QVariant &value);

} // namespace VLArrayToStringTransformer
