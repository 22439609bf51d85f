#pragma once

#include <QString>

// Media types as feeds name them, compared as media types: letter case and parameters do not count, so
// "Text/HTML; charset=utf-8" is "text/html".
namespace VLMediaType {

// The type and subtype in lower case, without parameters or blanks.
QString essence(const QString &mediaType);
// Whether the media type is the one whose essence is given.
bool isMediaType(const QString &mediaType, const QString &essence);
// Whether the essence is an XML media type: text/xml, application/xml or one with the "+xml" suffix.
bool isXMLEssence(const QString &essence);

} // namespace VLMediaType
