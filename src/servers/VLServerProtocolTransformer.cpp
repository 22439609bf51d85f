/*
 * Turns a protocol number into its display name, through a function registered by name with
 * VLValueTransformer.
 */
#include "VLServerProtocolTransformer.h"

#include "platform/VLValueTransformer.h"
#include "servers/VLServer.h"

QVariant VLServerProtocolTransformer::transformedValue(const QVariant &value)
{
    bool isNumber = false;
    const qint64 protocol = value.toLongLong(&isNumber);
    if (!isNumber)
        return {};
    const QString name = VLServer::displayNameForProtocol(protocol);
    // A null name becomes an invalid QVariant, not a valid one holding a null string.
    return name.isNull() ? QVariant() : QVariant(name);
}

void VLServerProtocolTransformer::registerTransformer()
{
    VLValueTransformer::setValueTransformerForName(Name, &transformedValue);
}
