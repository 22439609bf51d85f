#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

// Finds what the description editor colours in HTML source: tags (comments, declarations and processing
// instructions count as tags), attribute names with their "=", and quoted attribute values. Text between
// tags, entities and Markdown syntax are left alone. A pure function of the text: no document, no widget.
namespace VLHTMLSyntaxScanner {

enum class SpanKind : quint8 { Tag, AttributeName, AttributeValue };

// Characters [start, start + length) of the scanned text take the kind's colour. Later spans of a tag lie
// over its Tag span.
struct Span
{
    qsizetype start = 0;
    qsizetype length = 0;
    SpanKind kind = SpanKind::Tag;
    bool operator==(const Span &) const = default;
};

// A tag from "<" through ">" (or to the end of the text when it is not closed).
struct TagRange
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const TagRange &) const = default;
};

struct Result
{
    QVector<Span> spans;
    QVector<TagRange> tags;
    // The kind of the last span of a tag left open at the end of the text: what a character typed there
    // takes. None when the text ends outside a tag.
    bool endsInsideTag = false;
    SpanKind endKind = SpanKind::Tag;
};

Result scan(QStringView text);

} // namespace VLHTMLSyntaxScanner
