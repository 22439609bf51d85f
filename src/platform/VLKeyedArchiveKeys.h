#pragma once

#include <QString>

// The names a keyed archive is built from, shared by VLKeyedArchiver and VLKeyedUnarchiver.
namespace VLKeyedArchiveKeys {

inline const QString Archiver = QStringLiteral("$archiver");
inline const QString ArchiverName = QStringLiteral("NSKeyedArchiver");
inline const QString Version = QStringLiteral("$version");
inline const QString Top = QStringLiteral("$top");
inline const QString Objects = QStringLiteral("$objects");
inline const QString Null = QStringLiteral("$null");
inline const QString Root = QStringLiteral("root");

inline const QString Class = QStringLiteral("$class");
inline const QString ClassName = QStringLiteral("$classname");
inline const QString Classes = QStringLiteral("$classes");

inline const QString RootClass = QStringLiteral("NSObject");
inline const QString ArrayClass = QStringLiteral("NSArray");
inline const QString MutableArrayClass = QStringLiteral("NSMutableArray");
inline const QString DictionaryClass = QStringLiteral("NSDictionary");
inline const QString MutableDictionaryClass = QStringLiteral("NSMutableDictionary");
inline const QString DateClass = QStringLiteral("NSDate");
inline const QString URLClass = QStringLiteral("NSURL");
inline const QString StringClass = QStringLiteral("NSString");
inline const QString MutableStringClass = QStringLiteral("NSMutableString");
inline const QString DataClass = QStringLiteral("NSData");
inline const QString MutableDataClass = QStringLiteral("NSMutableData");

inline const QString ContainedObjects = QStringLiteral("NS.objects");
inline const QString Keys = QStringLiteral("NS.keys");
inline const QString Time = QStringLiteral("NS.time");
inline const QString Base = QStringLiteral("NS.base");
inline const QString Relative = QStringLiteral("NS.relative");
inline const QString StringValue = QStringLiteral("NS.string");
inline const QString DataValue = QStringLiteral("NS.data");

// Dates are stored as seconds from 2001-01-01 UTC.
constexpr qint64 MSecsFrom1970To2001 = 978307200000LL;

// An object's own key that starts with "$" gets one more, so it can never be taken for "$class".
inline QString escapedKey(const QString &key)
{
    return key.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + key : key;
}

} // namespace VLKeyedArchiveKeys
