#pragma once

#include <QVariant>

// The update-check interval, in seconds, as the index of its pop-up: daily, weekly, monthly.
namespace VLSWUpdateIntervalToSecondsTransformer {

// 2592000 gives 2, 604800 gives 1, any other interval 0.
QVariant transformedValue(const QVariant &value);
// 2 gives 2592000, 1 gives 604800, any other index 86400 (daily).
QVariant reverseTransformedValue(const QVariant &value);

} // namespace VLSWUpdateIntervalToSecondsTransformer
