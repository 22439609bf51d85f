/*
 * Picks a text colour from a truth value; a null value counts as false and gives red.
 */
#include "VLFileExistsColorTransformer.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

QVariant VLFileExistsColorTransformer::transformedValue(const QVariant &value)
{
    if (value.toBool())
        return QGuiApplication::palette().color(QPalette::Text);
    return QColor(Qt::red);
}
