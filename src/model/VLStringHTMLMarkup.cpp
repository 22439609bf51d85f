/*
 * Turns HTML into plain text in three stages. The paragraph pass reduces paragraphs and breaks to
 * line feeds, a tag scan writes list markers and drops the remaining tags, and the finishing step
 * shrinks blank lines and decodes entities. Entities come last, so a "<" decoded from "&#60;" is
 * not taken for the start of a tag.
 */
#include "VLStringHTMLMarkup.h"

#include "VLStringEntities.h"
#include "VLStringHTMLParagraphs.h"

namespace VLString {

QString stringByRemovingHTMLMarkupPreservingNewlines(const QString &receiver, bool preserveNewlines)
{
    const QString text = stringByRemovingHTMLParagraphsAndLineBreaksPreservingNewlines(receiver, preserveNewlines);
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    TagRange range;
    for (QString tag = nextTagFromIndex(text, position, &range); !tag.isNull();
         tag = nextTagFromIndex(text, position, &range)) {
        result.append(QStringView(text).sliced(position, range.location - position));
        if (tag.compare(u"<li>", Qt::CaseInsensitive) == 0)
            result.append(u"* ");
        else if (tag.compare(u"</li>", Qt::CaseInsensitive) == 0)
            result.append(u'\n');
        position = range.location + range.length;
    }
    // With no tag at all, position is still 0 and this copies the whole text.
    result.append(QStringView(text).sliced(position));
    return stringByFinishingTextConvertedFromHTML(result);
}

QString stringByRemovingHTMLMarkup(const QString &receiver)
{
    return stringByRemovingHTMLMarkupPreservingNewlines(receiver, false);
}

QString stringByFinishingTextConvertedFromHTML(const QString &text)
{
    QString result = text;
    // Each replace is one pass from the left over occurrences that do not overlap.
    result.replace(QStringLiteral("\n\n\n\n"), QStringLiteral("\n\n"));
    // Works on what the first replace left: five line feeds became three there and end as two.
    result.replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
    result.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "), Qt::CaseInsensitive);
    return stringByDecodingXMLEntities(result);
}

} // namespace VLString
