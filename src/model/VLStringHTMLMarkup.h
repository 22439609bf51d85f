#pragma once

#include <QString>

// HTML descriptions as plain text, for item lists, previews and sharing: tags scanned in the text itself
// (no HTML parser), list items kept as "* " lines. Each runs in one pass over its text, on any thread.
namespace VLString {

// Paragraphs and line breaks become line breaks, "<li>" becomes "* " and "</li>" a line break, every other
// tag goes; runs of blank lines shrink to one, "&nbsp;" becomes a space and decimal character references
// their characters. Without preserveNewlines the text's own line breaks are dropped first, as HTML
// ignores them.
QString stringByRemovingHTMLMarkupPreservingNewlines(const QString &receiver, bool preserveNewlines);
QString stringByRemovingHTMLMarkup(const QString &receiver);

// The last steps of every conversion out of HTML: runs of four line feeds, then of three, become two (so
// six end as three); "&nbsp;" in any letter case becomes a space; decimal character references become
// their characters, every other entity stays as written.
QString stringByFinishingTextConvertedFromHTML(const QString &text);

} // namespace VLString
