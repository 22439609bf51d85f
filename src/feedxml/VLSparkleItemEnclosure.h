#pragma once

#include "model/VLItemEnclosure.h"
#include "platform/VLError.h"

#include <QStringList>

// The enclosure of an appcast item: the base enclosure plus the release's version, signatures, delta source
// and operating system, written as "sparkle:" attributes of the "enclosure" element.
class VLSparkleItemEnclosure : public VLItemEnclosure
{
public:
    // "VLSparkleItemEnclosure", the class name in keyed archives.
    static const QString ClassName;

    // "Sparkle": the domain of the appcast validation errors (10001).
    static const QString ErrorDomain;
    enum ErrorCode : qint64 { InvalidSparkleEnclosureError = 10001 };

    VLSparkleItemEnclosure() = default;

    // A new enclosure from an "enclosure" element: the base values, then each appcast attribute
    // ("sparkle:version" ... "sparkle:os"); an absent one leaves its value none, an empty one "".
    static std::shared_ptr<VLSparkleItemEnclosure> enclosureWithElement(const VLXMLElement &element);
    // Takes the "sparkle:version" and "sparkle:shortVersionString" children of an item element, as newer
    // appcast generators write them, for each value the enclosure's attributes did not give.
    void readItemLevelVersionsFromElement(const VLXMLElement &item);

    // The enclosure itself when it already is an appcast enclosure; otherwise a new one with its url, type,
    // length, undo manager and item. None for none.
    static std::shared_ptr<VLSparkleItemEnclosure>
    sparkleEnclosureWithEnclosure(const std::shared_ptr<VLItemEnclosure> &enclosure);
    // For an appcast enclosure a new plain one with its url, type, length, undo manager and item (the
    // appcast values are dropped); any other enclosure unchanged.
    static std::shared_ptr<VLItemEnclosure>
    itemEnclosureWithSparkleEnclosure(const std::shared_ptr<VLItemEnclosure> &enclosure);

    // Undoable on the enclosure's undo manager; saving is left to the item's editor: "Set Version", "Set
    // Short Version Name", "Set DSA Signature", "Set EdDSA Signature", "Set Delta From", "Set Operating
    // System".
    const QString &version() const { return m_version; }
    void setVersion(const QString &version);
    const QString &shortVersionString() const { return m_shortVersionString; }
    void setShortVersionString(const QString &shortVersionString);
    const QString &DSASignature() const { return m_DSASignature; }
    void setDSASignature(const QString &signature);
    const QString &edDSASignature() const { return m_edDSASignature; }
    void setEdDSASignature(const QString &signature);
    const QString &deltaFrom() const { return m_deltaFrom; }
    void setDeltaFrom(const QString &deltaFrom);
    const QString &operatingSystem() const { return m_operatingSystem; }
    void setOperatingSystem(const QString &operatingSystem);
    // The completions of the operating-system field: "macos", "windows", "linux".
    static QStringList operatingSystemValues();
    // The values the editor binds, by the archive keys; an unknown key is logged ("Key = %@") and answers
    // none.
    QVariant valueForKey(const QString &key) const;

    // The base checks; "No enclosure details specified." under "url" when only appcast values are set;
    // for appcasts read by framework version 1 (the feed's appcast settings), a DSA signature under
    // "DSASignature" unless the enclosure comes over https.
    bool isValid(VLValidationErrors *errors) const override;

    // --- Signatures of the local enclosure file, callable from a worker: the caller reads what they need
    // from the item on the main thread first (privateDSAKeyFilePath(), or nothing for EdDSA).
    // The DSA key file of the enclosure's feed (item, feed, record, appcast settings); none without one.
    QString privateDSAKeyFilePath() const;
    // The base64 DSA signature, or none with the reason in the log (VLSparkleDSASigner).
    static QString generateDSASignatureForFile(const QString &path, const QString &privateDSAKeyFilePath);
    QString generateDSASignatureForFile(const QString &path) const;
    // The base64 Ed25519 signature with the key pair of the secret store, or none with the error of the
    // store (VLSparkleSettings::edDSAKey), of the file system or of the signer.
    static QString generateEdDSASignatureForFile(const QString &path, VLError *error);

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

protected:
    // The appcast attributes that are not empty, in the order above.
    void writeExtraAttributes(VLXMLWriterElement &enclosure) const override;

private:
    // One appcast value: its archive and editor key, its attribute name without the prefix, its field.
    struct AppcastValue
    {
        QString key;
        QString attributeName;
        QString VLSparkleItemEnclosure::*field;
    };
    // The six values in the order the attributes are written.
    static const QList<AppcastValue> &appcastValues();

    QString m_version;
    QString m_shortVersionString;
    QString m_DSASignature;
    QString m_edDSASignature;
    QString m_deltaFrom;
    QString m_operatingSystem;
};
