#pragma once

#include <QString>

// An inline frame's "srcdoc" attribute holds a whole document of its own, written with character
// references that no scan of the page's markup can read (a form in it could still replace the preview
// from there). The previews rename every such attribute to "data-srcdoc", so that the frame stays empty.
//
// Attribute names follow the HTML tokenizer: "srcdoc" in any ASCII case after a tab, line feed, form feed,
// carriage return, space, "/" or a quote that closes the value before it, and before one of the same
// white space characters, "/", "=" or ">" (or the end of the text). As with the form tags, text outside
// tags that looks like such an attribute is renamed too.
namespace VLInlineFrameDocumentRemoval {

QString stringByRemovingInlineFrameDocuments(const QString &html);

} // namespace VLInlineFrameDocumentRemoval
