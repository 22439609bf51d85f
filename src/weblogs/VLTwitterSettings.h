#pragma once

#include "VLFeedSharingSettings.h"

#include <memory>
#include <optional>

// A feed's Twitter sharing settings, stored whole inside its per-feed record under "twitterSettings": the
// account, and whether links are shortened through bit.ly and image links added to tweets. The bit.ly key
// lives in the secret store (generic item "Velmor bit.ly", account the bit.ly user name) and is never
// stored with the settings. Main thread only.
class VLTwitterSettings : public VLFeedSharingSettings
{
public:
    static const QString ClassName;
    // The secret store's service of the bit.ly key.
    static const QString ShortenerKeychainService;

    // New settings with the same values and a new identifier, without a record, a connection or the key
    // in memory (the copy reads it from the secret store on first use).
    std::shared_ptr<VLTwitterSettings> copy() const;
    // The record a feed keeps for sharing settings read from an older archive: these settings themselves,
    // or new Twitter settings with the account and the switch of a base record.
    static std::shared_ptr<VLTwitterSettings> settingsForArchivedRecord(
        const std::shared_ptr<VLFeedSharingSettings> &record);

    QString serviceName() const override;
    QString localizedServiceName() const override;
    // "Twitter:" and the account identifier; none without an identifier or with the empty one.
    QString keychainIdentifier() const override;

    // The three undoable setters compare first, register their inverse on the library's undo manager and
    // report the change.
    bool useURLShortener() const { return m_useURLShortener; }
    void setUseURLShortener(bool useURLShortener);
    const QString &shortenerUsername() const { return m_shortenerUsername; }
    // Also drops the key held in memory, so the next read finds the new account's key.
    void setShortenerUsername(const QString &shortenerUsername);
    bool includeImageURL() const { return m_includeImageURL; }
    void setIncludeImageURL(bool includeImageURL);

    // The key in memory, read from the secret store on first use when a user name is set; none when the
    // store has none.
    QString shortenerAPIKey() const;
    // Keeps the key in memory and, unless the settings are being updated, stores it for the user name when
    // both are set. Not undoable; no change of the settings.
    void setShortenerAPIKey(const QString &apiKey);
    bool isURLShortenerConfigured() const;

    QVariantMap propertyListRepresentation() const override;
    // Applies every known key; a key stored under "shortenerAPIKey" by earlier versions is taken last as
    // the key of the user name (the holding record then saves itself again, without it).
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

    QString className() const override { return ClassName; }
    void encodeWithCoder(VLKeyedArchiver &coder) const override;

protected:
    VLTwitterSettings() = default;

    const VLPropertyKeyTable &propertyKeys() const override;
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    friend class VLLibraryObject;

    void registerUndo(const char *actionName, std::function<void(VLTwitterSettings &)> inverse);

    bool m_useURLShortener = false;
    QString m_shortenerUsername;
    bool m_includeImageURL = false;
    // The key once read or set; nullopt until then.
    mutable std::optional<QString> m_shortenerAPIKey;
};
