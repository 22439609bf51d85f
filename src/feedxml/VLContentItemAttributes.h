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

    bool isEmpty() const override { return m_encoded.isEmpty(); }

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
