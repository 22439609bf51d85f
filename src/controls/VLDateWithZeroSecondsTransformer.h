#pragma once

#include <QVariant>

// A date cut to the minute, as schedules fire at whole minutes.
namespace VLDateWithZeroSecondsTransformer {

// The same day, hour and minute in local time with seconds and milliseconds zero; none stays none.
QVariant transformedValue(const QVariant &value);
// The same rule.
QVariant reverseTransformedValue(const QVariant &value);

} // namespace VLDateWithZeroSecondsTransformer
