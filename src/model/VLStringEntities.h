#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The five predefined XML entities and decimal character references, written and read in one pass.
namespace VLString {

// Entity name to character: "lt", "gt", "quot", "amp", "apos".
const QHash<QString, QChar> &entitiesDict();
// The order in which the entities are processed; "amp" last.
const QStringList &entitiesOrder();

// Every "&lt;", "&gt;", "&quot;", "&apos;" and "&amp;" becomes its character, each reference once:
// "&amp;lt;" becomes "&lt;", not "<".
QString stringByDecodingEntities(const QString &receiver);
// "<", ">", the double quote and "'" become entity references, and so does every "&" that does not
// already start a reference to one of the five entities.
QString stringByEncodingEntities(const QString &receiver);

// Every decimal character reference ("&#233;") becomes its character, supplementary planes included.
// A reference that is not decimal, or names 0, a surrogate or no code point, is left as it stands.
QString stringByDecodingXMLEntities(const QString &receiver);
// Every character of VLCharacterSet::xmlEncodedEntityCharacterSet() becomes a decimal reference of at
// least four digits ("&#0233;").
QString stringByEncodingXMLEntities(const QString &receiver);

} // namespace VLString
