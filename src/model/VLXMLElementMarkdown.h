#pragma once

#include "VLMarkdownStyle.h"

#include <QString>

#include <optional>

class VLXMLElement;

// The Markdown form of an XML element parsed from an HTML description: links, images, quotes, bold,
// emphasis, strikethrough and headings; any other element keeps its XML text. Any thread.
namespace VLXMLElementMarkdown {

// The element's Markdown form with the current preferences, or its own XML text when it has none.
QString markdownString(const VLXMLElement &element);
// The children in document order: elements by their Markdown form, text as it reads; empty without
// children.
QString childrenMarkdownString(const VLXMLElement &element);

// The same with the given style; markdownForm answers none where the element has no Markdown form (an
// element not in the table, a link without text or address, an image without address).
std::optional<QString> markdownForm(const VLXMLElement &element, const VLMarkdownStyle &style);
QString childrenMarkdownString(const VLXMLElement &element, const VLMarkdownStyle &style);

} // namespace VLXMLElementMarkdown
