#pragma once

#include "VLCoding.h"
#include "VLError.h"
#include "VLPropertyList.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <QVariant>

#include <vector>

// Writes keyed archives in the layout other installations read: a binary property list with "$archiver",
// "$version", "$top" and "$objects", where objects refer to one another by UID, "$objects" starts with
// "$null", each archived object names its class through a "$classes" chain, and strings, numbers, dates,
// URLs, data, arrays and dictionaries take their standard forms. Encoding calls made on the archiver itself
// go to "$top"; while an object's encodeWithCoder runs they go to that object.
//
// The same object (by identity) encoded twice is stored once. An object that reaches itself through the
// objects it encodes is refused, as the unarchiver could not rebuild it; so are unregistered classes and
// nesting beyond MaximumDepth. The first failure is kept and reported by encodedData.
class VLKeyedArchiver
{
public:
    // Objects and containers inside one another; holds for decoding as well.
    static constexpr int MaximumDepth = 128;
    static constexpr qint64 ArchiveVersion = 100000;
    // The platform's code for a value a coder cannot store, in VLErrorDomain::Cocoa.
    static constexpr qint64 InvalidValueError = 4866;

    // An archive whose "$top" holds the object under "root"; empty with the error on failure.
    static QByteArray archivedDataWithRootObject(const VLCodingPointer &root, VLError *error);

    VLKeyedArchiver();

    // A null object, string, date, URL or data is stored as "$null" and decodes as absent.
    void encodeObject(const QString &key, const VLCodingPointer &object);
    void encodeInt64(const QString &key, qint64 value);
    void encodeBool(const QString &key, bool value);
    void encodeDouble(const QString &key, double value);
    void encodeString(const QString &key, const QString &value);
    void encodeDate(const QString &key, const QDateTime &value);
    void encodeURL(const QString &key, const QUrl &value);
    void encodeData(const QString &key, const QByteArray &value);
    // Elements and values may be any of the above, nested arrays and dictionaries, or VLCodingPointer.
    void encodeArray(const QString &key, const QVariantList &value);
    void encodeDictionary(const QString &key, const QVariantMap &value);

    // The archive of everything encoded so far, or an empty array with the first failure.
    QByteArray encodedData(VLError *error) const;

private:
    void store(const QString &key, const QVariant &value);
    void storeReference(const QString &key, const QVariant &value);
    quint64 referenceFor(const QVariant &value);
    quint64 objectReference(const VLCodingPointer &object);
    quint64 containerReference(const QVariant &container);
    quint64 stringReference(const QString &string);
    quint64 classReference(const QStringList &classChain);
    quint64 append(const QVariant &value);
    void fail(const QString &reason);

    QVariantList m_objects;
    QVariantMap m_top;
    QVariantMap *m_current; // the dictionary encoding calls write to
    int m_depth = 0;
    QHash<const VLCoding *, quint64> m_objectReferences;
    QSet<const VLCoding *> m_objectsBeingEncoded;
    // Keeps encoded objects alive, so that a temporary cannot free its address for another object, which
    // would then be taken for the first.
    std::vector<VLCodingPointer> m_retainedObjects;
    QHash<QString, quint64> m_stringReferences;
    QHash<QString, quint64> m_classReferences;
    VLError m_error;
};
