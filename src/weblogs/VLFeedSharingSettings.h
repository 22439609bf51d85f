#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLPropertyListKeeping.h"
#include "platform/VLCoding.h"

#include <QSet>
#include <QString>

#include <memory>

class VLFeedAttributes;
class VLSharingConnection;

// What any sharing service keeps per feed: the account the feed posts with and whether newly published
// items are announced automatically. Stored inside the feed's record; the settings write back every key
// they were read with. The base record answers no service; VLTwitterSettings is the one service. Main
// thread only.
class VLFeedSharingSettings : public VLPropertyListKeeping<VLLibraryObject>, public VLCoding
{
public:
    static const QString ClassName;

    bool sendUpdates() const { return m_sendUpdates; }
    void setSendUpdates(bool sendUpdates);
    // The account's screen name, as the service reported it; none when no account is set up.
    const QString &accountName() const { return m_accountName; }
    void setAccountName(const QString &accountName);
    // The account's numeric identifier as a decimal string; set by a successful authorization.
    const QString &accountIdentifier() const { return m_accountIdentifier; }
    void setAccountIdentifier(const QString &accountIdentifier);

    // An account has been authorized: an identifier is set, the empty one included.
    bool canSendUpdates() const { return !m_accountIdentifier.isNull(); }
    virtual QString serviceName() const { return {}; }
    virtual QString localizedServiceName() const { return {}; }
    virtual QString keychainIdentifier() const { return {}; }

    // The connection the sharing settings pane keeps while it authorizes or checks; not stored.
    const std::shared_ptr<VLSharingConnection> &connection() const { return m_connection; }
    void setConnection(std::shared_ptr<VLSharingConnection> connection) { m_connection = std::move(connection); }
    // The record that holds the settings and writes them; not an owner.
    VLFeedAttributes *feedAttributes() const { return m_feedAttributes; }
    void setFeedAttributes(VLFeedAttributes *feedAttributes) { m_feedAttributes = feedAttributes; }

    // The settings have no file of their own: the holding record saves the change, unless the settings are
    // being updated or have no record.
    void dataDidChange() override;

    // Keyed archives: the three values, nothing of the library object (a decoded record has a new
    // identifier). The classes an unarchiver needs, registered on first use; older archives name the base
    // record "VLFeedAnnouncementSettings".
    QString className() const override { return ClassName; }
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static const QSet<QString> &archivedClasses();

    // Copies the stored values of the base record; neither the connection nor the record.
    void copySharingValuesTo(VLFeedSharingSettings &copy) const;

protected:
    VLFeedSharingSettings() = default;

    const VLPropertyKeyTable &propertyKeys() const override;
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    friend class VLLibraryObject;

    bool m_sendUpdates = false;
    QString m_accountName;
    QString m_accountIdentifier;
    std::shared_ptr<VLSharingConnection> m_connection;
    VLFeedAttributes *m_feedAttributes = nullptr;
};
