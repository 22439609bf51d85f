// What the previews take out of a page before publishing it: redirects, form elements and inline frame
// documents.
#include "editing/VLFormTagReplacement.h"
#include "editing/VLInlineFrameDocumentRemoval.h"
#include "editing/VLMetaRefreshRemoval.h"

#include <gtest/gtest.h>

namespace {

// An element is removed whole, and the text around it is joined without a gap. Only http-equiv
// counts: a meta element whose name is "refresh" stays.
TEST(VLMetaRefreshRemoval, TakesOutOnlyRefreshElements)
{
    // In the second row the quoted value contains a '>'. Ending the element there would leave b'>c
    // behind instead of c, so the removal has to follow quotes. The same row covers upper-case
    // names and an unquoted attribute value.
    const struct
    {
        const char *html;
        const char *expected;
    } cases[] = {
        {"<p>a</p><meta http-equiv=\"refresh\" content=\"0; url=https://x/\"><p>b</p>", "<p>a</p><p>b</p>"},
        {"<META HTTP-EQUIV=Refresh CONTENT='0;url=https://x/?a>b'>c", "c"},
        {"<meta charset=\"utf-8\"><meta name=\"refresh\" content=\"x\">",
         "<meta charset=\"utf-8\"><meta name=\"refresh\" content=\"x\">"},
        {"no meta here", "no meta here"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLMetaRefreshRemoval::stringByRemovingMetaRefresh(QString::fromLatin1(c.html)),
                  QString::fromLatin1(c.expected))
            << c.html;
}

// Only the tag name changes, so attributes such as action stay on the div. A name matches in any
// letter case but must be followed by white space, '/', '>' or the end of the text, which is why
// <form/> is replaced and <formula> is not.
TEST(VLFormTagReplacement, TurnsEveryFormTagAndNothingElseIntoADiv)
{
    const struct
    {
        // QString rather than a C string, because some rows hold characters outside Latin-1 and
        // one holds null characters, which would cut a C string short.
        QString html;
        QString expected;
    } cases[] = {
        {QStringLiteral("<form action=\"x\"><input></form>"),
         QStringLiteral("<div action=\"x\"><input></div>")},
        {QStringLiteral("<FORM>a</Form><fOrM>"), QStringLiteral("<div>a</div><div>")},
        // Each character that ends a tag name, and the end of the text.
        {QStringLiteral("<form\ta><form\nb><form\fc><form\rd><form e><form/><form>"),
         QStringLiteral("<div\ta><div\nb><div\fc><div\rd><div e><div/><div>")},
        {QStringLiteral("</form\n></form/></form >x<form"), QStringLiteral("</div\n></div/></div >x<div")},
        {QStringLiteral("<<form>"), QStringLiteral("<<div>")},
        // Other names, and what the tokenizer never reads as a tag.
        {QStringLiteral("<formula><forms></formaction><form-x><form:a><form\"><formé>"),
         QStringLiteral("<formula><forms></formaction><form-x><form:a><form\"><formé>")},
        {QStringLiteral("<form") + QChar(0) + QStringLiteral("> <fo") + QChar(0) + QStringLiteral("rm>"),
         QStringLiteral("<form") + QChar(0) + QStringLiteral("> <fo") + QChar(0) + QStringLiteral("rm>")},
        {QStringLiteral("< form></ form><button formaction=\"x\" form=\"f\">form</button>"),
         QStringLiteral("< form></ form><button formaction=\"x\" form=\"f\">form</button>")},
        {QStringLiteral("<\uFF26ORM>"), QStringLiteral("<\uFF26ORM>")},
        // Comments and attribute values are not told apart from markup.
        {QStringLiteral("<!-- <form> --><a title=\"</form>\">"),
         QStringLiteral("<!-- <div> --><a title=\"</div>\">")},
        {QStringLiteral("no forms"), QStringLiteral("no forms")},
        {QStringLiteral("<form"), QStringLiteral("<div")},
        {QStringLiteral("</form"), QStringLiteral("</div")},
        {QStringLiteral("<for"), QStringLiteral("<for")},
    };
    // The comparison covers the full strings. The message goes through a C string, so for the row
    // with null characters it stops at the first one.
    for (const auto &c : cases)
        EXPECT_EQ(VLFormTagReplacement::stringByReplacingFormTags(c.html), c.expected) << qPrintable(c.html);
}

// The attribute is renamed, not deleted: data- goes in front and the value and letter case stay,
// so SrcDoc='x' becomes data-SrcDoc='x'. The name must stand alone. In src="srcdoc" it is a value,
// in srcdoc-less it runs on, and in data-srcdoc it is already prefixed, so these are left as they
// are.
TEST(VLInlineFrameDocumentRemoval, RenamesOnlySourceDocumentAttributes)
{
    const struct
    {
        // The row with U+017F, the long s, guards the letter comparison: Unicode case folding
        // turns that character into an s, so a match that used it would wrongly rename the
        // attribute.
        QString html;
        QString expected;
    } cases[] = {
        {QStringLiteral("<iframe srcdoc=\"&lt;form&gt;\">"),
         QStringLiteral("<iframe data-srcdoc=\"&lt;form&gt;\">")},
        {QStringLiteral("<iframe\nSrcDoc='x'/SRCDOC=x id=\"a\"srcdoc\tsrcdoc/srcdoc>"),
         QStringLiteral(
             "<iframe\ndata-SrcDoc='x'/data-SRCDOC=x id=\"a\"data-srcdoc\tdata-srcdoc/data-srcdoc>")},
        {QStringLiteral("<iframe srcdoc"), QStringLiteral("<iframe data-srcdoc")},
        {QStringLiteral(
             "<iframe data-srcdoc=x xsrcdoc=y srcdocs=z src=\"srcdoc\"> srcdoc-less \u017Frcdoc=x"),
         QStringLiteral(
             "<iframe data-srcdoc=x xsrcdoc=y srcdocs=z src=\"srcdoc\"> srcdoc-less \u017Frcdoc=x")},
        {QStringLiteral("srcdoc"), QStringLiteral("srcdoc")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLInlineFrameDocumentRemoval::stringByRemovingInlineFrameDocuments(c.html), c.expected)
            << qPrintable(c.html);
}

} // namespace
