/*
 * Translates a CSS float keyword to a pop-up index and back, comparing keywords with their case.
 */
#include "VLFloatStyleTransformer.h"

#include <QString>

QVariant VLFloatStyleTransformer::transformedValue(const QVariant &value)
{
    const QString keyword = value.toString();
    if (keyword == u"left")
        return 1;
    if (keyword == u"right")
        return 2;
    return 0;
}

QVariant VLFloatStyleTransformer::reverseTransformedValue(const QVariant &value)
{
    switch (value.toLongLong()) {
    case 1:
        return QStringLiteral("left");
    case 2:
        return QStringLiteral("right");
    // Index 0 gives a null value and not the word "none", so "none" does not survive a round trip.
    default:
        return {};
    }
}
