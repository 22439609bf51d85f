#pragma once

#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <compare>
#include <optional>

class VLCharacterSet;

// Small text operations used throughout the program. Each runs in one pass over its text.
namespace VLString {

// At most length bytes of the C text, stopping early at a zero byte, decoded from the encoding; nothing
// when the bytes are not valid in it.
std::optional<QString> stringWithCString(const char *cString, QStringConverter::Encoding encoding,
                                         qint64 length);

// Without line feeds, vertical tabs, form feeds, carriage returns, next lines, line and paragraph separators.
QString stringByRemovingNewlines(const QString &receiver);
// Without control and format characters and without code points Unicode does not assign.
QString stringByRemovingControlAndIllegalCharacters(const QString &receiver);
// The UTF-8 bytes with every byte that may not stand in a URL written as "%XX". A "%" stays only where
// it already starts an escape.
QString stringByPercentEncodingURLString(const QString &receiver);
QString stringByRemovingCharactersInSet(const QString &receiver, const VLCharacterSet &set);

// The lines without their terminators (LF, CR, CR LF, NEL, LS, PS). An empty text has no lines; a text
// ending with a terminator has a last, empty line.
QStringList componentsSeparatedByLineSeparators(const QString &receiver);

// These ignore letter case. An empty string starts and ends every text, but is contained in none.
bool startsWith(const QString &receiver, const QString &string);
bool endsWith(const QString &receiver, const QString &string);
bool containsString(const QString &receiver, const QString &string);
bool isCaseInsensitiveEqualToString(const QString &receiver, const QString &string);

// Non-overlapping occurrences, exact comparison; 0 for an empty string.
quint64 numberOfOccurencesOfString(const QString &receiver, const QString &string);

// A new random UUID: 36 characters, upper-case hexadecimal in groups of 8-4-4-4-12.
QString UUIDString();
// Whether the text has exactly that form: 36 characters, upper-case hexadecimal digits in groups of
// 8-4-4-4-12. Identifiers from files become file names; only this form is safe to put into a path.
bool isUUIDString(const QString &string);

// Order of file names in lists: the current locale's collation, ignoring case and width, numbers by
// value ("file 2" before "file 10"). Only identical names are equal: code points decide otherwise.
std::strong_ordering filenameCompare(const QString &receiver, const QString &string);

// Appends the line and a line feed.
void appendLine(QString &receiver, const QString &line);
// Every character of the set becomes the string; the inserted text is not searched again.
void replaceCharactersInSet(QString &receiver, const VLCharacterSet &set, const QString &string);
// Every run of two or more directly following occurrences of the string becomes one.
void removeDuplicateConsecutiveOccurrencesOfString(QString &receiver, const QString &string);
// Removes white space and line breaks at both ends.
void trimWhitespace(QString &receiver);

} // namespace VLString
