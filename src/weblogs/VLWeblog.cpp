#include "VLWeblog.h"

#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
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

namespace {

const QString WeblogNameKey = QStringLiteral("name");
const QString WeblogSiteURLKey = QStringLiteral("siteURL");
const QString WeblogEndpointURLKey = QStringLiteral("endpointURL");

} // namespace

QVariantMap VLWeblog::propertyListRepresentation() const
{
    QVariantMap dictionary = VLPropertyListKeeping<VLLibraryObject>::propertyListRepresentation();
    if (m_nameIsStored)
        dictionary.insert(WeblogNameKey, m_name);
    if (!m_siteURL.isEmpty())
        dictionary.insert(WeblogSiteURLKey, m_siteURL);
    if (!m_endpointURL.isEmpty())
        dictionary.insert(WeblogEndpointURLKey, m_endpointURL);
    return dictionary;
}

void VLWeblog::setName(const QString &name)
{
    if (name == m_name && name.isNull() == m_name.isNull())
        return;
    m_name = name;
    m_nameIsStored = true;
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
    if (dictionary.contains(WeblogNameKey)) {
        m_name = dictionary.value(WeblogNameKey).toString();
        m_nameIsStored = true;
    }
    m_siteURL = dictionary.value(WeblogSiteURLKey).toUrl();
    m_endpointURL = dictionary.value(WeblogEndpointURLKey).toUrl();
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
