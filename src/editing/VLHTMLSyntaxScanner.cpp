#include "VLHTMLSyntaxScanner.h"

namespace {

bool isScannerSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Whether the character after a "<" lets it open a tag: anything but white space and punctuation or
// symbols, of which "!", "/", "%" and "?" still open one ("<!--", "</p>", "<%", "<?xml").
bool opensHTMLTag(QChar next)
{
    if (isScannerSpaceOrTab(next))
        return false;
    if (next == u'!' || next == u'/' || next == u'%' || next == u'?')
        return true;
    return !next.isPunct() && !next.isSymbol();
}

qsizetype indexOfQuote(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'"' || text[i] == u'\'')
            return i;
    }
    return text.size();
}

qsizetype indexOfLetterOrDigit(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i].isLetterOrNumber())
            return i;
    }
    return text.size();
}

qsizetype indexOfSpaceOrTab(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (isScannerSpaceOrTab(text[i]))
            return i;
    }
    return text.size();
}

// Attribute names and quoted values inside one tag; offsets are the tag's own, moved by tagStart.
VLHTMLSyntaxScanner::SpanKind scanHTMLAttributes(QStringView tag, qsizetype tagStart,
                                                 QVector<VLHTMLSyntaxScanner::Span> &spans)
{
    using VLHTMLSyntaxScanner::SpanKind;
    SpanKind last = SpanKind::Tag;
    const qsizetype length = tag.size();
    qsizetype position = 0;
    while (true) {
        const qsizetype space = indexOfSpaceOrTab(tag, position);
        if (space == position)
            break;
        const qsizetype nameStart = indexOfLetterOrDigit(tag, space);
        if (nameStart == space || nameStart >= length)
            break;
        // The name runs through its "=", or to the end of the tag when none follows ("<input disabled>").
        const qsizetype equals = tag.indexOf(u'=', nameStart);
        spans.append({tagStart + nameStart, (equals < 0 ? length : equals + 1) - nameStart,
                      SpanKind::AttributeName});
        last = SpanKind::AttributeName;
        if (equals < 0)
            break;

        // Only a quoted value is coloured; an empty one ("" or '') is its two quotes.
        const qsizetype quote = indexOfQuote(tag, equals);
        if (quote + 1 >= length)
            break;
        const qsizetype closing = tag.indexOf(tag[quote], quote + 1);
        const qsizetype valueEnd = closing < 0 ? length : closing + 1;
        spans.append({tagStart + quote, valueEnd - quote, SpanKind::AttributeValue});
        last = SpanKind::AttributeValue;
        if (closing < 0)
            break;
        position = closing;
    }
    return last;
}

} // namespace

VLHTMLSyntaxScanner::Result VLHTMLSyntaxScanner::scan(QStringView text)
{
    Result result;
    const qsizetype length = text.size();
    qsizetype position = 0;
    while (position < length) {
        result.endsInsideTag = false;
        const qsizetype open = text.indexOf(u'<', position);
        if (open < 0 || open + 1 >= length)
            break;
        if (!opensHTMLTag(text[open + 1])) {
            position = open + 1;
            continue;
        }
        const qsizetype close = text.indexOf(u'>', open + 1);
        const qsizetype end = close < 0 ? length : close + 1;
        result.spans.append({open, end - open, SpanKind::Tag});
        const SpanKind last = scanHTMLAttributes(text.sliced(open, end - open), open, result.spans);
        result.tags.append({open, end - open});
        if (close < 0) {
            result.endsInsideTag = true;
            result.endKind = last;
        }
        position = end;
    }
    return result;
}
