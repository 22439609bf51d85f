/*
 * Checks which range of HTML source a double click selects at a given character position. The
 * first test reads the returned range back as text and compares it with a table, and the second
 * gives the same function megabyte inputs to bound its running time. An empty optional means that
 * the view's own selection stands.
 */
#include "editing/VLHTMLElementSelection.h"

#include <gtest/gtest.h>

namespace {

using VLHTMLElementSelection::Range;
using VLHTMLElementSelection::rangeForDoubleClickAt;

// The selected text, or "(kept)" when the view's own selection stays.
QString selected(const QString &text, qsizetype position)
{
    const std::optional<Range> range = rangeForDoubleClickAt(text, position);
    return range ? text.mid(range->location, range->length) : QStringLiteral("(kept)");
}

TEST(VLHTMLElementSelectionTest, TheWalkSelectsTagsAndElementsAsTheTableSays)
{
    struct Case
    {
        const char *name;
        QString text;
        qsizetype position;
        QString expected;
    };
    // The walk from an opening tag ends at the next tag of the same name, opening or closing, so
    // nested divs give only the two opening tags. A clicked opening bracket with no closing one
    // after it selects to the end of the text. In the last row, position 3 is one past the final
    // index of a three-character text.
    const Case cases[] = {
        {"no > after it", u"a <b and more"_qs, 2, u"<b and more"_qs},
        {"final <", u"text <"_qs, 5, u"<"_qs},
        {"self-closing", u"x<br />y</p>"_qs, 1, u"<br />"_qs},
        {"closing tag", u"<p>a</p> b"_qs, 4, u"</p>"_qs},
        {"paragraph to its close", u"<p class=\"x\">one <b>two</b></p> rest"_qs, 0,
         u"<p class=\"x\">one <b>two</b></p>"_qs},
        {"later < without >", u"<p>one < two"_qs, 0, u"(kept)"_qs},
        {"< then space is prose", u"<p>1 < 2 and 3 > 2</p>"_qs, 0, u"<p>1 < 2 and 3 > 2</p>"_qs},
        {"same-name nesting stops at the inner tag", u"<div><div>in</div></div>"_qs, 0, u"<div><div>"_qs},
        {"names compare exactly", u"<p>a<pre>b</pre></p>"_qs, 0, u"<p>a<pre>b</pre></p>"_qs},
        {"no tag of the name", u"<em>text"_qs, 0, u"(kept)"_qs},
        {"tab ends the opening name", u"<a\thref=\"x\">l</a>"_qs, 0, u"<a\thref=\"x\">l</a>"_qs},
        {"other character", u"<p>x</p>"_qs, 1, u"(kept)"_qs},
        {"outside the text", u"<p>"_qs, 3, u"(kept)"_qs},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(selected(testCase.text, testCase.position), testCase.expected);
    }
}

// A megabyte of "<" with ">" far away (or missing): a walk that searched again from every "<" would not
// end within the test's time limit.
TEST(VLHTMLElementSelectionTest, AMegabyteOfOpenBracketsStaysLinear)
{
    const QString brackets(1 << 20, u'<');
    const QString spaced = QStringLiteral("< ").repeated(1 << 19);
    const QString texts[] = {u"<p>"_qs + brackets, u"<p>"_qs + brackets + u">"_qs, u"<p>"_qs + spaced + u">"_qs,
                             brackets};
    EXPECT_FALSE(rangeForDoubleClickAt(texts[0], 0));
    EXPECT_FALSE(rangeForDoubleClickAt(texts[1], 0));
    EXPECT_FALSE(rangeForDoubleClickAt(texts[2], 0));
    // The clicked bracket is the last character, so the range is that one character. The
    // parentheses around Range keep the comma in its braces from splitting the macro's arguments.
    EXPECT_EQ(rangeForDoubleClickAt(texts[3], (1 << 20) - 1), (Range{(1 << 20) - 1, 1}));
}

} // namespace
