#pragma once

#include "feedxml/VLFeedExtensionItemAttributes.h"

// The item's content-module values: the episode notes of "content:encoded".
class VLContentItemAttributes : public VLFeedExtensionItemAttributes
{
public:
    // "VLContentItemAttributes", the class name in keyed archives.
    static const QString ClassName;

    VLContentItemAttributes() = default;

    const QString &encoded() const { return m_encoded; }
    // Undoable: "Set Episode Note".
    void setEncoded(const QString &encoded);

    // Appends to the element one "content:encoded" element holding the text as CDATA. The item writes its
    // podcast description this way, inside its "description" element.
    void writeString(const QString &text, VLXMLWriterElement &element) const;
    // The episode notes through writeString, when there are any.
    void writeToElement(VLXMLWriterElement &item) const override;
    bool isEmpty() const override { return m_encoded.isEmpty(); }
    // "encoded" sets the episode notes; other names are ignored.
    void readElementWithName(const QString &name, const QString &value, const VLXMLElement &element) override;

    // A new object with the episode notes; no item, no undo manager.
    std::shared_ptr<VLContentItemAttributes> copy() const;

    QString className() const override { return ClassName; }
    // "encoded".
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static std::shared_ptr<VLContentItemAttributes> initWithCoder(VLKeyedUnarchiver &coder);
    static void registerCodingClass();

private:
    QString m_encoded;
};
