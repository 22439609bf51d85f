#pragma once

#include "VLHTMLSyntaxScanner.h"

#include <QStringView>

#include <utility>
#include <vector>

// The colours of the last colouring pass, kept beside the document as non-overlapping runs in text order.
// Edits shift the runs without a rescan, so a character typed inside a tag takes the colour around it;
// a pass over part of the text replaces the runs of that part only.
class VLHTMLSyntaxRuns
{
public:
    struct Run
    {
        qsizetype start = 0;
        qsizetype end = 0;
        VLHTMLSyntaxScanner::SpanKind kind = VLHTMLSyntaxScanner::SpanKind::Tag;
        bool operator==(const Run &) const = default;
    };

    // Scans the whole text, replacing every run; answers the runs it replaced.
    std::vector<Run> colorText(QStringView text);
    // Scans the characters [from, from + length) of the text on their own and replaces the runs there.
    void colorRange(QStringView text, qsizetype from, qsizetype length);
    void clear();

    // Follows an edit of the document: `removed` characters at the position replaced by `added` ones.
    void textDidChange(qsizetype position, qsizetype removed, qsizetype added);

    const std::vector<Run> &runs() const { return m_runs; }
    // The stretches [from, to) of the text whose colours differ between two lists of runs, in text order;
    // each run that is not in both lists is one of them.
    static std::vector<std::pair<qsizetype, qsizetype>> changedRanges(const std::vector<Run> &before,
                                                                      const std::vector<Run> &after);
    // The first run that ends after the position (runs().end() when none).
    std::vector<Run>::const_iterator firstRunEndingAfter(qsizetype position) const;
    // Whether the last pass found the character inside a tag: spelling stays out of markup.
    bool isInsideTag(qsizetype position) const;

private:
    std::vector<Run> runsOfText(QStringView text, qsizetype offset);

    std::vector<Run> m_runs;
    // The end of a tag left open at the end of the text: typing there goes on with the tag's colour.
    qsizetype m_openTagEnd = -1;
};
