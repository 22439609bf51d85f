#pragma once

#include <QString>

// The web engine submits a form without asking the page's navigation handler for some actions (one it
// cannot parse replaces the page), so the previews publish no form element at all: every form start and
// end tag becomes a div. A div is shown as a form is (a block without margins) and is parsed the same way
// (it closes an open paragraph), but nothing in it can be submitted: buttons and inputs, and their "form"
// and "formaction" attributes, need a form to belong to.
//
// Tag names follow the HTML tokenizer: "<" or "</", then "form" in any ASCII case, then a tab, line feed,
// form feed, carriage return, space, "/" or ">" (or the end of the text, so that a fragment stays safe
// when more markup follows it). Anything else after "form" ("formula", a NUL) makes another name. The
// scan does not tell markup from text: "<form>" inside a comment, an attribute value or a textarea is
// replaced too, which changes what such text reads but never what the page can do.
namespace VLFormTagReplacement {

QString stringByReplacingFormTags(const QString &html);

} // namespace VLFormTagReplacement
