#pragma once

#include "model/VLItemEnclosure.h"

// The enclosure of an appcast item: the base enclosure plus the release's version, signatures, delta source
// and operating system, written as "sparkle:" attributes of the "enclosure" element.
class VLSparkleItemEnclosure : public VLItemEnclosure
{
public:
    // "VLSparkleItemEnclosure", the class name in keyed archives.
    static const QString ClassName;

    VLSparkleItemEnclosure() = default;

    // The enclosure itself when it already is an appcast enclosure; otherwise a new one with its url, type,
    // length, undo manager and item. None for none.
    static std::shared_ptr<VLSparkleItemEnclosure>
    sparkleEnclosureWithEnclosure(const std::shared_ptr<VLItemEnclosure> &enclosure);
    // For an appcast enclosure a new plain one with its url, type, length, undo manager and item (the
    // appcast values are dropped); any other enclosure unchanged.
    static std::shared_ptr<VLItemEnclosure>
    itemEnclosureWithSparkleEnclosure(const std::shared_ptr<VLItemEnclosure> &enclosure);

    const QString &version() const { return m_version; }
    void setVersion(const QString &version) { m_version = version; }
    const QString &shortVersionString() const { return m_shortVersionString; }
    void setShortVersionString(const QString &shortVersionString)
    {
        m_shortVersionString = shortVersionString;
    }
    const QString &DSASignature() const { return m_DSASignature; }
    void setDSASignature(const QString &signature) { m_DSASignature = signature; }
    const QString &edDSASignature() const { return m_edDSASignature; }
    void setEdDSASignature(const QString &signature) { m_edDSASignature = signature; }
    const QString &deltaFrom() const { return m_deltaFrom; }
    void setDeltaFrom(const QString &deltaFrom) { m_deltaFrom = deltaFrom; }
    const QString &operatingSystem() const { return m_operatingSystem; }
    void setOperatingSystem(const QString &operatingSystem) { m_operatingSystem = operatingSystem; }

    // The base test, and all six appcast strings empty.
    bool isEmpty() const override;
    std::shared_ptr<VLItemEnclosure> copy() const override;
    // The base keys and the six appcast values under their archive keys ("version" ... "operatingSystem").
    void setValueForKey(const QString &key, const QVariant &value) override;

    QString className() const override { return ClassName; }
    // The base keys, then "version", "shortVersionString", "DSASignature", "edDSASignature", "deltaFrom",
    // "operatingSystem".
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static std::shared_ptr<VLSparkleItemEnclosure> initWithCoder(VLKeyedUnarchiver &coder);
    static void registerCodingClass();

private:
    QString m_version;
    QString m_shortVersionString;
    QString m_DSASignature;
    QString m_edDSASignature;
    QString m_deltaFrom;
    QString m_operatingSystem;
};
