/*
 * Reduces a path to the part after its last slash; the file need not exist.
 */
#include "VLFileDisplayNameTransformer.h"

#include <QFileInfo>

QVariant VLFileDisplayNameTransformer::transformedValue(const QVariant &value)
{
    const QString path = value.toString();
    if (path.isEmpty())
        return {};
    return QFileInfo(path).fileName();
}
