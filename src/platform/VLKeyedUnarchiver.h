#pragma once

#include "VLCoding.h"
#include "VLCodingRegistry.h"
#include "VLError.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <QVariant>

#include <vector>

// Reads keyed archives (see VLKeyedArchiver) that may come from anywhere, so it trusts nothing in them:
// an object is built only when its class is registered with VLCodingRegistry and named by the decode call,
// every value is checked against the type its key asks for, and references out of range, objects that
// contain themselves and nesting beyond VLKeyedArchiver::MaximumDepth fail. Size is bounded by the property
// list's own limit. After the first failure every decode answers its empty value and the error stays.
//
// Decoding calls made on the unarchiver itself read "$top"; while a class's factory runs they read that
// object. The standard forms (strings, numbers, dates, URLs, data, arrays, dictionaries) are always
// accepted; their mutable variants too.
class VLKeyedUnarchiver
{
public:
    // The platform's code for data a coder cannot read, in VLErrorDomain::Cocoa.
    static constexpr qint64 ReadCorruptError = 4864;

    // The object under "root" in "$top", which must be present and of one of the classes.
    static VLCodingPointer unarchivedObject(const QByteArray &data, const QSet<QString> &classes,
                                            VLError *error);

    explicit VLKeyedUnarchiver(const QByteArray &data);

    // Reads objects archived under an old class name as the given class (which must still be allowed).
    void setClassNameForArchivedName(const QString &className, const QString &archivedName);
    // Decodes the class with this factory instead of the registered one, for this unarchiver only: one
    // kind of archive may need to build objects that another only refers to. The class need not be
    // registered, but decode calls must still name it.
    void setFactoryForClassName(const QString &className, VLCodingRegistry::Factory factory);

    bool containsValueForKey(const QString &key) const;
    // Null when the key is absent or holds "$null".
    VLCodingPointer decodeObjectForKey(const QString &key, const QSet<QString> &classes);
    template <typename T>
    std::shared_ptr<T> decodeObjectOfClassForKey(const QString &key, const QSet<QString> &classes);
    // 0, false and 0.0 when the key is absent. The value may be stored inline or as a referenced number.
    qint64 decodeInt64ForKey(const QString &key);
    bool decodeBoolForKey(const QString &key);
    double decodeDoubleForKey(const QString &key);
    // Null values when the key is absent or holds "$null".
    QString decodeStringForKey(const QString &key);
    QDateTime decodeDateForKey(const QString &key);
    QUrl decodeURLForKey(const QString &key);
    QByteArray decodeDataForKey(const QString &key);
    // Objects among the elements must be of the classes; they arrive as VLCodingPointer.
    QVariantList decodeArrayForKey(const QString &key, const QSet<QString> &classes = {});
    QVariantMap decodeDictionaryForKey(const QString &key, const QSet<QString> &classes = {});

    // For factories' own checks: marks the archive as unreadable with the reason, unless it already is.
    void failWithReason(const QString &reason);
    bool hasFailed() const { return !m_error.isNull(); }
    const VLError &error() const { return m_error; }

private:
    enum class State : quint8 { Unvisited, InProgress, Done };

    bool readArchive(const QByteArray &data);
    QVariant valueForKey(const QString &key) const;
    QVariant scalarForKey(const QString &key);
    QVariant decodeReferenceForKey(const QString &key, const QSet<QString> &classes, QMetaType type,
                                   const char *typeDescription);
    bool decodeReference(const QVariant &reference, const QSet<QString> &classes, QVariant *value);
    bool decodeStoredObject(quint64 uid, const QSet<QString> &classes, QVariant *value);
    bool className(const QVariantMap &fields, QString *name);
    VLCodingRegistry::Factory factoryForClassName(const QString &name) const;
    bool decodeStandard(const QString &name, const QVariantMap &fields, const QSet<QString> &classes,
                        QVariant *value);
    bool decodeArray(const QVariantMap &fields, const QSet<QString> &classes, QVariantList *array);
    bool decodeDictionary(const QVariantMap &fields, const QSet<QString> &classes, QVariantMap *dictionary);
    bool decodeField(const QVariantMap &fields, const QString &key, QMetaType type, QVariant *value);
    bool decodeCustom(const QString &name, const QVariantMap &fields,
                      const VLCodingRegistry::Factory &factory, QVariant *value);
    bool fail(const QString &reason);

    QVariantList m_objects;
    QVariantMap m_top;
    const QVariantMap *m_current = &m_top; // the dictionary decoding calls read
    int m_depth = 0;
    std::vector<State> m_states;
    std::vector<QVariant> m_decoded;
    QHash<QString, QString> m_classNamesForArchivedNames;
    QHash<QString, VLCodingRegistry::Factory> m_factoryOverrides;
    VLError m_error;
};

template <typename T>
std::shared_ptr<T> VLKeyedUnarchiver::decodeObjectOfClassForKey(const QString &key,
                                                                const QSet<QString> &classes)
{
    const VLCodingPointer object = decodeObjectForKey(key, classes);
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (object && !typed)
        failWithReason(QStringLiteral("The object for key “%1” is a %2 of an unexpected type.")
                           .arg(key, object->className()));
    return typed;
}
