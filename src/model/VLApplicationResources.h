#pragma once

#include "platform/VLError.h"

#include <QString>
#include <QVariant>

// The property-list resources compiled into the program (resources/resources.qrc).
class VLApplicationResources
{
public:
    // The parsed resource "<name>.plist"; an invalid QVariant with the error when it cannot be had.
    static QVariant propertyListResource(const QString &name, VLError *error);
};
