#pragma once

#include <QByteArray>

// The repair pass that runs before libxml2's recovering parse of malformed XML. On its own, libxml2's
// recovery cuts "AT&T" down to "AT", drops HTML entities such as "&eacute;" and loses a Latin-1 "é" in a
// feed that claims to be UTF-8; this pass turns such data into what its author meant, in one pass over
// the bytes:
// - a "&" that starts no reference ("&name;", "&#233;", "&#xE9;") is escaped as "&amp;";
// - an HTML 4 named entity becomes its character, unless the document declares an entity of that name
//   (the five XML entities always stay);
// - bytes that are not UTF-8 are read as Windows-1252, unless the XML declaration names another
//   encoding: then the bytes are left to libxml2's conversion and HTML entities become character
//   references;
// - characters XML 1.0 forbids are dropped.
// CDATA sections, comments, processing instructions and the document type declaration keep their
// text apart from the character fixes. Well-formed UTF-8 data comes out byte for byte as it went in, and
// so does data in UTF-16 or UTF-32, which the pass does not read.
class VLXMLTidy
{
public:
    static QByteArray tidiedData(const QByteArray &data);
};
