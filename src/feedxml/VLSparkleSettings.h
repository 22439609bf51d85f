#pragma once

#include "model/VLLibraryObject.h"
#include "platform/VLCoding.h"
#include "platform/VLObserverList.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class VLFeedAttributes;
class VLSparkleEdDSAKey;

// A feed's appcast settings: the generation of the appcast framework its readers run, whether enclosure
// signatures are made automatically, and the private DSA key file. Stored inside the per-feed record's
// property list under "sparkleSettings", not in a file of its own.
//
// The appcast's Ed25519 key pair lives in the secret store, as the generic item of the service
// edDSAKeychainService() and the account "ed25519", in either text form of VLSparkleEdDSAKey.
class VLSparkleSettings : public VLLibraryObject, public VLCoding
{
public:
    static constexpr qint64 DefaultFrameworkVersion = 3;
    // "VLSparkleSettings", the class name in keyed archives.
    static const QString ClassName;

    // "VLSparkleSettingsErrorDomain": the EdDSA key pair could not be read from the secret store.
    static const QString ErrorDomain;
    enum ErrorCode : qint64 {
        EdDSAKeyNotFoundError = 10001,
        EdDSAKeyAccessError = 10002,
        InvalidEdDSAKeyError = 10003,
    };
    // "VLSparkleEdDSAKeychainService": the setting naming the secret store's service of the key pair, the
    // appcast framework's project site ("https://sparkle-project.org") when not set.
    static const QString EdDSAKeychainServiceDefaultsKey;
    static const QString EdDSAKeychainAccount; // "ed25519"
    static QString edDSAKeychainService();

    // 1 demands a DSA signature for every enclosure not delivered over https; above 2 allows EdDSA.
    qint64 frameworkVersion() const { return m_frameworkVersion; }
    bool automaticallyGenerateEdDSASignatures() const { return m_automaticallyGenerateEdDSASignatures; }
    bool automaticallyGenerateDSASignatures() const { return m_automaticallyGenerateDSASignatures; }
    // The PEM private DSA key file; none when not chosen.
    const QString &privateDSAKeyFilePath() const { return m_privateDSAKeyFilePath; }

    // Derived values. A file exists at the key path.
    bool privateDSAKeyFileExists() const;
    // privateDSAKeyFileExists while DSA signatures are made automatically, else YES: nothing to warn of.
    bool privateDSAKeyFileExistsUIVersion() const;
    // The framework version is above 2.
    bool canGenerateEdDSASignatures() const { return m_frameworkVersion > 2; }

    // Told of every change with the key that changed, then with each derived key depending on it
    // ("privateDSAKeyFileExists", "privateDSAKeyFileExistsUIVersion", "canGenerateEdDSASignatures").
    using ChangeObserver = std::function<void(const QString &key)>;
    qint64 addChangeObserver(ChangeObserver observer);
    void removeChangeObserver(qint64 token);

    // The settings pane's check of a chosen framework version: always accepted. Choosing 2 turns automatic
    // DSA signing on, then automatic EdDSA signing off; below 2 turns automatic EdDSA signing off.
    bool validateFrameworkVersion(qint64 &frameworkVersion, VLError *error);

    // Each does nothing when the value is unchanged; otherwise it registers its inverse on the
    // application-wide undo manager and reports the change to the holding record.
    void setFrameworkVersion(qint64 frameworkVersion);
    void setAutomaticallyGenerateEdDSASignatures(bool automatically);
    void setAutomaticallyGenerateDSASignatures(bool automatically);
    void setPrivateDSAKeyFilePath(const QString &path);

    // The per-feed record holding the settings; set by the record, not an owner.
    VLFeedAttributes *feedAttributes() const { return m_feedAttributes; }
    void setFeedAttributes(VLFeedAttributes *feedAttributes) { m_feedAttributes = feedAttributes; }

    // Hands the change to the holding record, which writes the settings as part of its own file; nothing
    // while the settings are being filled from a property list.
    void dataDidChange() override;

    // Restoring neither reports changes nor leaves undo steps.
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

    // New settings (their own identifier, no record) with the same four values.
    std::shared_ptr<VLSparkleSettings> copy() const;

    QString className() const override { return ClassName; }
    // The base keys, then "frameworkVersion" (an integer), "automaticallyGenerateEdDSASignatures",
    // "automaticallyGenerateDSASignatures" and "privateDSAKeyFilePath". Decoding raises a framework
    // version below 2 (or none) to 2.
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static void registerCodingClass();

    // --- The EdDSA key pair in the secret store. Each call reads it again; callable from any thread.
    // The key pair; none with VLSparkleSettingsErrorDomain 10001 (no item), 10002 (access refused,
    // cancelled or blocked; the store's error under the underlying-error key), 10003 (not a key pair), or
    // the store's own error. Each failure but 10003 is logged.
    static std::unique_ptr<VLSparkleEdDSAKey> edDSAKey(VLError *error);
    // The public key (32 bytes) and the expanded private key (64 bytes); either may be absent.
    static bool getEdDSAPublicKey(QByteArray *publicKey, QByteArray *privateKey, VLError *error);
    // Stores the key pair of a file holding its base64 text, as the key tools export it, after checking it
    // as edDSAKey does.
    static bool importEdDSAKeyFromFile(const QString &path, VLError *error);

protected:
    VLSparkleSettings() = default;

    const VLPropertyKeyTable &propertyKeys() const override;
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    friend class VLLibraryObject;

    void registerUndo(const char *actionName, std::function<void(VLSparkleSettings &)> inverse);
    // Reports the change to the record and the observers.
    void didChange(const QString &key);

    qint64 m_frameworkVersion = DefaultFrameworkVersion;
    bool m_automaticallyGenerateEdDSASignatures = false;
    bool m_automaticallyGenerateDSASignatures = false;
    QString m_privateDSAKeyFilePath;
    VLFeedAttributes *m_feedAttributes = nullptr;
    VLObserverList<QString> m_observers;
};
