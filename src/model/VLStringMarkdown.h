#pragma once

#include "editing/VLMarkdownConverter.h"

#include <QString>

#include <optional>

// Item descriptions between their stored HTML and the Markdown the user may edit them in. No state; any
// thread.
namespace VLString {

// The HTML as Markdown in the user's preferred style: paragraphs and line breaks as line breaks, list items
// numbered or bulleted, links, images, quotes, bold, emphasis, strikethrough and headings in their Markdown
// forms, horizontal rules as the preferred rule. Other tags go; an element without a Markdown form (such as
// "<u>") stays as its XML text, and a fragment that is not well-formed XML loses only its opening tag.
QString stringByConvertingHTMLToMarkdown(const QString &receiver);

// The Markdown through the converter, with the extensions chosen in the preferences; none when the
// converter fails.
std::optional<QString> HTMLFromMarkdownWithPreferences(const QString &markdown,
                                                       const VLMarkdownConverter::Function &converter,
                                                       VLError *error);
// The same, but a failure is logged ("Couldn't create HTML from Markdown: %@") and the text comes back
// unchanged.
QString stringByConvertingMarkdownToHTML(const QString &receiver);
QString stringByConvertingMarkdownToHTML(const QString &receiver, const VLMarkdownConverter::Function &converter);

} // namespace VLString
