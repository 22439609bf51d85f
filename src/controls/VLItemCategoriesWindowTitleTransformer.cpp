/*
 * Puts the value's text into a translated title; a value with no text form leaves nothing after
 * the dash.
 */
#include "VLItemCategoriesWindowTitleTransformer.h"

#include <QCoreApplication>

QVariant VLItemCategoriesWindowTitleTransformer::transformedValue(const QVariant &value)
{
    return QCoreApplication::translate("VLItemCategoriesWindowTitleTransformer", "Item Categories - %1")
        .arg(value.toString());
}
