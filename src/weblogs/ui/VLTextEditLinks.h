#pragma once

class QTextEdit;

namespace VLTextEditLinks {

// Marks the links and e-mail addresses of the editor's text afresh (VLTemporaryLinks) and takes the link
// out of the typing format, so that text typed next to a link does not extend it.
void checkForLinks(QTextEdit &textEdit);

} // namespace VLTextEditLinks
