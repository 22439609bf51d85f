/*
 * Ties an extension object to its item and supplies the defaults its subclasses fall back on. The
 * item is held weakly and the undo manager as a plain pointer taken when the item is set.
 */
#include "VLFeedExtensionItemAttributes.h"

#include "model/VLFeedItem.h"
#include "model/VLTemplateKeyTable.h"

void VLFeedExtensionItemAttributes::setFeedItem(const std::shared_ptr<VLFeedItem> &feedItem)
{
    // Stored before the virtual setUndoManager runs, so an override already sees the new item. A
    // null item clears both.
    m_feedItem = feedItem;
    setUndoManager(feedItem ? feedItem->undoManager() : nullptr);
}

void VLFeedExtensionItemAttributes::itemValueDidChange() const
{
    // Does nothing once the item is gone or before one is set.
    if (const std::shared_ptr<VLFeedItem> item = m_feedItem.lock())
        item->itemValuesDidChange();
}

void VLFeedExtensionItemAttributes::writeToElement(VLXMLWriterElement &) const {}

void VLFeedExtensionItemAttributes::readElementWithName(const QString &, const QString &,
                                                        const VLXMLElement &)
{
}

bool VLFeedExtensionItemAttributes::isValid(VLValidationErrors &errors)
{
    Q_UNUSED(errors);
    return true;
}

void VLFeedExtensionItemAttributes::setValueForKey(const QString &key, const QVariant &value)
{
    Q_UNUSED(value);
    VLTemplateKeyTable<VLFeedExtensionItemAttributes>::logUnknownKey(key);
}

QStringList VLFeedExtensionItemAttributes::classChain(const QString &className)
{
    // Ordered from the most derived class to the root.
    return {className, QStringLiteral("VLFeedExtensionItemAttributes"), QStringLiteral("NSObject")};
}
