/*
 * Carries one string, the creator, between the feed's XML, template defaults, keyed archives and
 * the item's model. Values from XML and from template defaults both enter through setCreator, the
 * undoable path, while copy and initWithCoder fill the field of a fresh object directly. Names and
 * keys that don't match leave the creator as it was.
 */
#include "VLDublinCoreItemAttributes.h"

#include "feedxml/VLFeedNamespaces.h"
#include "model/VLTemplateKeyTable.h"
#include "model/VLUndoableChange.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

const QString VLDublinCoreItemAttributes::ClassName = QStringLiteral("VLDublinCoreItemAttributes");

namespace {

// Serves as XML local name, template key and archive key at once, so changing it would alter the
// written feed and stop existing archives from giving their creator.
const QString CreatorKey = QStringLiteral("creator");

} // namespace

void VLDublinCoreItemAttributes::setCreator(const QString &creator)
{
    // QT_TRANSLATE_NOOP only marks the text for translation; what is passed on is still the
    // untranslated "Set Creator".
    VLUndoableChange::changeValue(*this, m_creator, creator, &VLDublinCoreItemAttributes::setCreator,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Creator"));
}

void VLDublinCoreItemAttributes::writeToElement(VLXMLWriterElement &item) const
{
    if (!m_creator.isEmpty())
        item.addElementWithPrefix(VLFeedNamespaces::DublinCorePrefix, CreatorKey, m_creator);
}

void VLDublinCoreItemAttributes::readElementWithName(const QString &name, const QString &value,
                                                     const VLXMLElement &)
{
    if (name == CreatorKey)
        setCreator(value);
}

void VLDublinCoreItemAttributes::setValueForKey(const QString &key, const QVariant &value)
{
    using Table = VLTemplateKeyTable<VLDublinCoreItemAttributes>;
    // Built on the first call and shared by all instances; the object to change is passed with
    // each lookup.
    static const Table table{Table::key(CreatorKey, &VLDublinCoreItemAttributes::setCreator)};
    // A key the table doesn't take goes to the base class, which logs it as unknown.
    if (!table.setValueForKey(*this, key, value))
        VLFeedExtensionItemAttributes::setValueForKey(key, value);
}

std::shared_ptr<VLDublinCoreItemAttributes> VLDublinCoreItemAttributes::copy() const
{
    auto copy = std::make_shared<VLDublinCoreItemAttributes>();
    // Assigned directly, not through setCreator, so making a copy is no undoable change.
    copy->m_creator = m_creator;
    return copy;
}

void VLDublinCoreItemAttributes::encodeWithCoder(VLKeyedArchiver &coder) const
{
    coder.encodeString(CreatorKey, m_creator);
}

std::shared_ptr<VLDublinCoreItemAttributes>
VLDublinCoreItemAttributes::initWithCoder(VLKeyedUnarchiver &coder)
{
    auto attributes = std::make_shared<VLDublinCoreItemAttributes>();
    attributes->m_creator = coder.decodeStringForKey(CreatorKey);
    return attributes;
}

void VLDublinCoreItemAttributes::registerCodingClass()
{
    VLCodingRegistry::registerClass(ClassName, classChain(ClassName),
                                    [](VLKeyedUnarchiver &coder) { return initWithCoder(coder); });
}
