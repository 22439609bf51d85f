/*
 * Turns a value into a translated menu title by its truth; an invalid QVariant counts as false.
 */
#include "VLInfoMenuTitleTransformer.h"

#include <QCoreApplication>

QVariant VLInfoMenuTitleTransformer::transformedValue(const QVariant &value)
{
    return value.toBool() ? QCoreApplication::translate("VLInfoMenuTitleTransformer", "Hide Feed Info")
                          : QCoreApplication::translate("VLInfoMenuTitleTransformer", "Show Feed Info");
}
