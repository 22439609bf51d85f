/*
 * Cuts a date to its minute by one rule in both directions: 10:42:37.500 becomes 10:42:00.000.
 */
#include "VLDateWithZeroSecondsTransformer.h"

#include <QDateTime>
#include <QTime>
#include <QTimeZone>

QVariant VLDateWithZeroSecondsTransformer::transformedValue(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QDateTime date = value.toDateTime();
    if (!date.isValid())
        return {};
    // The cut is made on the local clock, then converted back so that the result keeps the
    // incoming date's time zone.
    QDateTime local = date.toLocalTime();
    local.setTime(QTime(local.time().hour(), local.time().minute()));
    return local.toTimeZone(date.timeZone());
}

QVariant VLDateWithZeroSecondsTransformer::reverseTransformedValue(const QVariant &value)
{
    return transformedValue(value);
}
