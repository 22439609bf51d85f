#pragma once

#include "model/VLLibraryObject.h"

#include <QString>

#include <functional>
#include <memory>

class VLFeedAttributes;

// A feed's appcast settings: the generation of the appcast framework its readers run, whether enclosure
// signatures are made automatically, and the private DSA key file. Stored inside the per-feed record's
// property list under "sparkleSettings", not in a file of its own.
class VLSparkleSettings : public VLLibraryObject
{
public:
    static constexpr qint64 DefaultFrameworkVersion = 3;

    // 1 demands a DSA signature for every enclosure not delivered over https; above 2 allows EdDSA.
    qint64 frameworkVersion() const { return m_frameworkVersion; }
    bool automaticallyGenerateEdDSASignatures() const { return m_automaticallyGenerateEdDSASignatures; }
    bool automaticallyGenerateDSASignatures() const { return m_automaticallyGenerateDSASignatures; }
    // The PEM private DSA key file; none when not chosen.
    const QString &privateDSAKeyFilePath() const { return m_privateDSAKeyFilePath; }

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

protected:
    VLSparkleSettings() = default;

    const VLPropertyKeyTable &propertyKeys() const override;

private:
    friend class VLLibraryObject;

    void registerUndo(const char *actionName, std::function<void(VLSparkleSettings &)> inverse);

    qint64 m_frameworkVersion = DefaultFrameworkVersion;
    bool m_automaticallyGenerateEdDSASignatures = false;
    bool m_automaticallyGenerateDSASignatures = false;
    QString m_privateDSAKeyFilePath;
    VLFeedAttributes *m_feedAttributes = nullptr;
};
