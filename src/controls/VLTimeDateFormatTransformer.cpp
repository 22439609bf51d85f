/*
 * Formats a date in the default locale, read at each call; values without a valid date give an
 * invalid QVariant.
 */
#include "VLTimeDateFormatTransformer.h"

#include <QDateTime>
#include <QLocale>

QVariant VLTimeDateFormatTransformer::transformedValue(const QVariant &value)
{
    const QDateTime date = value.toDateTime();
    if (!date.isValid())
        return {};
    return QLocale().toString(date.toLocalTime(), QLocale::ShortFormat);
}
