/*
 * Maps interval seconds to a pop-up index and back by exact match, so 90000 seconds gives index 0,
 * which turns back into 86400: an interval outside the three is not kept.
 */
#include "VLSWUpdateIntervalToSecondsTransformer.h"

namespace {

constexpr qint64 Day = 86400;
constexpr qint64 Week = 604800;
constexpr qint64 Month = 2592000;

} // namespace

QVariant VLSWUpdateIntervalToSecondsTransformer::transformedValue(const QVariant &value)
{
    switch (value.toLongLong()) {
    case Month:
        return 2;
    case Week:
        return 1;
    default:
        return 0;
    }
}

QVariant VLSWUpdateIntervalToSecondsTransformer::reverseTransformedValue(const QVariant &value)
{
    switch (value.toLongLong()) {
    case 2:
        return Month;
    case 1:
        return Week;
    default:
        return Day;
    }
}
