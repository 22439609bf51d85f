/*
 * Formats a number for display; a value that cannot be read as a number becomes 0 and shows "0",
 * not the empty text.
 */
#include "VLItemNumberTransformer.h"

#include <QString>

#include <limits>

QVariant VLItemNumberTransformer::transformedValue(const QVariant &value)
{
    const qint64 number = value.toLongLong();
    if (number == std::numeric_limits<qint64>::max())
        return QString();
    return QString::number(number);
}
