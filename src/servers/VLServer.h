#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLPropertyListKeeping.h"
#include "model/VLUndoableChange.h"
#include "servers/VLServerDisplay.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>

// The kinds of server, stored as "protocol" in every record.
enum VLServerProtocol : qint32 {
    VLServerProtocolFTP = 0,
    VLServerProtocolSFTP = 1,
    VLServerProtocolFTPOverTLS = 2,
    // Old libraries only: no record of this kind is made from a dictionary or a file.
    VLServerProtocolMobileMe = 3,
    VLServerProtocolFileExport = 4,
    VLServerProtocolAmazonS3 = 5,
    VLServerProtocolWebDAV = 6,
};

// Posted on the main queue, after the current event, when a record's name changed; sender: the record.
extern const QString VLServerNameDidChangeNotification;
// Posted on the main queue when a record found its password (or key) in the secret store; sender: the record.
extern const QString VLServerPasswordRetrievedNotification;

// A place the user publishes to: how to reach it and where its files show on the web. Records live in the
// library's "servers" list inside the library data file and can be exported to and imported from ".vlserver"
// files. Equality is identity. Every key a record was read with is written back, unknown ones included.
//
// Secrets (password, key passphrase, S3 secret key) are held in memory only, behind a lock, and otherwise
// live in the secret store (VLKeychainHelpers); they are in no property list, file, log or debug text.
//
// Setters compare first and do nothing for the same value. The undoable ones register their inverse on the
// application-wide undo manager (main thread only; elsewhere no undo) and save the library data. While the
// record is being updated (read from the library data or a file) nothing saves, nothing touches the secret
// store and no undo is registered.
class VLServer : public VLPropertyListKeeping<VLLibraryObject>, public VLServerDisplay
{
public:
    static const QString ProtocolKey;
    // Keys of the feeds that use a record, stored on the record's side.
    static const QString InverseServerKey;           // "inverse.feeds.feedAttributes.server"
    static const QString InverseImagesServerKey;     // "inverse.feeds.feedAttributes.imagesServer"
    static const QString InverseEnclosuresServerKey; // "inverse.feeds.feedAttributes.enclosuresServer"

    // The localised "Untitled Server".
    static QString defaultServerName();
    // The display name of a protocol number ("FTP", ..., "WebDAV"); a null string for other numbers.
    static QString displayNameForProtocol(qint64 protocol);

    // A record of the class that the dictionary's "protocol" names (init, then the dictionary, keeping its
    // identifier); none and "Cannot create server for protocol: %u" for any other number.
    static std::shared_ptr<VLServer> initWithPropertyListRepresentation(const QVariantMap &dictionary);
    // A record read from a ".vlserver" file, without any init defaults and keeping the file's identifier;
    // the file's "inverse.*" arrays are dropped. None with the read or parse error; none and "Cannot create
    // server from file: %@" (error untouched) for a protocol without a record class.
    static std::shared_ptr<VLServer> serverWithFileAtURL(const QUrl &url, VLError *error);
    // The "protocol" entry of a ".vlserver" file.
    static bool getProtocolForServerFileAtURL(qint32 *protocol, const QUrl &url, VLError *error);

    // A new record of the same class with a new identifier, made by its init and filled through the public
    // setters; not added to the library.
    std::shared_ptr<VLServer> copy() const;

    const QString &name() const { return m_name; }
    void setName(const QString &name);
    virtual QUrl webAddress() const { return m_webAddress; }
    void setWebAddress(const QUrl &webAddress);
    const QString &userName() const { return m_userName; }
    virtual void setUserName(const QString &userName);
    // The held secret; subclasses look it up in the secret store while none is held.
    virtual QString password() const;
    // Holds the secret (no undo, no save); subclasses also store it.
    virtual void setPassword(const QString &password);
    virtual QString path() const { return m_path; }
    void setPath(const QString &path);
    qint32 protocol() const { return m_protocol; }
    void setProtocol(qint32 protocol);
    bool savePassword() const { return m_savePassword; }
    // No undo; saves the library data.
    void setSavePassword(bool savePassword);
    const QString &defaultFeedsPath() const { return m_defaultFeedsPath; }
    void setDefaultFeedsPath(const QString &path);
    const QString &defaultImagesPath() const { return m_defaultImagesPath; }
    void setDefaultImagesPath(const QString &path);
    const QString &defaultEnclosuresPath() const { return m_defaultEnclosuresPath; }
    void setDefaultEnclosuresPath(const QString &path);

    // The address a connection opens; none in the base.
    virtual QUrl URL() const { return {}; }
    virtual QUrl fullURL() const { return {}; }
    virtual bool isPasswordRequired() const { return true; }
    virtual QString rootPathDisplayName() const { return m_name; }
    virtual bool canHandleProtocol(qint32 protocol) const;

    // What the Servers list shows: "%@ (%@)" with the name (or the default name) and the protocol's name;
    // the web address without its scheme and outer "/" and ":", or "No Address Set"; the icon's resource
    // name; and whether the record is still unset.
    QString displayName() const override;
    QString displayAddress() const override;
    QString iconImage() const override;
    bool isEmpty() const override;

    // Saves the library data unless the record is being updated.
    void dataDidChange() override;

    // The base keys, the class's own keys and the three "inverse.*" arrays of the library's feeds.
    QVariantMap propertyListRepresentation() const override;
    // Applies the values with the record marked as being updated and undo registration paused; the
    // "inverse.*" arrays relink feeds only while the library reads its own data (VLLibraryDataScope).
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

protected:
    VLServer() = default;

    // Name set to the default server name, savePassword YES.
    void init() override;
    // The kind of a new record, for a subclass's init: no step the user could undo (undone, the record would
    // no longer match its class) and nothing to save yet.
    void setInitialProtocol(qint32 protocol) { m_protocol = protocol; }
    const VLPropertyKeyTable &propertyKeys() const override;
    // Subclasses copy their own fields after the base fields; the copy is made by init of the same class.
    virtual std::shared_ptr<VLServer> makeEmptyCopy() const = 0;
    virtual void copyValuesTo(VLServer &copy) const;

    // The shape of the undoable setters: compare (null and empty strings differ), register the inverse with
    // the action name (looked up in the translation context "VLServer"), store; answers whether the value
    // changed. The caller saves.
    template <typename T, typename V, typename Setter>
    bool changeUndoably(V &field, const V &value, Setter setter, const char *actionName)
    {
        if (VLUndoableChange::isSameValue(value, field))
            return false;
        registerInverse([setter, old = field](VLServer &self) { (static_cast<T &>(self).*setter)(old); },
                        actionName);
        field = value;
        return true;
    }

    // The held secret, guarded: connections read it on their own queues.
    QString heldPassword() const;
    void setHeldPassword(const QString &password);
    // Holds a secret found in the secret store when it differs from the held one, and then posts
    // VLServerPasswordRetrievedNotification on the main queue.
    // Const: the getters that search the store are const.
    void holdRetrievedPassword(const QString &password) const;
    // The held secret; while none is held and mayLookUp allows, the one lookUp finds in the secret store,
    // held from then on (see holdRetrievedPassword).
    QString heldOrStoredPassword(bool mayLookUp, const std::function<QString()> &lookUp) const;
    // Whether the secret store may be written or searched from a setter now: not while being updated.
    bool mayUseKeychain() const { return !isBeingUpdated(); }

    mutable std::mutex m_secretMutex;

private:
    friend class VLLibraryObject;
    void registerInverse(std::function<void(VLServer &)> inverse, const char *actionName);
    void relinkInverseFeeds(const QVariantMap &dictionary);

    QString m_name;
    QUrl m_webAddress;
    QString m_userName;
    mutable QString m_password; // guarded by m_secretMutex; the getters fill it
    QString m_path;
    qint32 m_protocol = VLServerProtocolFTP;
    bool m_savePassword = false;
    QString m_defaultFeedsPath;
    QString m_defaultImagesPath;
    QString m_defaultEnclosuresPath;
};
