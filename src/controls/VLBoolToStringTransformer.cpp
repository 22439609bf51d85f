/*
 * Turns a value into a translated word through QVariant's toBool(), so an invalid variant reads as
 * "No".
 */
#include "VLBoolToStringTransformer.h"

#include <QCoreApplication>

QVariant VLBoolToStringTransformer::transformedValue(const QVariant &value)
{
    return value.toBool() ? QCoreApplication::translate("VLBoolToStringTransformer", "Yes")
                          : QCoreApplication::translate("VLBoolToStringTransformer", "No");
}
