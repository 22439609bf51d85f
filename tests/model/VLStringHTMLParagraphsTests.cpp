#include "model/VLStringHTMLParagraphs.h"

#include <gtest/gtest.h>

namespace {

struct ParagraphsCase
{
    const char *input;
    const char *expected;
};

} // namespace

TEST(VLStringHTMLParagraphs, AddsParagraphsAndLineBreaks)
{
    const ParagraphsCase cases[] = {
        {"Hello", "Hello"},
        {"  Hello  \n", "Hello"},
        {"a\nb", "<p>a\n<br />b</p>"},
        {"a\n\nb", "<p>a</p>\n\n<p>b</p>"},
        {"a\nb\nc", "<p>a\n<br />b\n<br />c</p>"},
        {"<h1>Title</h1>\nText", "<h1>Title</h1>\n<p>Text</p>"},
        // A line before one that opens an inline tag gets a line of its own for the break.
        {"a\n<b>x</b>\nc", "<p>a\n<br />\n<b>x</b>\n<br />c</p>"},
        // A line before a block tag needs no break.
        {"a\n<ul>\n<li>x</li>\n</ul>", "a\n<ul>\n<li>x</li>\n</ul>"},
        // A paragraph's lines lose their leading white space, not the white space before their line break.
        {"a\n\n   b  \nc", "<p>a</p>\n\n<p>b  \n<br />c</p>"},
        {"a\n\n<script>\nx\n</script>\n\nb", "<p>a</p>\n\n<script>\nx\n</script>\n\n<p>b</p>"},
        {"a\n\n<!-- one\ntwo -->\n\nb", "<p>a</p>\n\n<!-- one\ntwo -->\n\n<p>b</p>"},
        // Without its end a script line is an ordinary line.
        {"<script>\nx", "<p><script>\n<br />x</p>"},
        // Two blank lines keep both, and a paragraph may hold supplementary characters.
        {"\xF0\x9F\x98\x80\n\n\nb", "<p>\xF0\x9F\x98\x80</p>\n\n\n<p>b</p>"},
    };
    for (const ParagraphsCase &c : cases) {
        EXPECT_EQ(
            VLString::stringByAddingHTMLParagraphsAndLineBreaks(QString::fromUtf8(c.input)).toStdString(),
            c.expected)
            << "input: " << c.input;
    }
}

TEST(VLStringHTMLParagraphs, RemovesParagraphsAndLineBreaks)
{
    const ParagraphsCase cases[] = {
        {"<p>a</p><p>b</p>", "a\n\nb"},
        {"a<br>b", "a\nb"},
        {"a<BR />b<br/>c", "a\nb\nc"},
        {"x<ul class='x'><li>y</li></ul>", "x\n<ul>\n<li>y</li>\n</ul>"},
        {"a<div>b</div><div>c</div>", "a\n\n<div>b</div>\n\n<div>c</div>"},
        // After a break the block opens on the next line only; a block with attributes is any tag.
        {"a<br><DIV>b</DIV>", "a\n\n<DIV>b</DIV>"},
        {"a<div class='c'>b</div>", "a<div class='c'>b</div>"},
        {"a < b <i>c</i>", "a < b <i>c</i>"},
        {"  <p>text  ", "text"},
    };
    for (const ParagraphsCase &c : cases) {
        EXPECT_EQ(
            VLString::stringByRemovingHTMLParagraphsAndLineBreaks(QString::fromUtf8(c.input)).toStdString(),
            c.expected)
            << "input: " << c.input;
    }
}

TEST(VLStringHTMLParagraphs, KeepsTheTextsOwnLineBreaksOnlyWhenAsked)
{
    const QString text = QStringLiteral("a\nb<br>c");
    EXPECT_EQ(VLString::stringByRemovingHTMLParagraphsAndLineBreaksPreservingNewlines(text, true),
              QStringLiteral("a\nb\nc"));
    EXPECT_EQ(VLString::stringByRemovingHTMLParagraphsAndLineBreaksPreservingNewlines(text, false),
              QStringLiteral("ab\nc"));
}

TEST(VLStringHTMLParagraphs, FindsTagsThatStartWithALetterSlashOrBang)
{
    struct TagCase
    {
        const char *text;
        qsizetype from;
        const char *tag; // null: none
        qsizetype location;
    };
    const TagCase cases[] = {
        {"a < b", 0, nullptr, 0},
        {"x</p>", 0, "</p>", 1},
        {"<!-- x -->", 0, "<!-- x -->", 0},
        {"1 <2 <\xC3\xA9t\xC3\xA9>", 0, "<\xC3\xA9t\xC3\xA9>", 5},
        {"<a", 0, nullptr, 0},
        {"<a><b>", 1, "<b>", 3},
        {"<a>", 3, nullptr, 0},
    };
    for (const TagCase &c : cases) {
        VLString::TagRange range{-1, -1};
        const QString tag = VLString::nextTagFromIndex(QString::fromUtf8(c.text), c.from, &range);
        if (!c.tag) {
            EXPECT_TRUE(tag.isNull()) << c.text;
            EXPECT_EQ(range.location, -1) << "the range is written only for a tag: " << c.text;
            continue;
        }
        EXPECT_EQ(tag.toStdString(), c.tag);
        EXPECT_EQ(range.location, c.location) << c.text;
        EXPECT_EQ(range.length, tag.size()) << c.text;
    }
    EXPECT_EQ(VLString::tagWithoutAttributes(QStringLiteral("a\thref='x'")), QStringLiteral("a"));
    EXPECT_EQ(VLString::implicitParagraphTags().size(), 19);
}
