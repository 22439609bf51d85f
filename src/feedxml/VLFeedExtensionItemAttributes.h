#pragma once

#include "model/VLValidationErrors.h"
#include "platform/VLCoding.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class VLFeedItem;
class VLKeyedArchiver;
class VLKeyedUnarchiver;
class VLUndoManager;
class VLXMLElement;
class VLXMLWriterElement;

// The base of an item's per-namespace attribute objects (appcast, Dublin Core, Media RSS, content). Each
// belongs to one item, which it points back to weakly, and registers its undoable changes on the undo
// manager the item hands it. Main thread only.
class VLFeedExtensionItemAttributes : public VLCoding,
                                      public std::enable_shared_from_this<VLFeedExtensionItemAttributes>
{
public:
    ~VLFeedExtensionItemAttributes() override = default;
    VLFeedExtensionItemAttributes(const VLFeedExtensionItemAttributes &) = delete;
    VLFeedExtensionItemAttributes &operator=(const VLFeedExtensionItemAttributes &) = delete;

    std::shared_ptr<VLFeedItem> feedItem() const { return m_feedItem.lock(); }
    // Stores the item, then takes its current undo manager (setUndoManager).
    void setFeedItem(const std::shared_ptr<VLFeedItem> &feedItem);
    // Tells the item of a changed value (VLFeedItem::itemValuesDidChange).
    void itemValueDidChange() const;
    VLUndoManager *undoManager() const { return m_undoManager; }
    virtual void setUndoManager(VLUndoManager *undoManager) { m_undoManager = undoManager; }

    // Appends the object's elements to an "item" element; the base class writes nothing.
    virtual void writeToElement(VLXMLWriterElement &item) const;
    // YES in the base class: there is nothing to write.
    virtual bool isEmpty() const { return true; }
    // Takes one child of a read "item" element in the object's namespace: its local name (without prefix),
    // its text content and the element itself. The base class keeps nothing.
    virtual void readElementWithName(const QString &name, const QString &value, const VLXMLElement &element);
    // Adds the object's errors; YES in the base class.
    virtual bool isValid(VLValidationErrors &errors);
    // Template defaults by key; the base class knows no key and logs each as unknown.
    virtual void setValueForKey(const QString &key, const QVariant &value);

protected:
    VLFeedExtensionItemAttributes() = default;

    // The "$classes" chain of a subclass: the class, this base, "NSObject".
    static QStringList classChain(const QString &className);

private:
    std::weak_ptr<VLFeedItem> m_feedItem;
    VLUndoManager *m_undoManager = nullptr;
};
