#include "VLApplicationResources.h"

#include "platform/VLPropertyList.h"

#include <QFile>

#include <mutex>

// Outside any namespace, as Q_INIT_RESOURCE requires. The resources live in a static library, whose
// registration code the linker would otherwise drop.
static void initApplicationResources()
{
    Q_INIT_RESOURCE(resources);
}

QVariant VLApplicationResources::propertyListResource(const QString &name, VLError *error)
{
    static std::once_flag once;
    std::call_once(once, initApplicationResources);

    QFile file(QStringLiteral(":/%1.plist").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        VLError::set(error, VLError::withDescription(
                                VLErrorDomain::Cocoa, 260,
                                QStringLiteral("The resource \"%1\" cannot be found.").arg(name)));
        return {};
    }
    return VLPropertyList::propertyListFromData(file.readAll(), error);
}
