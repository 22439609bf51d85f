#pragma once

#include "model/VLPropertyKeyTable.h"
#include "platform/VLError.h"
#include "platform/VLFilePresenter.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLOperationQueue.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class VLKeyedArchiver;
class VLKeyedUnarchiver;

// The base of every persistent object: a lasting identity, a property-list form and, for classes that
// have one, a file of its own in the library package that is written atomically, removed, and read again
// when another process changes it.
//
// Objects are made through the factories below, which hand out shared pointers and register the object
// (as observer of the library closing and as file presenter) once its values are in place.
class VLLibraryObject : public VLFilePresenter, public std::enable_shared_from_this<VLLibraryObject>
{
public:
    // The object-format version every write records, whatever version the object was read with.
    static constexpr qint64 ObjectFormatVersion = 372;

    static const QString LibraryObjectIdentifierKey;
    static const QString LibraryObjectAppVersionKey;
    static const QString NullMarker;

    // A new object with a fresh identifier and its class's defaults.
    template <typename T> static std::shared_ptr<T> create()
    {
        std::shared_ptr<T> object(new T);
        object->init();
        object->registerObject();
        return object;
    }

    // A new object filled from a property-list form; an identifier there replaces the fresh one.
    template <typename T>
    static std::shared_ptr<T> initWithPropertyListRepresentation(const QVariantMap &dictionary)
    {
        std::shared_ptr<T> object(new T);
        object->init();
        object->setValuesFromPropertyListRepresentation(dictionary);
        object->registerObject();
        return object;
    }

    // An object decoded from a keyed archive: the bare object with the two base keys read (a fresh identifier
    // when the archive has none), then the class's own keys through decodeValues, then registration. The
    // class's VLCodingRegistry factory calls this.
    template <typename T> static std::shared_ptr<T> initWithCoder(VLKeyedUnarchiver &coder)
    {
        std::shared_ptr<T> object(new T);
        object->decodeLibraryObjectKeys(coder);
        object->decodeValues(coder);
        object->registerObject();
        return object;
    }
    // An object of an old library's archive whose base keys carry no meaning there: made new (its class's
    // defaults and a fresh identifier), then given the archive's keys through decodeValues.
    template <typename T> static std::shared_ptr<T> initNewWithCoder(VLKeyedUnarchiver &coder)
    {
        std::shared_ptr<T> object = create<T>();
        object->decodeValues(coder);
        return object;
    }
    // An object read from its file, without the class's defaults; null with the error when reading fails.
    template <typename T> static std::shared_ptr<T> initWithFileAtURL(const QUrl &url, VLError *error)
    {
        std::shared_ptr<T> object(new T);
        if (!object->readFromURL(url, error))
            return nullptr;
        object->registerObject();
        return object;
    }

    ~VLLibraryObject() override;
    VLLibraryObject(const VLLibraryObject &) = delete;
    VLLibraryObject &operator=(const VLLibraryObject &) = delete;

    const QString &libraryObjectIdentifier() const { return m_libraryObjectIdentifier; }
    void setLibraryObjectIdentifier(const QString &identifier) { m_libraryObjectIdentifier = identifier; }
    qint64 libraryObjectAppVersion() const { return m_libraryObjectAppVersion; }
    void setLibraryObjectAppVersion(qint64 version) { m_libraryObjectAppVersion = version; }

    // Set while the object is filled from its file or merges outside changes: nothing is saved meanwhile.
    bool isBeingUpdated() const { return m_isBeingUpdated; }
    void setIsBeingUpdated(bool updating) { m_isBeingUpdated = updating; }
    bool libraryIsClosing() const { return m_libraryIsClosing; }

    // Modification date of the object's file as last read; an outside change is re-read only when later.
    QDateTime dateLibraryFileLastChanged() const;
    void setDateLibraryFileLastChanged(const QDateTime &date);

    VLOperationQueue *presentedOperationQueue();

    QUrl presentedItemURL() const override { return libraryFileURL(); }
    VLOperationQueue *presentedItemOperationQueue() override { return presentedOperationQueue(); }
    void presentedItemDidChange() override;
    // Hands another process's change of a library file to the main thread's next batch, where the object
    // that `find` then answers reads it, unless it has not changed since that object last read it or the
    // object's own changes are still on their way to it. Keyed by the path: whoever hands the file over
    // within a burst (its object, or the folder that holds it), it is read once. Any thread.
    static void readFileChangedElsewhere(const QString &path,
                                         std::function<std::shared_ptr<VLLibraryObject>()> find);
    // Whether changes of the object are queued for its file or being written: the file is then older than
    // the object, and reading it would put the older state back.
    virtual bool hasUnwrittenChanges();

    virtual bool shouldSaveInLibrary() const;
    // The object's own file; empty for objects stored in their owner's file.
    virtual QUrl libraryFileURL() const;
    // Coordinated write of the object's file.
    bool saveInLibrary(VLError *error);
    // Coordinated write of bytes made earlier by propertyListFileData, at the URL the file had then.
    bool saveDataInLibrary(const QByteArray &data, const QUrl &url, VLError *error);
    // The bytes of the object's file: made apart from writing, so they can be made where the model lives.
    QByteArray propertyListFileData(VLError *error) const;
    // Uncoordinated, atomic write of the object's file at the URL.
    virtual bool writeToURL(const QUrl &url, VLError *error);
    virtual bool readFromURL(const QUrl &url, VLError *error);
    // Coordinated deletion of the object's file; the object itself stays where it is.
    bool removeFromLibrary(VLError *error);
    // Coordinated deletion of the file at a URL taken earlier (the save queue's form); YES when none is
    // there.
    bool removeFileInLibrary(const QUrl &url, VLError *error);
    // The object's persistent data changed: hands it to the library manager for saving.
    virtual void dataDidChange();

    virtual QVariantMap propertyListRepresentation() const;
    virtual void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary);

    // Conversions between the in-memory form and the stored form: null becomes "$VLNULL$" (dictionary
    // values only) and a URL "$VLURL$ = " and its absolute string. A stored string equal to a marker
    // cannot be told from one and comes back converted; files written elsewhere rely on the markers, so
    // there is no escaping. A marked string whose rest makes no URL stays a string.
    static QVariantMap dictionaryForPropertyListSerialization(const QVariantMap &dictionary);
    static QVariantMap dictionaryFromPropertyListSerialization(const QVariantMap &dictionary);
    static QVariantList arrayForPropertyListSerialization(const QVariantList &array);
    static QVariantList arrayFromPropertyListSerialization(const QVariantList &array);
    // Reads a library property-list file (binary or XML) whose root is a dictionary.
    static std::optional<QVariantMap> dictionaryFromPropertyListFileAtURL(const QUrl &url, VLError *error);
    // The same in two steps: the read, which logs nothing and may run on any thread, and the log line of a
    // file whose bytes could not be read, written where the read's result is taken.
    static std::optional<QVariantMap> dictionaryFromPropertyListFile(const QString &path, VLError *error);
    static void logUnreadableFile(const QString &path, const VLError &error);

    // Writes the two base keys, "libraryObjectIdentifier" and "libraryObjectAppVersion" (always 372), as
    // the first step of an archivable subclass's encodeWithCoder.
    void encodeLibraryObjectKeys(VLKeyedArchiver &coder) const;

protected:
    void decodeLibraryObjectKeys(VLKeyedUnarchiver &coder);
    // An archivable subclass reads its own keys here (see initWithCoder); the base reads nothing.
    virtual void decodeValues(VLKeyedUnarchiver &coder) { Q_UNUSED(coder); }

    // The bare object: no identifier, no defaults. Subclasses set their defaults in init().
    VLLibraryObject() = default;

    // The class's own initialisation: defaults and a fresh identifier. Overrides call the base first.
    virtual void init();
    // Whether objects of the class present their own file (hearing its outside changes) and observe the
    // library's closing. A class whose files the folder holding them presents for it answers NO: an object
    // made by the thousand then registers nothing.
    virtual bool presentsOwnFile() const { return true; }

    // The persistent properties of the class; overrides chain their table to the base class's.
    virtual const VLPropertyKeyTable &propertyKeys() const;
    static const VLPropertyKeyTable &baseKeyTable();

private:
    void registerObject();
    // Whether the file at the path is newer than what the object last read or wrote; true while that is
    // unknown.
    bool fileChangedSinceRead(const QString &path) const;
    // After a write of the object's own file: its modification time counts as read.
    void noteOwnWrite(const QUrl &url);
    void libraryManagerWillCloseLibrary();

    QString m_libraryObjectIdentifier;
    qint64 m_libraryObjectAppVersion = 0;
    bool m_isBeingUpdated = false;
    bool m_libraryIsClosing = false;
    bool m_registered = false;
    // Nanoseconds since the epoch; 0 while unknown.
    std::atomic<qint64> m_dateLibraryFileLastChanged{0};
    VLNotificationCenter::Token m_closeObserver = 0;
    std::once_flag m_queueOnce;
    std::unique_ptr<VLOperationQueue> m_presentedOperationQueue;
};
