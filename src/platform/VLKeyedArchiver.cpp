/*
 * Flattens a graph of objects and values into one list, "$objects", whose entries refer to one
 * another by index, and packs it into a binary property list. Integers, booleans and doubles
 * encoded under a key are written in place; other values are appended to the list and the key
 * receives their index. m_current names the dictionary that takes the keys and is switched while
 * an object encodes itself. Encoding calls report nothing: the first failure waits in m_error
 * until encodedData is called.
 */
#include "VLKeyedArchiver.h"

#include "VLCodingRegistry.h"
#include "VLKeyedArchiveKeys.h"

// Entry 0 is the null marker from the start, so append never hands out 0 and a reference of 0 can
// stand for an absent value.
VLKeyedArchiver::VLKeyedArchiver() : m_objects{VLKeyedArchiveKeys::Null}, m_current(&m_top) {}

QByteArray VLKeyedArchiver::archivedDataWithRootObject(const VLCodingPointer &root, VLError *error)
{
    VLKeyedArchiver archiver;
    archiver.encodeObject(VLKeyedArchiveKeys::Root, root);
    return archiver.encodedData(error);
}

QByteArray VLKeyedArchiver::encodedData(VLError *error) const
{
    if (!m_error.isNull()) {
        VLError::set(error, m_error);
        return {};
    }
    const QVariantMap archive{
        {VLKeyedArchiveKeys::Archiver, VLKeyedArchiveKeys::ArchiverName},
        {VLKeyedArchiveKeys::Version, ArchiveVersion},
        {VLKeyedArchiveKeys::Top, m_top},
        {VLKeyedArchiveKeys::Objects, m_objects},
    };
    return VLPropertyList::binaryData(archive, error);
}

void VLKeyedArchiver::fail(const QString &reason)
{
    if (m_error.isNull())
        m_error = VLError::withDescription(VLErrorDomain::Cocoa, InvalidValueError,
                                           QStringLiteral("The data couldn't be archived."), reason);
}

void VLKeyedArchiver::store(const QString &key, const QVariant &value)
{
    // Encoding again under the same key replaces the former value. An object's own key "$class"
    // becomes "$$class" and so leaves alone the class reference that objectReference puts into the
    // same dictionary.
    m_current->insert(VLKeyedArchiveKeys::escapedKey(key), value);
}

void VLKeyedArchiver::storeReference(const QString &key, const QVariant &value)
{
    store(key, QVariant::fromValue(VLPropertyListUID{referenceFor(value)}));
}

void VLKeyedArchiver::encodeObject(const QString &key, const VLCodingPointer &object)
{
    store(key, QVariant::fromValue(VLPropertyListUID{object ? objectReference(object) : 0}));
}

void VLKeyedArchiver::encodeInt64(const QString &key, qint64 value)
{
    store(key, value);
}

void VLKeyedArchiver::encodeBool(const QString &key, bool value)
{
    store(key, value);
}

void VLKeyedArchiver::encodeDouble(const QString &key, double value)
{
    store(key, value);
}

void VLKeyedArchiver::encodeString(const QString &key, const QString &value)
{
    storeReference(key, value);
}

void VLKeyedArchiver::encodeDate(const QString &key, const QDateTime &value)
{
    storeReference(key, value);
}

void VLKeyedArchiver::encodeURL(const QString &key, const QUrl &value)
{
    storeReference(key, value);
}

void VLKeyedArchiver::encodeData(const QString &key, const QByteArray &value)
{
    storeReference(key, value);
}

void VLKeyedArchiver::encodeArray(const QString &key, const QVariantList &value)
{
    storeReference(key, value);
}

void VLKeyedArchiver::encodeDictionary(const QString &key, const QVariantMap &value)
{
    storeReference(key, value);
}

quint64 VLKeyedArchiver::append(const QVariant &value)
{
    m_objects.append(value);
    return quint64(m_objects.size() - 1);
}

// Appends the value, with whatever it refers to, and returns its index, or 0 for null and refused
// values. Nested contents come back here through containerReference.
quint64 VLKeyedArchiver::referenceFor(const QVariant &value)
{
    if (VLPropertyList::isNull(value))
        return 0;
    if (value.metaType() == QMetaType::fromType<VLCodingPointer>()) {
        const auto object = value.value<VLCodingPointer>();
        return object ? objectReference(object) : 0;
    }
    switch (value.typeId()) {
    case QMetaType::QString: {
        // Null and empty differ: a null string becomes reference 0, an empty one gets an entry.
        // The text "$null" also gets an entry of its own, as stringReference does not know entry
        // 0.
        const auto &string = *static_cast<const QString *>(value.constData());
        return string.isNull() ? 0 : stringReference(string);
    }
    case QMetaType::QByteArray:
        return value.toByteArray().isNull() ? 0 : append(value);
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return append(value);
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return 0;
        // A date 978307201500 ms after 1970 is stored as 1500 / 1000.0 = 1.5 seconds; dates before
        // 2001 come out negative.
        return append(QVariantMap{
            {VLKeyedArchiveKeys::Class,
             QVariant::fromValue(VLPropertyListUID{
                 classReference({VLKeyedArchiveKeys::DateClass, VLKeyedArchiveKeys::RootClass})})},
            {VLKeyedArchiveKeys::Time,
             double(date.toMSecsSinceEpoch() - VLKeyedArchiveKeys::MSecsFrom1970To2001) / 1000.0},
        });
    }
    case QMetaType::QUrl: {
        const QUrl url = value.toUrl();
        if (url.isEmpty())
            return 0;
        // The whole address goes into the relative part and the base is reference 0, so the
        // unarchiver has nothing to resolve it against.
        const quint64 relative = stringReference(url.toString(QUrl::FullyEncoded));
        return append(QVariantMap{
            {VLKeyedArchiveKeys::Class, QVariant::fromValue(VLPropertyListUID{classReference(
                                            {VLKeyedArchiveKeys::URLClass, VLKeyedArchiveKeys::RootClass})})},
            {VLKeyedArchiveKeys::Base, QVariant::fromValue(VLPropertyListUID{0})},
            {VLKeyedArchiveKeys::Relative, QVariant::fromValue(VLPropertyListUID{relative})},
        });
    }
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
        return containerReference(value);
    default:
        fail(QStringLiteral("A value of type %1 cannot be archived.")
                 .arg(QString::fromLatin1(value.typeName())));
        return 0;
    }
}

quint64 VLKeyedArchiver::containerReference(const QVariant &container)
{
    // Containers and objects share this counter: a list in an object in a list makes three levels.
    // With a limit of 128, the 129th level is refused.
    if (m_depth >= MaximumDepth) {
        fail(QStringLiteral("The archived values nest more than %1 levels deep.").arg(MaximumDepth));
        return 0;
    }
    ++m_depth;
    const bool isArray = container.typeId() == QMetaType::QVariantList;
    const quint64 classUID =
        classReference({isArray ? VLKeyedArchiveKeys::ArrayClass : VLKeyedArchiveKeys::DictionaryClass,
                        VLKeyedArchiveKeys::RootClass});
    QVariantMap fields{{VLKeyedArchiveKeys::Class, QVariant::fromValue(VLPropertyListUID{classUID})}};
    QVariantList values;
    if (isArray) {
        for (const QVariant &element : *static_cast<const QVariantList *>(container.constData()))
            values.append(QVariant::fromValue(VLPropertyListUID{referenceFor(element)}));
    } else {
        const auto &dictionary = *static_cast<const QVariantMap *>(container.constData());
        QVariantList keys;
        for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
            // Keys bypass referenceFor, which would turn a null key into reference 0. Each key is
            // appended together with its value, as the unarchiver pairs the two lists by position.
            keys.append(QVariant::fromValue(VLPropertyListUID{stringReference(it.key())}));
            values.append(QVariant::fromValue(VLPropertyListUID{referenceFor(it.value())}));
        }
        fields.insert(VLKeyedArchiveKeys::Keys, keys);
    }
    fields.insert(VLKeyedArchiveKeys::ContainedObjects, values);
    --m_depth;
    // Appended after its contents, unlike an object: a container is a plain value that cannot
    // contain itself, so its index is not needed earlier. Equal containers are stored anew each
    // time.
    return append(fields);
}

quint64 VLKeyedArchiver::objectReference(const VLCodingPointer &object)
{
    const auto found = m_objectReferences.constFind(object.get());
    if (found != m_objectReferences.constEnd()) {
        // A finished object may be referred to again; one still being encoded means a cycle. The
        // known index is returned either way, so the recursion ends here even after the failure.
        if (m_objectsBeingEncoded.contains(object.get()))
            fail(QStringLiteral("An object of class %1 contains itself.").arg(object->className()));
        return *found;
    }
    const QString className = object->className();
    const auto entry = VLCodingRegistry::entryForClassName(className);
    if (!entry) {
        fail(QStringLiteral("The class %1 is not registered for archiving.").arg(className));
        return 0;
    }
    if (m_depth >= MaximumDepth) {
        fail(QStringLiteral("The archived objects nest more than %1 levels deep.").arg(MaximumDepth));
        return 0;
    }
    // The slot is taken before the object's own values, so that the object precedes them as readers expect.
    const quint64 reference = append(VLPropertyList::null());
    m_objectReferences.insert(object.get(), reference);
    m_objectsBeingEncoded.insert(object.get());
    m_retainedObjects.push_back(object);

    QVariantMap fields{{VLKeyedArchiveKeys::Class,
                        QVariant::fromValue(VLPropertyListUID{classReference(entry->classChain)})}};
    // Nested objects re-enter this method, so the former target is kept here and put back
    // afterwards; otherwise keys encoded after a nested object would miss the outer one.
    QVariantMap *const outer = m_current;
    m_current = &fields;
    ++m_depth;
    object->encodeWithCoder(*this);
    --m_depth;
    m_current = outer;

    m_objectsBeingEncoded.remove(object.get());
    // Written by index, since entries appended meanwhile may have moved the list's storage. A root
    // object with one string gives 0 null, 1 the object, 2 its class, 3 the string.
    m_objects[qsizetype(reference)] = fields;
    return reference;
}

quint64 VLKeyedArchiver::stringReference(const QString &string)
{
    const auto found = m_stringReferences.constFind(string);
    if (found != m_stringReferences.constEnd())
        return *found;
    const quint64 reference = append(string);
    m_stringReferences.insert(string, reference);
    return reference;
}

quint64 VLKeyedArchiver::classReference(const QStringList &classChain)
{
    // The first name is the class itself and alone decides reuse, so a chain must not be empty,
    // and a name met again keeps the chain it was first stored with.
    const QString &className = classChain.first();
    const auto found = m_classReferences.constFind(className);
    if (found != m_classReferences.constEnd())
        return *found;
    const quint64 reference =
        append(QVariantMap{{VLKeyedArchiveKeys::ClassName, className},
                           {VLKeyedArchiveKeys::Classes, QVariant(classChain).toList()}});
    m_classReferences.insert(className, reference);
    return reference;
}
