#pragma once

#include <QString>
#include <QStringList>

// HTML paragraphs and line breaks turned into plain line breaks and back, by scanning tags in the text
// itself (no HTML parser): the plain-text editor format of item descriptions. Each runs in one pass.
namespace VLString {

struct TagRange
{
    qsizetype location = 0;
    qsizetype length = 0;
};

// The next tag at or after the index: a "<" followed by a letter, "/" or "!" (or ending the text), through
// the next ">". Null when there is none; the range is written only when a tag is found.
QString nextTagFromIndex(const QString &receiver, qsizetype index, TagRange *tagRange = nullptr);
// A tag's inner text up to its first white space: the tag name.
QString tagWithoutAttributes(const QString &receiver);
// Tags after or before which a line needs no paragraph or line break of its own: closing headings, "div" and
// "p", line breaks, lists and their items, "blockquote", "pre".
const QStringList &implicitParagraphTags();

// Paragraphs and line breaks become line breaks, block tags stand on lines of their own, other tags stay.
// Without preserveNewlines the text's own line breaks are dropped first, as HTML ignores them.
QString stringByRemovingHTMLParagraphsAndLineBreaksPreservingNewlines(const QString &receiver,
                                                                      bool preserveNewlines);
QString stringByRemovingHTMLParagraphsAndLineBreaks(const QString &receiver);
// Lines separated by blank lines become "<p>" paragraphs, single line breaks "<br />"; lines that already
// end or start with a block tag, scripts and comments are left as they are. A single line stays unchanged.
QString stringByAddingHTMLParagraphsAndLineBreaks(const QString &receiver);

} // namespace VLString
