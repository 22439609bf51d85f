// The stored form of library objects: null and URL markers, and reading a library property-list file.

#include "VLLibraryObject.h"

#include "model/VLURLExtensions.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"

// Part of the stored format: with another text here, the nulls in files already written would read
// back as ordinary strings.
const QString VLLibraryObject::NullMarker = QStringLiteral("$VLNULL$");

namespace {

// A stored string that begins with the URL marker becomes a URL, unless the rest makes none: then the
// string stays as it is, so nothing is lost.
QVariant valueFromMarkedString(const QString &string)
{
    // Tested first, so a string without the marker is returned without any attempt to make a URL
    // of it.
    if (!string.startsWith(VLURLExtensions::PropertyListMarker))
        return string;
    const QUrl url = VLURLExtensions::URLFromPropertyListSerialization(string);
    return url.isValid() ? QVariant(url) : QVariant(string);
}

} // namespace

QVariantMap VLLibraryObject::dictionaryForPropertyListSerialization(const QVariantMap &dictionary)
{
    // The loop works on a copy and replaces values only: the keys stay, the iterator remains valid
    // and the caller's map is untouched.
    QVariantMap converted = dictionary;
    for (auto it = converted.begin(); it != converted.end(); ++it) {
        // This reference points into the slot that the branches overwrite. The else-chain lets one
        // branch at most run, so a value just converted is not tested and converted again.
        const QVariant &value = it.value();
        if (VLPropertyList::isNull(value))
            it.value() = NullMarker;
        else if (value.typeId() == QMetaType::QVariantMap)
            it.value() = dictionaryForPropertyListSerialization(value.toMap());
        else if (value.typeId() == QMetaType::QVariantList)
            it.value() = arrayForPropertyListSerialization(value.toList());
        else if (value.typeId() == QMetaType::QUrl)
            it.value() = VLURLExtensions::stringForPropertyListSerialization(value.toUrl());
    }
    return converted;
}

// One element comes out for each that goes in, in the same order. Nulls deeper down are still
// marked where a dictionary holds them: [{"a": null}] becomes [{"a": "$VLNULL$"}].
QVariantList VLLibraryObject::arrayForPropertyListSerialization(const QVariantList &array)
{
    QVariantList converted;
    converted.reserve(array.size());
    // The inner list is wrapped in a QVariant because append() also accepts a whole QVariantList
    // and would add its elements one by one, flattening [[1, 2], 3] to [1, 2, 3].
    for (const QVariant &element : array) {
        // Null elements stay null: the property list cannot hold them, and the write fails.
        if (element.typeId() == QMetaType::QVariantMap)
            converted.append(dictionaryForPropertyListSerialization(element.toMap()));
        else if (element.typeId() == QMetaType::QVariantList)
            converted.append(QVariant(arrayForPropertyListSerialization(element.toList())));
        else if (element.typeId() == QMetaType::QUrl)
            converted.append(VLURLExtensions::stringForPropertyListSerialization(element.toUrl()));
        else
            converted.append(element);
    }
    return converted;
}

QVariantMap VLLibraryObject::dictionaryFromPropertyListSerialization(const QVariantMap &dictionary)
{
    QVariantMap converted = dictionary;
    for (auto it = converted.begin(); it != converted.end(); ++it) {
        const QVariant &value = it.value();
        if (value.typeId() == QMetaType::QString) {
            // The null marker must match the whole string, while the URL marker need only begin
            // it: "$VLNULL$ x" stays a string.
            const QString string = value.toString();
            it.value() = string == NullMarker ? VLPropertyList::null() : valueFromMarkedString(string);
        } else if (value.typeId() == QMetaType::QVariantMap) {
            it.value() = dictionaryFromPropertyListSerialization(value.toMap());
        } else if (value.typeId() == QMetaType::QVariantList) {
            it.value() = arrayFromPropertyListSerialization(value.toList());
        }
    }
    return converted;
}

// Reverses arrayForPropertyListSerialization. From ["$VLNULL$", {"a": "$VLNULL$"}] the first
// element stays a string, while "a" becomes null, because the nested dictionary goes through the
// dictionary conversion.
QVariantList VLLibraryObject::arrayFromPropertyListSerialization(const QVariantList &array)
{
    QVariantList converted;
    converted.reserve(array.size());
    for (const QVariant &element : array) {
        // "$VLNULL$" marks null in dictionaries only: in an array it is an ordinary string.
        if (element.typeId() == QMetaType::QString)
            converted.append(valueFromMarkedString(element.toString()));
        else if (element.typeId() == QMetaType::QVariantMap)
            converted.append(dictionaryFromPropertyListSerialization(element.toMap()));
        else if (element.typeId() == QMetaType::QVariantList)
            converted.append(QVariant(arrayFromPropertyListSerialization(element.toList())));
        else
            converted.append(element);
    }
    return converted;
}

std::optional<QVariantMap> VLLibraryObject::dictionaryFromPropertyListFileAtURL(const QUrl &url,
                                                                                VLError *error)
{
    const QString path = url.toLocalFile();
    // A local error receives the failure first, so the log line has its details whatever pointer
    // the caller passed.
    VLError readError;
    std::optional<QVariantMap> dictionary = dictionaryFromPropertyListFile(path, &readError);
    if (!dictionary) {
        logUnreadableFile(path, readError);
        VLError::set(error, readError);
    }
    return dictionary;
}

std::optional<QVariantMap> VLLibraryObject::dictionaryFromPropertyListFile(const QString &path, VLError *error)
{
    const QVariant root = VLPropertyList::propertyListFromFile(path, error);
    // An invalid root means that reading or parsing failed; the error is then the one
    // propertyListFromFile reported.
    if (!root.isValid())
        return std::nullopt;
    // A file can parse well and still have, say, an array as its root. That is refused here with
    // an error of the property-list domain, not the POSIX one logUnreadableFile looks for.
    if (root.typeId() != QMetaType::QVariantMap) {
        VLError::set(error,
                     VLError::withDescription(VLPropertyList::ErrorDomain, VLPropertyList::ReadCorruptError,
                                              QStringLiteral("The library file \"%1\" is damaged.").arg(path),
                                              QStringLiteral("Its content is not a dictionary.")));
        return std::nullopt;
    }
    // Markers are converted only now, so callers get real nulls and URLs, at every depth.
    return dictionaryFromPropertyListSerialization(root.toMap());
}

void VLLibraryObject::logUnreadableFile(const QString &path, const VLError &error)
{
    // Only a failure to read the bytes is logged here; a parse failure is the caller's to report.
    if (error.domain() == VLErrorDomain::POSIX)
        VLLog::log("Couldn't read changed library data file %@: %@", path, error);
}
