/*
 * Holds one category of a feed or item and carries it between feed XML, keyed archives and the
 * editor. Both setters hand the change to VLUndoableChange and go on only when it reports one;
 * setName then saves the feed before it posts. Decoding fills the fields directly and so takes
 * neither step. The static validate functions clean a proposed value in place without storing it,
 * while isValid judges the name already stored.
 */
#include "VLCategory.h"

#include "model/VLFeed.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "model/VLUndoableChange.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QCoreApplication>

const QString VLCategory::ClassName = QStringLiteral("VLCategory");
const QString VLCategory::ErrorDomain = QStringLiteral("Category");

namespace {

// These strings are part of stored formats. All three name archive entries, DomainKey is also the
// XML attribute and NameKey the entry for validation errors, so changing one makes existing data
// unreadable under that key.
const QString NameKey = QStringLiteral("name");
const QString DomainKey = QStringLiteral("domain");
const QString IdentifierKey = QStringLiteral("identifier");
const QString ElementName = QStringLiteral("category");

// The value an editing field may store: one line, without characters a feed file cannot carry.
QString cleanedFieldValue(const QString &value)
{
    return VLString::stringByRemovingControlAndIllegalCharacters(VLString::stringByRemovingNewlines(value));
}

} // namespace

// The identifier is made here so that no path yields a category without one; initWithCoder may
// replace it afterwards.
VLCategory::VLCategory() : m_identifier(VLString::UUIDString()) {}

std::shared_ptr<VLCategory> VLCategory::categoryWithName(const QString &name, const QString &domain)
{
    auto category = std::make_shared<VLCategory>();
    // No feed is set yet, so the setters' saveFeed calls write nothing here.
    category->setName(name);
    category->setDomain(domain);
    return category;
}

std::shared_ptr<VLCategory> VLCategory::categoryWithElement(const VLXMLElement &element)
{
    const QString name = element.stringValue();
    // Only empty text is refused; a name made of spaces passes.
    if (name.isEmpty())
        return nullptr;
    return categoryWithName(name, element.attributeValue(DomainKey));
}

void VLCategory::writeToElement(VLXMLWriterElement &parent) const
{
    VLXMLWriterElement element = parent.addElementWithName(ElementName, m_name);
    if (!m_domain.isEmpty())
        element.setAttribute(DomainKey, m_domain);
}

void VLCategory::setName(const QString &name)
{
    // On a false answer the method ends here, with neither a save nor a notification.
    // QT_TRANSLATE_NOOP only marks the text for translation and passes the literal on unchanged.
    if (!VLUndoableChange::changeValue(*this, m_name, name, &VLCategory::setName,
                                       QT_TRANSLATE_NOOP("VLItemAttributes", "Set Category Name")))
        return;
    saveFeed();
    VLNotificationCenter::defaultCenter().postNotification(VLCategoryNameDidChangeNotification, this);
}

void VLCategory::setDomain(const QString &domain)
{
    // Unlike a name, a changed domain is not announced, so editors get no notification from here.
    if (VLUndoableChange::changeValue(*this, m_domain, domain, &VLCategory::setDomain,
                                      QT_TRANSLATE_NOOP("VLItemAttributes", "Set Category Domain")))
        saveFeed();
}

void VLCategory::saveFeed() const
{
    // Item categories have no feed: the item editor saves the item's feed when the item is put back.
    if (m_feed)
        m_feed->saveData(nullptr);
}

VLUndoManager *VLCategory::undoManager() const
{
    // The pointer is not owned: whoever set it must replace it, or set null to return to the
    // library's manager, before that manager is destroyed.
    return m_undoManager ? m_undoManager : VLLibraryManager::undoManager();
}

bool VLCategory::isEmpty() const
{
    // This is not the opposite of isValid: a category with a domain but no name is neither empty
    // nor valid.
    return m_name.isEmpty() && m_domain.isEmpty();
}

bool VLCategory::isValid(VLValidationErrors *errors) const
{
    if (!m_name.isEmpty())
        return true;
    if (errors)
        VLValidation::addError(
            *errors, NameKey,
            VLError::withDescription(
                ErrorDomain, ValidationError,
                QCoreApplication::translate("VLCategory", "Category name is empty."),
                QCoreApplication::translate("VLCategory", "Enter a name for the category.")));
    return false;
}

bool VLCategory::validateName(QString &name, VLError *error)
{
    // The cleaned text is written back before the test, so the caller's string changes even when
    // it is refused: a lone line break comes back empty, with false.
    name = cleanedFieldValue(name);
    if (!name.isEmpty())
        return true;
    VLError::set(error, VLError::withDescription(
                            ErrorDomain, ValidationError,
                            QCoreApplication::translate("VLCategory", "No category name specified.")));
    return false;
}

bool VLCategory::validateDomain(QString &domain, VLError *)
{
    domain = cleanedFieldValue(domain);
    return true;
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
    // Assigned directly, because the setters would treat reading an archive as an edit, with an
    // undo step and a notification.
    category->m_name = coder.decodeStringForKey(NameKey);
    category->m_domain = coder.decodeStringForKey(DomainKey);
    const QString identifier = coder.decodeStringForKey(IdentifierKey);
    if (VLString::isUUIDString(identifier))
        category->m_identifier = identifier;
    return category;
}

void VLCategory::registerCodingClass()
{
    // The list gives the class and then its superclass, as class records in keyed archives do.
    VLCodingRegistry::registerClass(ClassName, {ClassName, QStringLiteral("NSObject")},
                                    [](VLKeyedUnarchiver &coder) { return initWithCoder(coder); });
}
