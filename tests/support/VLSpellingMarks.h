/*
 * Looks for the spell-check underline among the additional formats of a block's layout, which is
 * where a QSyntaxHighlighter puts its marks; the character formats of the document itself do not
 * hold them.
 */
#pragma once

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace VLTest {

// Whether the character of the text is marked as misspelt.
inline bool underlinedAt(const QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    // Ranges count from the start of their block: in "ab\ncd" position 4 lies in the block that
    // starts at 3, so the offset is 1.
    const int offset = position - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (offset >= range.start && offset < range.start + range.length &&
            range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            return true;
    }
    return false;
}

inline bool underlinedAt(const QPlainTextEdit &view, int position)
{
    return underlinedAt(*view.document(), position);
}

} // namespace VLTest
