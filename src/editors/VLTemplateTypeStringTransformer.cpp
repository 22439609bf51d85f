/*
 * Turns a template type number into the translated name of its kind. The feed and custom types
 * share one name, and a value that is not a number, or is an unknown type, gives an invalid
 * QVariant.
 */
#include "VLTemplateTypeStringTransformer.h"

#include "model/VLTemplate.h"

#include <QCoreApplication>

QVariant VLTemplateTypeStringTransformer::transformedValue(const QVariant &value)
{
    bool isNumber = false;
    // The conversion also accepts numeric text, so the flag, not the result, tells a real 0 from a
    // failed conversion.
    const qint64 type = value.toLongLong(&isNumber);
    if (!isNumber)
        return {};
    switch (type) {
    case VLTemplate::FeedTemplateType:
    case VLTemplate::CustomTemplateType:
        return QCoreApplication::translate("VLTemplateTypeStringTransformer", "Custom Template");
    case VLTemplate::StandardTemplateType:
        return QCoreApplication::translate("VLTemplateTypeStringTransformer", "Standard Template");
    case VLTemplate::DefaultTemplateType:
        return QCoreApplication::translate("VLTemplateTypeStringTransformer", "Default Template");
    default:
        return {};
    }
}
