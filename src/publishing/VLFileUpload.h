#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLValidationErrors.h"
#include "platform/VLCoding.h"
#include "platform/VLCodingRegistry.h"

#include <QByteArray>
#include <QDateTime>
#include <QIcon>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QMimeType;
class VLFeed;
class VLFeedAttributes;
class VLServer;
class VLUndoManager;

// Whether the library lies in its default location, asked of the library manager when first needed and
// then kept: one validation pass checks the upload records of many items.
class VLUploadLibraryLocation
{
public:
    bool libraryIsInDefaultLocation() const;

private:
    mutable std::optional<bool> m_isInDefaultLocation;
};

// The upload record of one local file: the server it goes to, the folder and file name there, when it was
// last uploaded and whether it goes up with the next publish. Stored inside the record of its owner (an
// item's record, a feed's), never in a file of its own; subclasses tie it to that owner and take their
// defaults from the owner's feed. Main thread only.
class VLFileUpload : public VLLibraryObject, public VLCoding
{
public:
    static const QString ClassName;
    // "File Upload": the domain of isValid's error.
    static const QString ErrorDomain;
    enum ErrorCode : qint64 { LocalFileNotFoundError = 10001 };

    static const QString AliasDataKey;
    static const QString LastKnownFilenameKey;
    static const QString ServerFilenameKey;
    static const QString ServerPathKey;
    static const QString DateLastUploadedKey;
    static const QString UploadNextTimeKey;
    static const QString ServerKey;

    // A new record of the class for the file at the path: fresh identifier, then setLocalFilename.
    template <typename T> static std::shared_ptr<T> uploadWithPath(const QString &path)
    {
        std::shared_ptr<T> upload = VLLibraryObject::create<T>();
        upload->setLocalFilename(path);
        return upload;
    }
    // A plain record for the file at the path, as for a one-off transfer.
    static std::shared_ptr<VLFileUpload> fileUploadWithPath(const QString &path)
    {
        return uploadWithPath<VLFileUpload>(path);
    }

    // --- The local file. There are no file bookmarks here: aliasData is kept as read (and written back
    // unchanged, so other installations sharing the library keep theirs) and the file is found by
    // lastKnownFilename.
    // The path of the local file; the empty string when there is none.
    QString localFilename() const;
    // A non-empty path chooses the file: no bookmark (one from elsewhere would name the old file), a new
    // server file name made from it, no upload date, marked for the next upload. An empty path clears only
    // aliasData.
    void setLocalFilename(const QString &path);
    bool localFileExists() const;
    // A file URL of localFilename; empty when there is none.
    QUrl localFileURL() const;
    // The local file's modification date; invalid when no file is there.
    QDateTime dateFileModified() const;
    // The file's name when it exists; else "File Not Found", after the name and " - " when there is a path.
    QString displayName() const;
    // The desktop's icon for the type of the local file (its name, and its contents when it exists).
    QIcon iconImage() const;
    // The desktop theme's icon for files of the type.
    static QIcon iconImageForMimeType(const QMimeType &type);
    const QByteArray &aliasData() const { return m_aliasData; }
    // Marks the record changed when the bytes differ.
    void setAliasData(const QByteArray &aliasData);
    const QString &lastKnownFilename() const { return m_lastKnownFilename; }
    void setLastKnownFilename(const QString &filename) { m_lastKnownFilename = filename; }

    // --- The place on the server. These setters only store: the owner that changes them saves itself.
    // The record's own server (shared with the library, not owned); none: the owner's default.
    const std::shared_ptr<VLServer> &server() const { return m_server; }
    // Only stores here; an enclosure's and a thumbnail's are undoable and move the file to the new server's
    // default folder.
    virtual void setServer(std::shared_ptr<VLServer> server) { m_server = std::move(server); }
    // The server the file really goes to.
    virtual std::shared_ptr<VLServer> actualServer() const { return m_server; }
    // Folder on the server below its site path; may be empty.
    const QString &serverPath() const { return m_serverPath; }
    void setServerPath(const QString &path) { m_serverPath = path; }
    const QString &serverFilename() const { return m_serverFilename; }
    void setServerFilename(const QString &filename) { m_serverFilename = filename; }
    // serverPath and serverFilename joined by "/"; null while serverFilename is empty.
    QString fullServerFilename() const;
    // The folder a new upload of this kind gets; null here.
    virtual QString defaultServerPath() const { return {}; }
    // The folder this kind of file goes to on the server when the record names no server of its own; null
    // here.
    virtual QString defaultPathForServer(const VLServer &server) const
    {
        Q_UNUSED(server);
        return {};
    }
    // The public URL of the uploaded file: the actual server's web address (or, for records owned by a
    // feed, the feed's link when there is no server) with serverPath and the file name appended to its
    // path; empty when there is neither.
    virtual QUrl fileURLOnServer() const;

    // --- Upload state.
    const QDateTime &dateLastUploaded() const { return m_dateLastUploaded; }
    // Marks the record changed when the date differs.
    void setDateLastUploaded(const QDateTime &date);
    bool uploadNextTime() const { return m_uploadNextTime; }
    // A change is stored and saved with the record's owner; subclasses make it undoable.
    virtual void setUploadNextTime(bool uploadNextTime);
    // The record's own undo manager when one was set, else the application-wide one.
    virtual VLUndoManager *undoManager() const;
    void setUndoManager(VLUndoManager *undoManager) { m_undoManager = undoManager; }

    // NO, with an error under "localFilename", only for a record marked for upload whose local file is
    // gone while the library is in its default location.
    bool isValid(VLValidationErrors &errors) const;
    // The same check, taking the library's location from the pass that checks many records.
    bool isValid(VLValidationErrors &errors, const VLUploadLibraryLocation &location) const;

    // An independent record of the same class with a new identifier; the undo manager is not copied.
    virtual std::shared_ptr<VLFileUpload> copy() const;

    // Every key always present, null ("$VLNULL$" once serialised) for what is missing; "server" is the
    // server's identifier. Restoring finds the server in the current library and keeps the stored
    // upload mark as it is, without saving or undo.
    QVariantMap propertyListRepresentation() const override;
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;
    // Hands the change to the owner's record, which saves it; nothing while being updated or without one.
    void dataDidChange() override;

    QString className() const override { return ClassName; }
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static void registerCodingClass();

protected:
    VLFileUpload() = default;

    // Stored inside its owner's record: there is no file of its own to present.
    bool presentsOwnFile() const override { return false; }
    const VLPropertyKeyTable &propertyKeys() const override;
    void decodeValues(VLKeyedUnarchiver &coder) override;
    // Registers a class of the family under the first name of its "$classes" chain, together with the
    // stand-in through which archived records name their server.
    template <typename T> static void registerUploadClass(const QStringList &classChain)
    {
        registerArchivedServerClasses();
        VLCodingRegistry::registerClass(classChain.first(), classChain, [](VLKeyedUnarchiver &coder) {
            return VLCodingPointer(VLLibraryObject::initWithCoder<T>(coder));
        });
    }

    // The record that stores this one and saves it; none for a record of its own.
    virtual std::shared_ptr<VLLibraryObject> owningRecord() const { return nullptr; }
    // The feed whose link stands in for a missing server in fileURLOnServer; none here.
    virtual VLFeed *owningFeed() const { return nullptr; }
    using FeedServerGetter = const std::shared_ptr<VLServer> &(VLFeedAttributes::*)() const;
    // The owning feed's server for this kind of file (the getter), else the feed's server; none without a
    // feed.
    std::shared_ptr<VLServer> feedDefaultServer(FeedServerGetter kindServer) const;
    // The record's own server, else feedDefaultServer.
    std::shared_ptr<VLServer> serverOrFeedServer(FeedServerGetter kindServer) const;
    // For the upload settings' check of a chosen server: the feed's default for this kind of file becomes
    // none, so that the record keeps following the feed. Always YES.
    bool validateServerFollowingFeed(std::shared_ptr<VLServer> &server, FeedServerGetter kindServer) const;
    // Undoable on undoManager ("Set Server"): stores the server, moves the file to the actual server's
    // default folder for its kind (defaultPathForServer), then has the owner take the new address. The
    // same server does nothing.
    void setServerInDefaultPath(std::shared_ptr<VLServer> server, const std::function<void()> &updateAddress);
    // The file name fileURLOnServer appends.
    virtual QString serverFilenameForURL() const { return m_serverFilename; }
    // The starting URL with its path (or "/") followed by serverPath and the file name.
    QUrl urlWithServerPath(const QUrl &start, const QString &filename) const;
    // The undo manager the record's own undoable changes register on; none: no undo.
    virtual VLUndoManager *ownUndoManager() const { return m_undoManager; }
    // Registers the inverse, holding the record weakly, and names the step when an action name is given.
    void registerUndo(VLUndoManager *undoManager, std::function<void(VLFileUpload &)> inverse,
                      const char *actionName);
    // Stores the mark and saves; for the undoable overrides.
    void storeUploadNextTime(bool uploadNextTime);
    // Gives the copy this record's stored fields; subclasses add theirs after calling it.
    void copyValuesTo(VLFileUpload &copy) const;

private:
    friend class VLLibraryObject;

    static void registerArchivedServerClasses();

    QByteArray m_aliasData;
    QString m_lastKnownFilename;
    std::shared_ptr<VLServer> m_server;
    QString m_serverFilename;
    QString m_serverPath;
    QDateTime m_dateLastUploaded;
    bool m_uploadNextTime = false;
    VLUndoManager *m_undoManager = nullptr;
};
