/*
 * Copies a feed's Twitter settings, passes their changes on to the record that holds them, and
 * reads old archives by laying the decoded values over the current property list.
 */
#include "VLTwitterSettings.h"

#include "model/VLFeedAttributes.h"
#include "platform/VLKeyedUnarchiver.h"

std::shared_ptr<VLTwitterSettings> VLTwitterSettings::copy() const
{
    QVariantMap values = propertyListRepresentation();
    // Left in, the identifier would give the copy this object's identity.
    values.remove(LibraryObjectIdentifierKey);
    return VLLibraryObject::initWithPropertyListRepresentation<VLTwitterSettings>(values);
}

void VLTwitterSettings::dataDidChange()
{
    if (m_feedAttributes && !isBeingUpdated())
        m_feedAttributes->dataDidChange();
}

void VLTwitterSettings::decodeValues(VLKeyedUnarchiver &coder)
{
    QVariantMap values = propertyListRepresentation();
    const QString sendUpdatesKey = QStringLiteral("sendUpdates");
    values.insert(sendUpdatesKey, coder.decodeBoolForKey(sendUpdatesKey));
    for (const QString &key : {QStringLiteral("accountName"), QStringLiteral("accountIdentifier")}) {
        const QString value = coder.decodeStringForKey(key);
        // A null string leaves the key as it was, while an empty one is stored.
        if (!value.isNull())
            values.insert(key, value);
    }
    setValuesFromPropertyListRepresentation(values);
}
