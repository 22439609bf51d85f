/*
 * Reads a property list from Qt's resource system by its bare name, reporting a missing resource
 * or a parsing failure through the caller's error.
 */
#include "VLApplicationResources.h"

#include "platform/VLEngineResources.h"
#include "platform/VLPropertyList.h"

#include <QFile>

QVariant VLApplicationResources::propertyListResource(const QString &name, VLError *error)
{
    // Has to precede the open, since ":/" paths resolve only to registered resources.
    VLEngineResources::ensureRegistered();

    QFile file(QStringLiteral(":/%1.plist").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        VLError::set(error, VLError::withDescription(
                                VLErrorDomain::Cocoa, 260,
                                QStringLiteral("The resource \"%1\" cannot be found.").arg(name)));
        return {};
    }
    return VLPropertyList::propertyListFromData(file.readAll(), error);
}
