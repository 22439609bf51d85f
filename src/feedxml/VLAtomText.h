#pragma once

#include <QString>

class VLXMLElement;

// An Atom text construct (title, subtitle, summary) or content element, read as the model holds its
// texts: an item's description is HTML, titles and the feed's description are plain text.
//
// Atom 1.0 says what an element holds by its "type": "text" (the default), "html", "xhtml" or, for
// content, a media type, whose content is Base64 unless the type is a text or XML type. Atom 0.3 names a
// media type (text/plain by default) and a "mode": "xml" (the default), "escaped" or "base64".
namespace VLAtomText {

// The namespace of Atom 0.3 feeds; Atom 1.0's is VLFeedNamespaces::AtomURI.
inline const QString Atom03URI = QStringLiteral("http://purl.org/atom/ns#");

// Base64 content that would decode to more than this is left out: it is a file, not a description.
constexpr qsizetype MaximumDecodedSize = qsizetype(2) << 20;

// The element as HTML: text escaped, so that what looks like markup shows as written; HTML as it
// stands; XHTML and XML types as their markup (XHTML without the div that wraps it); Base64 decoded and
// then taken by its type. Empty when the Base64 does not decode to UTF-8 text or is too large.
QString HTMLValue(const VLXMLElement &element);

// The element as plain text: text as it stands, the text of HTML, XHTML and XML without their markup.
QString plainTextValue(const VLXMLElement &element);

} // namespace VLAtomText
