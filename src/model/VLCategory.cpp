#include "VLCategory.h"

#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"

const QString VLCategory::ClassName = QStringLiteral("VLCategory");

namespace {

const QString NameKey = QStringLiteral("name");
const QString DomainKey = QStringLiteral("domain");
const QString IdentifierKey = QStringLiteral("identifier");

} // namespace

VLCategory::VLCategory() : m_identifier(VLString::UUIDString()) {}

std::shared_ptr<VLCategory> VLCategory::categoryWithName(const QString &name, const QString &domain)
{
    auto category = std::make_shared<VLCategory>();
    category->setName(name);
    category->setDomain(domain);
    return category;
}

VLUndoManager *VLCategory::undoManager() const
{
    return m_undoManager ? m_undoManager : VLLibraryManager::undoManager();
}

bool VLCategory::isEmpty() const
{
    return m_name.isEmpty() && m_domain.isEmpty();
}

std::shared_ptr<VLCategory> VLCategory::copy() const
{
    return categoryWithName(m_name, m_domain);
}

void VLCategory::encodeWithCoder(VLKeyedArchiver &coder) const
{
    coder.encodeString(NameKey, m_name);
    coder.encodeString(DomainKey, m_domain);
    coder.encodeString(IdentifierKey, m_identifier);
}

std::shared_ptr<VLCategory> VLCategory::initWithCoder(VLKeyedUnarchiver &coder)
{
    auto category = std::make_shared<VLCategory>();
    category->m_name = coder.decodeStringForKey(NameKey);
    category->m_domain = coder.decodeStringForKey(DomainKey);
    const QString identifier = coder.decodeStringForKey(IdentifierKey);
    if (VLString::isUUIDString(identifier))
        category->m_identifier = identifier;
    return category;
}

void VLCategory::registerCodingClass()
{
    VLCodingRegistry::registerClass(ClassName, {ClassName, QStringLiteral("NSObject")},
                                    [](VLKeyedUnarchiver &coder) { return initWithCoder(coder); });
}
