/*
 * Cleaning runs one way only: the reverse returns its input, and null gives an invalid QVariant,
 * not an empty name.
 */
#include "VLValidFilenameTransformer.h"

#include "model/VLStringFileNames.h"

QVariant VLValidFilenameTransformer::transformedValue(const QVariant &value)
{
    if (value.isNull())
        return {};
    return VLString::stringSanitizedForFileName(value.toString());
}

QVariant VLValidFilenameTransformer::reverseTransformedValue(const QVariant &value)
{
    return value;
}
