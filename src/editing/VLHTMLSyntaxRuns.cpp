/*
 * Keeps the coloured runs of an HTML text in step with its edits. A scan yields spans, which are
 * flattened into runs in text order that don't overlap, so one binary search answers whether a
 * position is in a tag. textDidChange() shifts the runs after an edit, and colorRange() then
 * replaces those of a rescanned part; both need offsets that match the text as it is now.
 * m_openTagEnd marks the end of a text that stops inside a tag, or is -1.
 */
#include "VLHTMLSyntaxRuns.h"

#include <algorithm>
#include <utility>

using VLHTMLSyntaxScanner::SpanKind;

std::vector<VLHTMLSyntaxRuns::Run> VLHTMLSyntaxRuns::runsOfText(QStringView text, qsizetype offset)
{
    const VLHTMLSyntaxScanner::Result result = VLHTMLSyntaxScanner::scan(text);
    std::vector<Run> runs;
    // An attribute span adds at most two runs, the gap before it and itself.
    runs.reserve(result.spans.size() * 2);
    // A tag's span comes first and its attribute spans lie over it: the tag colour fills the gaps.
    qsizetype tagEnd = 0;
    // Where the next run has to start. A tag at 0–20 with an attribute at 5–12 gives a tag run
    // 0–5, the attribute 5–12 and a tag run 12–20.
    qsizetype covered = 0;
    for (const VLHTMLSyntaxScanner::Span &span : result.spans) {
        const qsizetype start = offset + span.start;
        const qsizetype end = start + span.length;
        if (span.kind == SpanKind::Tag) {
            // The rest of the previous tag is written when the next one begins; the last tag's
            // rest follows after the loop.
            if (covered < tagEnd)
                runs.push_back({covered, tagEnd, SpanKind::Tag});
            tagEnd = end;
            covered = start;
            continue;
        }
        if (covered < start)
            runs.push_back({covered, start, SpanKind::Tag});
        runs.push_back({start, end, span.kind});
        covered = end;
    }
    if (covered < tagEnd)
        runs.push_back({covered, tagEnd, SpanKind::Tag});
    // A side effect on the member: it describes the end of the piece just scanned, which
    // colorRange() has to allow for.
    m_openTagEnd = result.endsInsideTag ? offset + text.size() : -1;
    return runs;
}

std::vector<VLHTMLSyntaxRuns::Run> VLHTMLSyntaxRuns::colorText(QStringView text)
{
    // Hands back the replaced runs, which can serve as the "before" of changedRanges().
    return std::exchange(m_runs, runsOfText(text, 0));
}

// The range must lie within the text. An old run 5–30 around a rescanned range 10–20 is cut into
// 5–10 and 20–30, with the new runs between them.
void VLHTMLSyntaxRuns::colorRange(QStringView text, qsizetype from, qsizetype length)
{
    const qsizetype to = from + length;
    std::vector<Run> merged;
    merged.reserve(m_runs.size());
    auto run = m_runs.cbegin();
    for (; run != m_runs.cend() && run->start < from; ++run)
        merged.push_back({run->start, std::min(run->end, from), run->kind});
    // Saved because runsOfText() overwrites it. A range that stops short of the text's end says
    // nothing about that end, so the old value is put back.
    const qsizetype openTagEnd = m_openTagEnd;
    for (const Run &found : runsOfText(text.sliced(from, length), from))
        merged.push_back(found);
    if (to < text.size())
        m_openTagEnd = openTagEnd;
    // Runs that began before the range may go on behind it.
    for (auto before = m_runs.cbegin(); before != run; ++before) {
        if (before->end > to)
            merged.push_back({to, before->end, before->kind});
    }
    for (; run != m_runs.cend(); ++run) {
        // A run that ends inside the range is dropped, since the new scan covers it.
        if (run->end > to)
            merged.push_back({std::max(run->start, to), run->end, run->kind});
    }
    m_runs = std::move(merged);
}

std::vector<std::pair<qsizetype, qsizetype>> VLHTMLSyntaxRuns::changedRanges(const std::vector<Run> &before,
                                                                             const std::vector<Run> &after)
{
    std::vector<std::pair<qsizetype, qsizetype>> changed;
    // Joins a run that overlaps or touches the last range, which works because runs arrive by
    // rising start. Old 8–12 against new 8–15 gives the one range 8–15.
    const auto note = [&changed](const Run &run) {
        if (!changed.empty() && run.start <= changed.back().second)
            changed.back().second = std::max(changed.back().second, run.end);
        else
            changed.emplace_back(run.start, run.end);
    };
    // Both lists are in text order: a run in both is passed over, and of two that differ, the one that
    // starts first (both, when they start together) has no counterpart.
    auto old = before.cbegin();
    auto now = after.cbegin();
    while (old != before.cend() || now != after.cend()) {
        if (old != before.cend() && now != after.cend() && *old == *now) {
            ++old;
            ++now;
        } else if (now == after.cend() || (old != before.cend() && old->start < now->start)) {
            note(*old++);
        } else if (old == before.cend() || now->start < old->start) {
            note(*now++);
        } else {
            note(*old++);
            note(*now++);
        }
    }
    return changed;
}

void VLHTMLSyntaxRuns::clear()
{
    m_runs.clear();
    m_openTagEnd = -1;
}

void VLHTMLSyntaxRuns::textDidChange(qsizetype position, qsizetype removed, qsizetype added)
{
    const qsizetype removedEnd = position + removed;
    const qsizetype delta = added - removed;
    // With 4 characters replaced by 1 at position 10, offset 8 stays, 12 falls to 10 and 20
    // becomes 17.
    const auto moved = [&](qsizetype offset) {
        if (offset < position)
            return offset;
        return offset >= removedEnd ? offset + delta : position;
    };
    // Typing at the end of an unfinished tag continues that tag, so its last run may grow over the
    // new text.
    const bool typingOnOpenTag = m_openTagEnd >= 0 && position == m_openTagEnd;
    auto kept = m_runs.begin();
    for (Run &run : m_runs) {
        Run shifted{moved(run.start), moved(run.end), run.kind};
        // A run ending at the position grows only where a tag is still open at the end of the text.
        if (run.end == position && removed == 0 && !(typingOnOpenTag && run.end == m_openTagEnd))
            shifted.end = run.end;
        // A run whose text was removed has shrunk to nothing and goes. Survivors are written over
        // the front of the same vector; the write position can't pass the one being read.
        if (shifted.end > shifted.start)
            *kept++ = shifted;
    }
    m_runs.erase(kept, m_runs.end());
    // Moved after the loop, which still compares run ends with the old offset.
    if (m_openTagEnd >= 0)
        m_openTagEnd = moved(m_openTagEnd);
}

std::vector<VLHTMLSyntaxRuns::Run>::const_iterator VLHTMLSyntaxRuns::firstRunEndingAfter(qsizetype position) const
{
    // Needs run ends in rising order, which ordered runs without overlap have. The end is
    // exclusive: at position 12 a run 5–12 is passed over.
    return std::upper_bound(m_runs.cbegin(), m_runs.cend(), position,
                            [](qsizetype offset, const Run &run) { return offset < run.end; });
}

bool VLHTMLSyntaxRuns::isInsideTag(qsizetype position) const
{
    // A run of any kind counts, so a position in an attribute is inside the tag too; in a gap the
    // run found starts later and the answer is false.
    const auto run = firstRunEndingAfter(position);
    return run != m_runs.cend() && run->start <= position;
}
