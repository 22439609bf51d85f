#pragma once

#include <QVariant>

// An HTML description edited as plain text: paragraphs and line breaks as line breaks.
namespace VLHTMLTextTransformer {

// Paragraphs and line breaks removed, then decimal character references decoded.
QVariant transformedValue(const QVariant &value);
// Paragraphs and line breaks added back.
QVariant reverseTransformedValue(const QVariant &value);

} // namespace VLHTMLTextTransformer
