/*
 * Checks the path from HTML source to colour runs, and the rule that decides when an edit starts a
 * colouring pass. The scanner reports spans as start and length, with names and values nested
 * inside their tag's span. The runs object flattens these into separate pieces held as start and
 * end, and shifts them as edits are reported, without a new scan. Mixing up lengths and ends is
 * the easiest mistake to make in these tables.
 */
#include "editing/VLHTMLSyntaxRuns.h"
#include "editing/VLHTMLSyntaxScanner.h"
#include "editing/VLSyntaxColoringTrigger.h"

#include <gtest/gtest.h>

using VLHTMLSyntaxScanner::Span;
using VLHTMLSyntaxScanner::SpanKind;

namespace {

constexpr SpanKind T = SpanKind::Tag;
constexpr SpanKind N = SpanKind::AttributeName;
constexpr SpanKind V = SpanKind::AttributeValue;

struct ScannerCase
{
    const char *text;
    std::vector<Span> spans;
};

} // namespace

namespace VLHTMLSyntaxScanner {

// Lives in Span's own namespace because GoogleTest finds PrintTo by argument-dependent lookup;
// elsewhere a failure would print raw bytes.
void PrintTo(const Span &span, std::ostream *os)
{
    *os << "{" << span.start << ", " << span.length << ", " << int(span.kind) << "}";
}

} // namespace VLHTMLSyntaxScanner

TEST(VLHTMLSyntaxScanner, FindsTagsAttributeNamesAndQuotedValues)
{
    // The tag's span comes first and covers the spans listed after it. A name's span includes its
    // equals sign, and without one it runs to the end of the tag, closing bracket included:
    // "disabled" plus the bracket gives length 9. Only quoted values get a span, so width=50
    // yields just the name at 4, length 6. A comment gets no special treatment and ends at its
    // first closing bracket.
    const std::vector<ScannerCase> cases = {
        {"a < b", {}},
        {"a<=b", {}},
        {"<3", {{0, 2, T}}},
        {"x <3 and y", {{2, 8, T}, {5, 5, N}}},
        {"<!-- note -->", {{0, 13, T}, {5, 8, N}}},
        {"<!-- a > b -->", {{0, 8, T}, {5, 3, N}}},
        {"<a href=\"x\" title=''>", {{0, 21, T}, {3, 5, N}, {8, 3, V}, {12, 6, N}, {18, 2, V}}},
        {"<input disabled>", {{0, 16, T}, {7, 9, N}}},
        {"<td width=50>", {{0, 13, T}, {4, 6, N}}},
        {"text <", {}},
        {"<b>bold</b>", {{0, 3, T}, {7, 4, T}}},
        {"<a href=\"open", {{0, 13, T}, {3, 5, N}, {8, 5, V}}},
        {"<p\tclass='x'>", {{0, 13, T}, {3, 6, N}, {9, 3, V}}},
        {"<?xml version=\"1.0\"?>", {{0, 21, T}, {6, 8, N}, {14, 5, V}}},
        {"<\nb>", {{0, 4, T}}},
        {"<$ x>", {}},
    };
    for (const ScannerCase &test : cases) {
        const VLHTMLSyntaxScanner::Result result = VLHTMLSyntaxScanner::scan(QString::fromUtf8(test.text));
        EXPECT_EQ(std::vector<Span>(result.spans.begin(), result.spans.end()), test.spans) << test.text;
    }
}

TEST(VLHTMLSyntaxScanner, MarksTagRangesAndWhetherTheTextEndsInsideATag)
{
    const VLHTMLSyntaxScanner::Result closed = VLHTMLSyntaxScanner::scan(u"a <b>c</b> d");
    EXPECT_EQ(closed.tags, (QVector<VLHTMLSyntaxScanner::TagRange>{{2, 3}, {6, 4}}));
    EXPECT_FALSE(closed.endsInsideTag);

    const VLHTMLSyntaxScanner::Result open = VLHTMLSyntaxScanner::scan(u"a <img src=\"x\" alt");
    EXPECT_TRUE(open.endsInsideTag);
    // The text stops within "alt", so the end kind is the attribute name's and the open tag's
    // range reaches the text's full length, 18.
    EXPECT_EQ(open.endKind, SpanKind::AttributeName);
    EXPECT_EQ(open.tags.last().start + open.tags.last().length, 18);
}

TEST(VLHTMLSyntaxRuns, FlattenTagsIntoRunsThatFollowEdits)
{
    const QString text = QStringLiteral("<a href=\"x\">link</a> tail");
    VLHTMLSyntaxRuns runs;
    runs.colorText(text);
    using Run = VLHTMLSyntaxRuns::Run;
    // The tag's colour fills what its name and value leave over: 0 to 3 before the name, and 11 to
    // 12 for the closing bracket.
    EXPECT_EQ(runs.runs(), (std::vector<Run>{{0, 3, T}, {3, 8, N}, {8, 11, V}, {11, 12, T}, {16, 20, T}}));

    // A letter typed inside the value takes the value's colour; one typed right after a tag stays plain.
    runs.textDidChange(9, 0, 1);
    EXPECT_EQ(runs.runs()[2], (Run{8, 12, V}));
    EXPECT_EQ(runs.runs()[3], (Run{12, 13, T}));
    // Position 13 is exactly where the closed tag's last run ends, so that run does not grow and
    // only the later tag moves, from 17 to 18.
    runs.textDidChange(13, 0, 1);
    EXPECT_EQ(runs.runs()[3], (Run{12, 13, T}));
    EXPECT_EQ(runs.runs()[4], (Run{18, 22, T}));
    EXPECT_FALSE(runs.isInsideTag(13));
    EXPECT_TRUE(runs.isInsideTag(12));

    // Deleting the whole first tag drops its runs.
    runs.textDidChange(0, 13, 0);
    EXPECT_EQ(runs.runs(), (std::vector<Run>{{5, 9, T}}));
}

TEST(VLHTMLSyntaxRuns, TypingOnATagLeftOpenAtTheEndKeepsItsColour)
{
    VLHTMLSyntaxRuns runs;
    runs.colorText(u"x <img");
    // The insertion is again at a run's end, but this tag has no closing bracket yet, so the run
    // grows from 6 to 7.
    runs.textDidChange(6, 0, 1);
    EXPECT_EQ(runs.runs(), (std::vector<VLHTMLSyntaxRuns::Run>{{2, 7, T}}));
}

TEST(VLHTMLSyntaxRuns, APartialPassReplacesOnlyItsOwnRange)
{
    const QString text = QStringLiteral("<b>one</b> <i>two</i>");
    VLHTMLSyntaxRuns runs;
    runs.colorText(text);
    // Rescanning from the middle of "</b>" keeps what lies before the range and finds the rest again.
    runs.colorRange(text, 8, text.size() - 8);
    using Run = VLHTMLSyntaxRuns::Run;
    // The scan sees only the text from 8 on, where "b" and the bracket have no opening bracket
    // before them. The closing tag's run is therefore cut to 6 to 8.
    EXPECT_EQ(runs.runs(), (std::vector<Run>{{0, 3, T}, {6, 8, T}, {11, 14, T}, {17, 21, T}}));
    // A range inside a tag splits its run around the range.
    runs.colorText(u"<a href=\"long value\">");
    runs.colorRange(u"<a href=\"long value\">", 10, 3);
    EXPECT_EQ(runs.runs(), (std::vector<Run>{{0, 3, T}, {3, 8, N}, {8, 10, V}, {13, 20, V}, {20, 21, T}}));
}

TEST(VLHTMLSyntaxRuns, ChangedRangesCoverEveryCharacterWhoseColourDiffers)
{
    using Run = VLHTMLSyntaxRuns::Run;
    using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;
    struct Case
    {
        const char *name;
        std::vector<Run> before;
        std::vector<Run> after;
        Ranges changed;
    };
    // Changed pairs are start and end. They may cover more than the real difference: in the split
    // case, 0 to 3 keeps its colour but is reported with the rest, and overlapping old and new
    // runs merge into one range, 10 to 13.
    const std::vector<Case> cases = {
        {"the same runs", {{0, 3, T}, {5, 8, N}}, {{0, 3, T}, {5, 8, N}}, {}},
        {"a kind changed", {{0, 3, T}, {5, 8, N}}, {{0, 3, T}, {5, 8, V}}, {{5, 8}}},
        {"a run gone, one added", {{0, 3, T}, {9, 12, T}}, {{4, 6, T}, {9, 12, T}}, {{0, 3}, {4, 6}}},
        {"a run split", {{0, 8, T}, {20, 22, T}}, {{0, 3, T}, {3, 8, N}, {20, 22, T}}, {{0, 8}}},
        {"everything gone", {{0, 3, T}, {5, 8, N}}, {}, {{0, 3}, {5, 8}}},
        {"all new", {}, {{2, 4, T}}, {{2, 4}}},
        {"a run moved", {{10, 12, T}}, {{11, 13, T}}, {{10, 13}}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(VLHTMLSyntaxRuns::changedRanges(testCase.before, testCase.after), testCase.changed);
    }
}

TEST(VLSyntaxColoringTrigger, OnlyAngleBracketsColourAtOnceAndOnlyLongerEditsLater)
{
    using VLSyntaxColoringTrigger::Pass;
    EXPECT_EQ(VLSyntaxColoringTrigger::passForEdit(1, u'a'), Pass::None);
    EXPECT_EQ(VLSyntaxColoringTrigger::passForEdit(1, u'<'), Pass::VisibleNow);
    EXPECT_EQ(VLSyntaxColoringTrigger::passForEdit(1, u'>'), Pass::VisibleNow);
    // A deletion, or an insertion longer than one character, waits for the whole-text pass
    // whatever the character is, even an opening bracket.
    EXPECT_EQ(VLSyntaxColoringTrigger::passForEdit(0, u'a'), Pass::WholeTextLater);
    EXPECT_EQ(VLSyntaxColoringTrigger::passForEdit(8, u'<'), Pass::WholeTextLater);
}
