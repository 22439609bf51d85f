#pragma once

#include "VLError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// A reference from one object of a keyed archive to another (its position in "$objects"). Only the binary
// form holds it, and only readers that ask for it get it: to everyone else it stays a malformed value.
struct VLPropertyListUID
{
    quint64 value = 0;
    bool operator==(const VLPropertyListUID &other) const = default;
};

// Property lists in the published binary ("bplist00") and XML forms.
//
// Values are QVariants of these types: QString, qint64 (signed 64-bit integers), double, bool (kept apart
// from integers), QDateTime (UTC; stored as seconds from 2001-01-01, read back to the millisecond),
// QByteArray, QVariantList and QVariantMap. An integer above the signed range, which only other writers
// produce, reads as quint64 and is written back as it came. Property lists have no null: null() exists only
// in memory, and writing it fails. Reading refuses oversized files, nesting deeper than MaximumDepth,
// objects that contain themselves, structures that point outside the file and XML that declares entities.
// VLPropertyListUID values are written as they come and read only with ReadOption::AllowUIDs.
//
// Both forms are parsed and written here rather than through libplist 2.2, which moves
// fractional dates before 2001 by up to a second, clamps dates outside 1933-2069 and accepts malformed XML
// numbers and dates as zero.
class VLPropertyList
{
public:
    static const QString ErrorDomain;
    enum ErrorCode {
        ReadCorruptError = 3840,       // bytes that are no property list
        WriteInvalidValueError = 3851, // a value property lists cannot hold
        FileTooLargeError = 3852,
        NestingTooDeepError = 3853,
    };

    static constexpr qint64 MaximumFileSize = 64 * 1024 * 1024;
    // Containers inside containers; the root container is level 1. Holds for reading and writing alike.
    static constexpr int MaximumDepth = 512;

    // The in-memory null value, and the test for it (also true for an invalid QVariant).
    static QVariant null();
    static bool isNull(const QVariant &value);

    enum class ReadOption { Standard, AllowUIDs };

    // Parses binary or XML property-list bytes; an invalid QVariant with the error on failure.
    static QVariant propertyListFromData(const QByteArray &data, VLError *error,
                                         ReadOption option = ReadOption::Standard);
    // Reads and parses a whole file; the error says whether reading (POSIX domain) or parsing failed.
    static QVariant propertyListFromFile(const QString &path, VLError *error,
                                         ReadOption option = ReadOption::Standard);

    // Serialises as a binary property list; an empty array with the error when a value cannot be stored
    // or the result would be larger than MaximumFileSize (a file this class would refuse to read).
    static QByteArray binaryData(const QVariant &root, VLError *error);
    // The same as an XML property list, for readers that take only that form.
    static QByteArray xmlData(const QVariant &root, VLError *error);
    // Writes bytes atomically (VLAtomicFileWriter): readers see the old file or the new one, never a
    // partial one.
    static bool writeDataAtomically(const QByteArray &data, const QString &path, VLError *error);

    // An error of ErrorDomain with the standard description for the code and the reason given.
    static VLError errorWithReason(ErrorCode code, const QString &reason);
};
