#pragma once

#include <QVariant>

// A switch shown as a word.
namespace VLBoolToStringTransformer {

// "Yes" or "No".
QVariant transformedValue(const QVariant &value);

} // namespace VLBoolToStringTransformer
