#include "VLWeblog.h"

#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLPropertyKeyTable.h"
#include "model/VLURLExtensions.h"

#include <QCoreApplication>
#include <QVariantList>

std::shared_ptr<VLWeblog> VLWeblog::weblog()
{
    return VLLibraryObject::create<VLWeblog>();
}

QString VLWeblog::defaultServerName()
{
    return QCoreApplication::translate("VLWeblog", "Untitled Blog");
}

void VLWeblog::init()
{
    VLPropertyListKeeping::init();
    m_name = defaultServerName();
}

std::shared_ptr<VLWeblog> VLWeblog::copy() const
{
    QVariantMap dictionary = propertyListRepresentation();
    dictionary.remove(LibraryObjectIdentifierKey);
    return VLLibraryObject::initWithPropertyListRepresentation<VLWeblog>(dictionary);
}

const VLPropertyKeyTable &VLWeblog::propertyKeys() const
{
    static const VLPropertyKeyTable table(&baseKeyTable(),
                                          {
                                              vlProperty("name", &VLWeblog::name, &VLWeblog::setName),
                                              vlProperty("siteURL", &VLWeblog::siteURL, &VLWeblog::setSiteURL),
                                              vlProperty("endpointURL", &VLWeblog::endpointURL,
                                                         &VLWeblog::setEndpointURL),
                                          });
    return table;
}

void VLWeblog::setName(const QString &name)
{
    if (name == m_name && name.isNull() == m_name.isNull())
        return;
    m_name = name;
    dataDidChange();
}

void VLWeblog::setSiteURL(const QUrl &siteURL)
{
    if (siteURL == m_siteURL)
        return;
    m_siteURL = siteURL;
    dataDidChange();
}

void VLWeblog::setEndpointURL(const QUrl &endpointURL)
{
    if (endpointURL == m_endpointURL)
        return;
    m_endpointURL = endpointURL;
    dataDidChange();
}

QString VLWeblog::displayAddress() const
{
    if (m_siteURL.isEmpty())
        return QCoreApplication::translate("VLWeblog", "No Address Set");
    return VLURLExtensions::displayStringWithoutScheme(m_siteURL);
}

bool VLWeblog::isEmpty() const
{
    return m_name == defaultServerName() && m_siteURL.isEmpty() && m_endpointURL.isEmpty();
}

void VLWeblog::dataDidChange()
{
    if (isBeingUpdated())
        return;
    if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library())
        library->dataDidChange();
}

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
