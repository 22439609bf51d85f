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

// "[text](url)" or "[text](url "title")"; with the image prefix "!" for images.
QString markdownLink(const QString &text, const QUrl &url, const QString &title, bool image);

} // namespace VLMarkdownLinkSyntax
