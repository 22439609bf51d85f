#pragma once

#include <QVariant>

// HTML text shown as plain text: entities and character references decoded, tags kept.
namespace VLHTMLToStringTransformer {

// One pass over the text: "&lt;", "&gt;", "&quot;", "&apos;", "&amp;" and decimal ("&#233;") or hexadecimal
// ("&#xE9;") references of a code point become their character. What is decoded is never decoded again
// ("&amp;#60;" gives "&#60;"), and a malformed reference (no digits, more than ten, no ";" right after them,
// zero, a surrogate, beyond U+10FFFF) is left as it stands. None and the empty text come back as they came.
QVariant transformedValue(const QVariant &value);

} // namespace VLHTMLToStringTransformer
