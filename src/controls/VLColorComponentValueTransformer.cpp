/*
 * Scales by 255 and floors, so 1.0 gives 255 and 0.5 (127.5) gives 127, which reads back as about
 * 0.498.
 */
#include "VLColorComponentValueTransformer.h"

#include <cmath>

QVariant VLColorComponentValueTransformer::transformedValue(const QVariant &value)
{
    return std::floor(value.toDouble() * 255.0);
}

QVariant VLColorComponentValueTransformer::reverseTransformedValue(const QVariant &value)
{
    return value.toDouble() / 255.0;
}
