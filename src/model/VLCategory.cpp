#include "VLCategory.h"

#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"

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
