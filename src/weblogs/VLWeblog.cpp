#include "VLWeblog.h"

#include <QVariantList>

void VLWeblog::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    VLPropertyListKeeping<VLLibraryObject>::setValuesFromPropertyListRepresentation(dictionary);
    // Entries of another kind are left out rather than failing the whole record.
    m_categories.clear();
    for (const QVariant &category : dictionary.value(QStringLiteral("categories")).toList()) {
        if (category.typeId() == QMetaType::QVariantMap)
            m_categories.append(category.toMap());
    }
    m_tags.clear();
    for (const QVariant &tag : dictionary.value(QStringLiteral("tags")).toList()) {
        if (tag.typeId() == QMetaType::QString)
            m_tags.append(tag.toString());
    }
}

void VLWeblog::addTag(const QString &tag)
{
    if (m_tags.contains(tag))
        return;
    m_tags.append(tag);
    dataDidChange();
}
