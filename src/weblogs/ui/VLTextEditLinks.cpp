/*
 * Refreshes the temporary links of an editor's text and then clears link properties from the
 * format of the next typed characters.
 */
#include "VLTextEditLinks.h"

#include "weblogs/VLTemporaryLinks.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace VLTextEditLinks {

void checkForLinks(QTextEdit &textEdit)
{
    QTextDocument &document = *textEdit.document();
    // Old marks go first, so text that no longer forms a link loses its mark.
    VLTemporaryLinks::removeTemporaryLinksInRange(document, 0, document.characterCount());
    VLTemporaryLinks::checkForLinks(document);
    // With a selection, setCurrentCharFormat would change the selected text itself and strip its
    // links.
    if (textEdit.textCursor().hasSelection())
        return;
    QTextCharFormat typing = textEdit.currentCharFormat();
    typing.setAnchor(false);
    typing.clearProperty(QTextFormat::AnchorHref);
    typing.clearProperty(QTextFormat::TextToolTip);
    typing.clearProperty(VLTemporaryLinks::TemporaryLinkProperty);
    textEdit.setCurrentCharFormat(typing);
}

} // namespace VLTextEditLinks
