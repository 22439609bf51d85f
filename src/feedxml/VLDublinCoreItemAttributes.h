#pragma once

#include "feedxml/VLFeedExtensionItemAttributes.h"

// The item's Dublin Core values: "dc:creator".
class VLDublinCoreItemAttributes : public VLFeedExtensionItemAttributes
{
public:
    // "VLDublinCoreItemAttributes", the class name in keyed archives.
    static const QString ClassName;

    VLDublinCoreItemAttributes() = default;

    const QString &creator() const { return m_creator; }
    // Undoable: "Set Creator".
    void setCreator(const QString &creator);

    // "dc:creator" with the creator, when there is one.
    void writeToElement(VLXMLWriterElement &item) const override;
    bool isEmpty() const override { return m_creator.isEmpty(); }
    // "creator" sets the creator; other names ("date" among them) are ignored.
    void readElementWithName(const QString &name, const QString &value, const VLXMLElement &element) override;
    // "creator".
    void setValueForKey(const QString &key, const QVariant &value) override;

    // A new object with the creator; no item, no undo manager.
    std::shared_ptr<VLDublinCoreItemAttributes> copy() const;

    QString className() const override { return ClassName; }
    // "creator".
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static std::shared_ptr<VLDublinCoreItemAttributes> initWithCoder(VLKeyedUnarchiver &coder);
    static void registerCodingClass();

private:
    QString m_creator;
};
