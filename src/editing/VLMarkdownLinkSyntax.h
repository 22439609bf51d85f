#pragma once

#include <QString>
#include <QUrl>

// The parts of a Markdown link or image written so that what the user typed cannot end them early: a
// "]" in the text, a ")" in the address or a quote in the title would otherwise break the element.
namespace VLMarkdownLinkSyntax {

// Link text or alternative text with "\", "[" and "]" escaped.
QString escapedLinkText(const QString &text);
// The address percent-encoded, parentheses and spaces included.
QString linkDestination(const QUrl &url);
// A title with "\" and double quotes escaped, for writing between double quotes.
QString escapedTitle(const QString &title);

// What a sheet reads from selected Markdown that begins with the prefix ("[" or "!["): the XML of the first
// element of that name in the paragraph it converts to (empty when there is none), or the whole HTML when it
// converts to something else. Other text, and text that converts to nothing, comes back unchanged.
QString selectedElementOfMarkdown(const QString &text, const QString &prefix, const QString &elementName);

// "[text](url)" or "[text](url "title")"; with the image prefix "!" for images.
QString markdownLink(const QString &text, const QUrl &url, const QString &title, bool image);

} // namespace VLMarkdownLinkSyntax
