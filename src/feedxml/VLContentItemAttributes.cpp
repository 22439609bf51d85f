/*
 * Holds one item's episode notes and moves them between the model, the feed's XML and keyed
 * archives. Edits and feed reading go through the undoable setter, while copying and unarchiving
 * fill the field of a fresh object directly.
 */
#include "VLContentItemAttributes.h"

#include "feedxml/VLFeedNamespaces.h"
#include "model/VLUndoableChange.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

const QString VLContentItemAttributes::ClassName = QStringLiteral("VLContentItemAttributes");

namespace {

// Serves as XML element name and archive key alike, so changing it would also stop existing
// archives from yielding their notes.
const QString EncodedKey = QStringLiteral("encoded");

} // namespace

void VLContentItemAttributes::setEncoded(const QString &encoded)
{
    VLUndoableChange::changeValue(*this, m_encoded, encoded, &VLContentItemAttributes::setEncoded,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Episode Note"));
}

// Writes the text it is given, not the stored notes, and does not skip an empty one; that check
// belongs to writeToElement.
void VLContentItemAttributes::writeString(const QString &text, VLXMLWriterElement &element) const
{
    element.addElementWithPrefix(VLFeedNamespaces::ContentPrefix, EncodedKey).addCDATASection(text);
}

void VLContentItemAttributes::writeToElement(VLXMLWriterElement &item) const
{
    if (!m_encoded.isEmpty())
        writeString(m_encoded, item);
}

void VLContentItemAttributes::readElementWithName(const QString &name, const QString &value,
                                                  const VLXMLElement &)
{
    if (name == EncodedKey)
        setEncoded(value);
}

std::shared_ptr<VLContentItemAttributes> VLContentItemAttributes::copy() const
{
    auto copy = std::make_shared<VLContentItemAttributes>();
    // Bypasses setEncoded, so that filling the new object is not itself an undoable change.
    copy->m_encoded = m_encoded;
    return copy;
}

void VLContentItemAttributes::encodeWithCoder(VLKeyedArchiver &coder) const
{
    coder.encodeString(EncodedKey, m_encoded);
}

std::shared_ptr<VLContentItemAttributes> VLContentItemAttributes::initWithCoder(VLKeyedUnarchiver &coder)
{
    auto attributes = std::make_shared<VLContentItemAttributes>();
    attributes->m_encoded = coder.decodeStringForKey(EncodedKey);
    return attributes;
}

void VLContentItemAttributes::registerCodingClass()
{
    VLCodingRegistry::registerClass(ClassName, classChain(ClassName),
                                    [](VLKeyedUnarchiver &coder) { return initWithCoder(coder); });
}
