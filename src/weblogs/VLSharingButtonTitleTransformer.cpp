/*
 * Chooses the title by whether the value is null; the content of a non-null value plays no part.
 */
#include "VLSharingButtonTitleTransformer.h"

#include <QCoreApplication>

QVariant VLSharingButtonTitleTransformer::transformedValue(const QVariant &value)
{
    if (value.isNull())
        return QCoreApplication::translate("VLSharingButtonTitleTransformer", "Set Up...");
    return QCoreApplication::translate("VLSharingButtonTitleTransformer", "Change...");
}
