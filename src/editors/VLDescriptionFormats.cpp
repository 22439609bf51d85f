/*
 * Converts in two steps, first to HTML and then to the wanted format. A format value other than
 * Markdown or plain text counts as HTML and skips its step, so HTML to HTML returns the text
 * unchanged.
 */
#include "VLDescriptionFormats.h"

#include "model/VLFeedAttributes.h"
#include "model/VLStringHTMLParagraphs.h"
#include "model/VLStringMarkdown.h"

namespace VLDescriptionFormats {

QString convertedText(const QString &text, quint64 fromFormat, quint64 toFormat)
{
    QString html = text;
    if (fromFormat == VLFeedAttributes::MarkdownFormat)
        html = VLString::stringByConvertingMarkdownToHTML(text);
    else if (fromFormat == VLFeedAttributes::PlainTextFormat)
        html = VLString::stringByAddingHTMLParagraphsAndLineBreaks(text);
    QString converted = html;
    if (toFormat == VLFeedAttributes::MarkdownFormat)
        converted = VLString::stringByConvertingHTMLToMarkdown(html);
    else if (toFormat == VLFeedAttributes::PlainTextFormat)
        converted = VLString::stringByRemovingHTMLParagraphsAndLineBreaks(html);
    // A null result is returned as an empty string that is not null.
    return converted.isNull() ? QString(u""_qs) : converted;
}

} // namespace VLDescriptionFormats
