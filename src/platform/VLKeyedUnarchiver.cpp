/*
 * Rebuilds values and objects from a keyed archive and reports a malformed one as an error. The
 * constructor checks the outer layout and fills m_top and m_objects; the decode calls then look up
 * a key in m_current, follow its reference into m_objects and rebuild the entry, keeping finished
 * ones in m_decoded. Registered classes are built by factories, which are handed this unarchiver
 * while m_current points to their object's fields. The first error stays in m_error and later
 * decode calls return defaults, so hasFailed() is what tells a failed value from an absent one.
 */
#include "VLKeyedUnarchiver.h"

#include "VLCodingRegistry.h"
#include "VLKeyedArchiveKeys.h"
#include "VLKeyedArchiver.h"
#include "VLPropertyList.h"

#include <cmath>

namespace {

// Seconds from 2001 whose milliseconds still fit a qint64 once shifted to 1970.
constexpr double LargestArchivedDateSeconds = 9.0e15;

QString describe(const QVariant &value)
{
    if (VLPropertyList::isNull(value))
        return QStringLiteral("null");
    if (value.metaType() == QMetaType::fromType<VLPropertyListUID>())
        return QStringLiteral("reference");
    return QString::fromLatin1(value.typeName());
}

} // namespace

VLCodingPointer VLKeyedUnarchiver::unarchivedObject(const QByteArray &data, const QSet<QString> &classes,
                                                    VLError *error)
{
    VLKeyedUnarchiver unarchiver(data);
    VLCodingPointer root = unarchiver.decodeObjectForKey(VLKeyedArchiveKeys::Root, classes);
    // The cause of a null root may be recorded already; failWithReason then keeps that one and
    // drops this general reason. A root that was built although a failure was noted is discarded
    // below.
    if (!root)
        unarchiver.failWithReason(QStringLiteral("The archive has no root object."));
    if (unarchiver.hasFailed()) {
        VLError::set(error, unarchiver.error());
        return nullptr;
    }
    return root;
}

VLKeyedUnarchiver::VLKeyedUnarchiver(const QByteArray &data)
{
    // A read can fail after both members were filled, so they are emptied here: nothing of a
    // refused archive can be decoded, and the error remains.
    if (!readArchive(data)) {
        m_objects.clear();
        m_top.clear();
    }
}

// Checks the layout from the outside in and stops at the first mismatch. Types are compared
// exactly, because QVariant's conversions would let a number pass as text, for instance.
bool VLKeyedUnarchiver::readArchive(const QByteArray &data)
{
    VLError propertyListError;
    const QVariant archive =
        VLPropertyList::propertyListFromData(data, &propertyListError, VLPropertyList::ReadOption::AllowUIDs);
    if (!archive.isValid())
        return fail(QStringLiteral("The archive is no property list: %1").arg(propertyListError.toString()));
    if (archive.typeId() != QMetaType::QVariantMap)
        return fail(QStringLiteral("The archive is no dictionary."));
    const QVariantMap root = archive.toMap();
    if (root.value(VLKeyedArchiveKeys::Archiver).toString() != VLKeyedArchiveKeys::ArchiverName ||
        root.value(VLKeyedArchiveKeys::Archiver).typeId() != QMetaType::QString)
        return fail(QStringLiteral("The archive was not written by a keyed archiver."));
    // Only the type counts here; an archive with any integer as its version is accepted.
    if (root.value(VLKeyedArchiveKeys::Version).typeId() != QMetaType::LongLong)
        return fail(QStringLiteral("The archive has no version."));
    if (root.value(VLKeyedArchiveKeys::Top).typeId() != QMetaType::QVariantMap)
        return fail(QStringLiteral("The archive has no “$top” dictionary."));
    if (root.value(VLKeyedArchiveKeys::Objects).typeId() != QMetaType::QVariantList)
        return fail(QStringLiteral("The archive has no “$objects” array."));
    m_top = root.value(VLKeyedArchiveKeys::Top).toMap();
    m_objects = root.value(VLKeyedArchiveKeys::Objects).toList();
    // decodeReference takes index 0 as null without looking at the entry, so the entry has to be
    // the null marker.
    if (m_objects.isEmpty() || m_objects.first() != VLKeyedArchiveKeys::Null)
        return fail(QStringLiteral("The archive's “$objects” do not start with “$null”."));
    // One state and one slot for each entry, so an index checked against m_objects is valid in all
    // three lists.
    m_states.assign(size_t(m_objects.size()), State::Unvisited);
    m_decoded.resize(size_t(m_objects.size()));
    return true;
}

bool VLKeyedUnarchiver::fail(const QString &reason)
{
    failWithReason(reason);
    return false;
}

void VLKeyedUnarchiver::failWithReason(const QString &reason)
{
    if (m_error.isNull())
        m_error = VLError::withDescription(
            VLErrorDomain::Cocoa, ReadCorruptError,
            QStringLiteral("The data couldn't be read because it isn't in the correct format."), reason);
}

void VLKeyedUnarchiver::setClassNameForArchivedName(const QString &className, const QString &archivedName)
{
    // className() applies this before the name is used elsewhere, so factories and sets of allowed
    // classes go by the new name, not the archived one.
    m_classNamesForArchivedNames.insert(archivedName, className);
}

void VLKeyedUnarchiver::setFactoryForClassName(const QString &className, VLCodingRegistry::Factory factory)
{
    m_factoryOverrides.insert(className, std::move(factory));
}

VLCodingRegistry::Factory VLKeyedUnarchiver::factoryForClassName(const QString &name) const
{
    // An override wins over the registry and can also supply a class that the registry lacks. An
    // empty factory as the result tells decodeStoredObject to treat the class as a standard one.
    const auto override = m_factoryOverrides.constFind(name);
    if (override != m_factoryOverrides.constEnd())
        return *override;
    const auto entry = VLCodingRegistry::entryForClassName(name);
    return entry ? entry->factory : VLCodingRegistry::Factory();
}

QVariant VLKeyedUnarchiver::valueForKey(const QString &key) const
{
    // Escaped as the archiver does it: asking for "$class" looks up "$$class" and so cannot yield
    // the object's class reference.
    return m_current->value(VLKeyedArchiveKeys::escapedKey(key));
}

bool VLKeyedUnarchiver::containsValueForKey(const QString &key) const
{
    // Also true for a key that holds reference 0, although decoding that key gives the same result
    // as a missing one.
    return m_current->contains(VLKeyedArchiveKeys::escapedKey(key));
}

QVariant VLKeyedUnarchiver::scalarForKey(const QString &key)
{
    // Numbers encoded as objects are stored once in "$objects" and referenced; other writers use that form
    // for values this side writes inline, so both read alike. A reference to nothing reads as absent.
    const QVariant value = valueForKey(key);
    if (value.metaType() != QMetaType::fromType<VLPropertyListUID>())
        return value;
    QVariant resolved;
    // The empty set of classes makes a reference to an object with a factory fail here. Strings,
    // dates and containers pass and are left to the caller's type check.
    if (!decodeReference(value, {}, &resolved) || VLPropertyList::isNull(resolved))
        return {};
    return resolved;
}

qint64 VLKeyedUnarchiver::decodeInt64ForKey(const QString &key)
{
    const QVariant value = scalarForKey(key);
    if (hasFailed() || !value.isValid())
        return 0;
    // The type must match exactly: a real number is refused even when it is whole, so 1.0 does not
    // decode as 1.
    if (value.typeId() != QMetaType::LongLong)
        return fail(
            QStringLiteral("The value for key “%1” is a %2, not an integer.").arg(key, describe(value)));
    return value.toLongLong();
}

bool VLKeyedUnarchiver::decodeBoolForKey(const QString &key)
{
    const QVariant value = scalarForKey(key);
    if (hasFailed() || !value.isValid())
        return false;
    if (value.typeId() != QMetaType::Bool)
        return fail(
            QStringLiteral("The value for key “%1” is a %2, not a boolean.").arg(key, describe(value)));
    return value.toBool();
}

double VLKeyedUnarchiver::decodeDoubleForKey(const QString &key)
{
    const QVariant value = scalarForKey(key);
    if (hasFailed() || !value.isValid())
        return 0.0;
    // Integral values may have been stored as integers.
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::LongLong) {
        fail(QStringLiteral("The value for key “%1” is a %2, not a number.").arg(key, describe(value)));
        return 0.0;
    }
    return value.toDouble();
}

// The common path for values stored by reference. An absent key, a null and a failure all give an
// invalid QVariant, which the callers' conversions turn into a null object or an empty value.
QVariant VLKeyedUnarchiver::decodeReferenceForKey(const QString &key, const QSet<QString> &classes,
                                                  QMetaType type, const char *typeDescription)
{
    const QVariant reference = valueForKey(key);
    QVariant value;
    // The order matters: after an earlier failure nothing more is decoded, and an absent key has
    // to be caught before decodeReference, which would report it as an error.
    if (hasFailed() || !reference.isValid() || !decodeReference(reference, classes, &value) ||
        VLPropertyList::isNull(value))
        return {};
    // Compared before the callers convert, since toString() and the like would quietly accept a
    // number in place of a string.
    if (value.metaType() != type) {
        fail(QStringLiteral("The value for key “%1” is a %2, not %3.")
                 .arg(key, describe(value), QLatin1String(typeDescription)));
        return {};
    }
    return value;
}

VLCodingPointer VLKeyedUnarchiver::decodeObjectForKey(const QString &key, const QSet<QString> &classes)
{
    return decodeReferenceForKey(key, classes, QMetaType::fromType<VLCodingPointer>(), "an object")
        .value<VLCodingPointer>();
}

QString VLKeyedUnarchiver::decodeStringForKey(const QString &key)
{
    return decodeReferenceForKey(key, {}, QMetaType::fromType<QString>(), "a string").toString();
}

QDateTime VLKeyedUnarchiver::decodeDateForKey(const QString &key)
{
    return decodeReferenceForKey(key, {}, QMetaType::fromType<QDateTime>(), "a date").toDateTime();
}

QUrl VLKeyedUnarchiver::decodeURLForKey(const QString &key)
{
    return decodeReferenceForKey(key, {}, QMetaType::fromType<QUrl>(), "a URL").toUrl();
}

QByteArray VLKeyedUnarchiver::decodeDataForKey(const QString &key)
{
    return decodeReferenceForKey(key, {}, QMetaType::fromType<QByteArray>(), "data").toByteArray();
}

QVariantList VLKeyedUnarchiver::decodeArrayForKey(const QString &key, const QSet<QString> &classes)
{
    return decodeReferenceForKey(key, classes, QMetaType::fromType<QVariantList>(), "an array").toList();
}

QVariantMap VLKeyedUnarchiver::decodeDictionaryForKey(const QString &key, const QSet<QString> &classes)
{
    return decodeReferenceForKey(key, classes, QMetaType::fromType<QVariantMap>(), "a dictionary").toMap();
}

bool VLKeyedUnarchiver::decodeReference(const QVariant &reference, const QSet<QString> &classes,
                                        QVariant *value)
{
    if (reference.metaType() != QMetaType::fromType<VLPropertyListUID>())
        return fail(QStringLiteral("A %1 stands where a reference belongs.").arg(describe(reference)));
    const quint64 uid = reference.value<VLPropertyListUID>().value;
    // Compared as unsigned 64-bit numbers before the index is narrowed to qsizetype. With 3
    // entries, 2 is the last valid index and 3 fails; after a refused archive the list is empty
    // and even 0 fails.
    if (uid >= quint64(m_objects.size()))
        return fail(QStringLiteral("A reference points to object %1 of %2.").arg(uid).arg(m_objects.size()));
    if (uid == 0) {
        *value = VLPropertyList::null();
        return true;
    }
    const QVariant &stored = m_objects.at(qsizetype(uid));
    switch (stored.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        *value = stored;
        return true;
    case QMetaType::QVariantMap:
        return decodeStoredObject(uid, classes, value);
    // A bare list ends here too: archives wrap an array in an entry that names its class.
    default:
        return fail(
            QStringLiteral("Object %1 is a %2, which archives do not hold.").arg(uid).arg(describe(stored)));
    }
}

bool VLKeyedUnarchiver::decodeStoredObject(quint64 uid, const QSet<QString> &classes, QVariant *value)
{
    const QVariantMap fields = m_objects.at(qsizetype(uid)).toMap();
    QString name;
    if (!className(fields, &name))
        return false;
    const VLCodingRegistry::Factory factory = factoryForClassName(name);
    // No factory marks a class as standard. decodeStandard refuses the names it does not know, so
    // an unregistered class still ends in an error.
    const bool isStandard = !factory;
    // Checked on every use, as a shared object may be met again where other classes are expected.
    if (!isStandard && !classes.contains(name))
        return fail(QStringLiteral("An object of class %1 stands where it is not allowed.").arg(name));
    // An entry reached several times is built once, and later references get the kept value, so
    // shared objects stay shared. Meeting an entry that is still being built means a cycle, which
    // cannot be satisfied because its value does not exist yet.
    switch (m_states[uid]) {
    case State::Done:
        *value = m_decoded[uid];
        return true;
    case State::InProgress:
        return fail(QStringLiteral("Object %1 (%2) contains itself.").arg(uid).arg(name));
    case State::Unvisited:
        break;
    }
    // Tested after the states, so a finished entry can be used at any depth. m_depth runs from 0
    // to 127 for the 128 levels allowed, containers included, which bounds the recursion.
    if (m_depth >= VLKeyedArchiver::MaximumDepth)
        return fail(QStringLiteral("The archive nests objects more than %1 levels deep.")
                        .arg(VLKeyedArchiver::MaximumDepth));
    m_states[uid] = State::InProgress;
    ++m_depth;
    const bool decoded = isStandard ? decodeStandard(name, fields, classes, value)
                                    : decodeCustom(name, fields, factory, value);
    --m_depth;
    // The entry stays InProgress after a failure. That has no effect, as m_error is set by then
    // and further decode calls return their defaults.
    if (!decoded)
        return false;
    m_states[uid] = State::Done;
    m_decoded[uid] = *value;
    return true;
}

bool VLKeyedUnarchiver::className(const QVariantMap &fields, QString *name)
{
    const QVariant classReference = fields.value(VLKeyedArchiveKeys::Class);
    if (classReference.metaType() != QMetaType::fromType<VLPropertyListUID>())
        return fail(QStringLiteral("An archived object has no class."));
    const quint64 uid = classReference.value<VLPropertyListUID>().value;
    // Index 0 is the null marker and describes no class, so it is refused along with indexes past
    // the end.
    if (uid == 0 || uid >= quint64(m_objects.size()))
        return fail(
            QStringLiteral("A class reference points to object %1 of %2.").arg(uid).arg(m_objects.size()));
    const QVariant classEntry = m_objects.at(qsizetype(uid));
    // Only "$classname" is read, not the "$classes" chain beside it. toMap() gives an empty map
    // for an entry of another type, so the lookup may come before the type check.
    const QVariant archivedName = classEntry.toMap().value(VLKeyedArchiveKeys::ClassName);
    if (classEntry.typeId() != QMetaType::QVariantMap || archivedName.typeId() != QMetaType::QString)
        return fail(QStringLiteral("Object %1 is no class description.").arg(uid));
    *name = m_classNamesForArchivedNames.value(archivedName.toString(), archivedName.toString());
    return true;
}

bool VLKeyedUnarchiver::decodeField(const QVariantMap &fields, const QString &key, QMetaType type,
                                    QVariant *value)
{
    // A missing field arrives as an invalid QVariant, which decodeReference refuses, so a field
    // read through this method is mandatory.
    if (!decodeReference(fields.value(key), {}, value))
        return false;
    if (value->metaType() != type)
        return fail(QStringLiteral("The archived “%1” is a %2.").arg(key, describe(*value)));
    return true;
}

bool VLKeyedUnarchiver::decodeStandard(const QString &name, const QVariantMap &fields,
                                       const QSet<QString> &classes, QVariant *value)
{
    using namespace VLKeyedArchiveKeys;
    if (name == ArrayClass || name == MutableArrayClass) {
        QVariantList array;
        if (!decodeArray(fields, classes, &array))
            return false;
        *value = array;
        return true;
    }
    if (name == DictionaryClass || name == MutableDictionaryClass) {
        QVariantMap dictionary;
        if (!decodeDictionary(fields, classes, &dictionary))
            return false;
        *value = dictionary;
        return true;
    }
    if (name == DateClass) {
        const QVariant time = fields.value(Time);
        const double seconds = time.toDouble();
        // The bound keeps the arithmetic below within qint64: 9.0e15 seconds are 9.0e18 ms, and
        // adding 978307200000 stays under the limit of about 9.22e18. NaN needs the separate test,
        // since it compares as not larger than the bound.
        if ((time.typeId() != QMetaType::Double && time.typeId() != QMetaType::LongLong) ||
            !std::isfinite(seconds) || std::fabs(seconds) > LargestArchivedDateSeconds)
            return fail(QStringLiteral("An archived date has no valid time."));
        // Rounds to the nearest millisecond, before 2001 as well: -1.5 seconds give floor(-1499.5)
        // = -1500, where a plain cast would cut towards zero and give -1499.
        const auto msecs = qint64(std::floor(seconds * 1000.0 + 0.5));
        *value = QDateTime::fromMSecsSinceEpoch(msecs + VLKeyedArchiveKeys::MSecsFrom1970To2001, Qt::UTC);
        return true;
    }
    if (name == URLClass) {
        QVariant relative;
        QVariant base;
        // The base has to be present even when there is none: reference 0, as the archiver writes
        // it, passes as null, while a missing field fails.
        if (!decodeField(fields, Relative, QMetaType::fromType<QString>(), &relative) ||
            !decodeReference(fields.value(Base), {}, &base))
            return false;
        const QUrl url(relative.toString(), QUrl::StrictMode);
        if (!url.isValid())
            return fail(QStringLiteral("An archived URL is not valid."));
        if (VLPropertyList::isNull(base)) {
            *value = url;
            return true;
        }
        // The base is an archived URL of its own and may have a base in turn; it arrives here
        // already resolved.
        if (base.metaType() != QMetaType::fromType<QUrl>())
            return fail(QStringLiteral("An archived URL's base is a %1.").arg(describe(base)));
        *value = base.toUrl().resolved(url);
        return true;
    }
    // Wrapped strings and data hold their value inline rather than by reference.
    const bool isString = name == StringClass || name == MutableStringClass;
    if (isString || name == DataClass || name == MutableDataClass) {
        *value = fields.value(isString ? StringValue : DataValue);
        if (value->typeId() != (isString ? QMetaType::QString : QMetaType::QByteArray))
            return fail(QStringLiteral("An archived %1 holds a %2.").arg(name, describe(*value)));
        return true;
    }
    // Reached for a class with neither a factory nor a standard form. One such object makes the
    // decoding fail; it is not skipped.
    return fail(QStringLiteral("The archive holds an object of class %1, which cannot be read.").arg(name));
}

bool VLKeyedUnarchiver::decodeArray(const QVariantMap &fields, const QSet<QString> &classes,
                                    QVariantList *array)
{
    const QVariant references = fields.value(VLKeyedArchiveKeys::ContainedObjects);
    if (references.typeId() != QMetaType::QVariantList)
        return fail(QStringLiteral("An archived array has no elements."));
    const QVariantList list = references.toList();
    array->reserve(list.size());
    // The caller's classes are passed on to the elements, nested containers included. Null
    // elements are appended as nulls, so the others keep their positions.
    for (const QVariant &reference : list) {
        QVariant element;
        if (!decodeReference(reference, classes, &element))
            return false;
        array->append(element);
    }
    return true;
}

bool VLKeyedUnarchiver::decodeDictionary(const QVariantMap &fields, const QSet<QString> &classes,
                                         QVariantMap *dictionary)
{
    const QVariant keyReferences = fields.value(VLKeyedArchiveKeys::Keys);
    const QVariant valueReferences = fields.value(VLKeyedArchiveKeys::ContainedObjects);
    // The loop below pairs both lists by index, so a shorter list of values would be read past its
    // end.
    if (keyReferences.typeId() != QMetaType::QVariantList ||
        valueReferences.typeId() != QMetaType::QVariantList ||
        keyReferences.toList().size() != valueReferences.toList().size())
        return fail(QStringLiteral("An archived dictionary's keys and values do not match."));
    const QVariantList keys = keyReferences.toList();
    const QVariantList values = valueReferences.toList();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QVariant key;
        QVariant value;
        // Keys are decoded with no allowed classes, so an object with a factory fails as a key
        // before the type check is reached.
        if (!decodeReference(keys.at(i), {}, &key) || !decodeReference(values.at(i), classes, &value))
            return false;
        if (key.typeId() != QMetaType::QString)
            return fail(QStringLiteral("An archived dictionary has a key that is a %1.").arg(describe(key)));
        // When a key occurs twice, the later value replaces the earlier one.
        dictionary->insert(key.toString(), value);
    }
    return true;
}

bool VLKeyedUnarchiver::decodeCustom(const QString &name, const QVariantMap &fields,
                                     const VLCodingRegistry::Factory &factory, QVariant *value)
{
    // The factory reads its keys through this unarchiver, so m_current points to the object's own
    // fields while it runs. Nested objects re-enter here, and the former pointer is put back
    // before the checks so that it is restored on failure too.
    const QVariantMap *const outer = m_current;
    m_current = &fields;
    const VLCodingPointer object = factory(*this);
    m_current = outer;
    // A factory may return an object although one of its keys failed to decode. The error is
    // therefore asked for first and such an object dropped; a null without an error gets the
    // reason below.
    if (hasFailed())
        return false;
    if (!object)
        return fail(QStringLiteral("An object of class %1 could not be decoded.").arg(name));
    *value = QVariant::fromValue(object);
    return true;
}
