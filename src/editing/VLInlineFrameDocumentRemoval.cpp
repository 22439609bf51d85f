/*
 * Finds each standalone srcdoc attribute name in HTML text and puts "data-" in front of it,
 * leaving the other characters as they were. A case-insensitive search proposes positions, three
 * checks confirm the letters and both neighbours, and the stretches in between are copied across
 * unchanged.
 */
#include "VLInlineFrameDocumentRemoval.h"

namespace {

constexpr QLatin1StringView SourceDocumentName("srcdoc");

bool isHTMLSpace(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ';
}

bool startsAttributeNameAfter(const QString &html, qsizetype at)
{
    if (at == 0)
        return false;
    const char16_t before = html.at(at - 1).unicode();
    return isHTMLSpace(before) || before == u'/' || before == u'"' || before == u'\'';
}

bool endsAttributeNameAt(const QString &html, qsizetype at)
{
    if (at == html.size())
        return true;
    const char16_t after = html.at(at).unicode();
    return isHTMLSpace(after) || after == u'/' || after == u'=' || after == u'>';
}

// The name in any ASCII case only: a case-insensitive search also finds letters that merely fold to it.
bool isSourceDocumentNameAt(const QString &html, qsizetype at)
{
    // Setting bit 0x20 lowers an ASCII capital: "S", 0x53, becomes 0x73. The long s, U+017F, stays
    // different and is refused.
    for (qsizetype n = 0; n < SourceDocumentName.size(); ++n)
        if ((html.at(at + n).unicode() | 0x20) != char16_t(SourceDocumentName.at(n).unicode()))
            return false;
    return true;
}

} // namespace

namespace VLInlineFrameDocumentRemoval {

QString stringByRemovingInlineFrameDocuments(const QString &html)
{
    QString result;
    qsizetype copied = 0;
    for (qsizetype at = html.indexOf(SourceDocumentName, 0, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(SourceDocumentName, at + 1, Qt::CaseInsensitive)) {
        if (!isSourceDocumentNameAt(html, at) || !startsAttributeNameAfter(html, at) ||
            !endsAttributeNameAt(html, at + SourceDocumentName.size()))
            continue;
        result += QStringView(html).mid(copied, at - copied);
        result += QLatin1String("data-");
        // The name itself goes out with the next stretch, which keeps its spelling: " SrcDoc="
        // becomes " data-SrcDoc=".
        copied = at;
    }
    // Zero means nothing was renamed, since startsAttributeNameAfter() refuses a match at position
    // 0.
    if (copied == 0)
        return html;
    result += QStringView(html).mid(copied);
    return result;
}

} // namespace VLInlineFrameDocumentRemoval
