#include "VLTwitterSettings.h"

#include "model/VLFeedAttributes.h"

std::shared_ptr<VLTwitterSettings> VLTwitterSettings::copy() const
{
    QVariantMap values = propertyListRepresentation();
    values.remove(LibraryObjectIdentifierKey);
    return VLLibraryObject::initWithPropertyListRepresentation<VLTwitterSettings>(values);
}

void VLTwitterSettings::dataDidChange()
{
    if (m_feedAttributes && !isBeingUpdated())
        m_feedAttributes->dataDidChange();
}
