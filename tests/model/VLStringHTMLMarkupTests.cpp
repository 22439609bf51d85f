#include "model/VLFeedItem.h"
#include "model/VLStringHTMLMarkup.h"

#include <gtest/gtest.h>

namespace {

struct MarkupCase
{
    const char *input;
    bool preserveNewlines;
    const char *expected;
};

} // namespace

TEST(VLStringHTMLMarkup, RemovesMarkupKeepingListItemsAndDecodingReferences)
{
    const MarkupCase cases[] = {
        // The list tags stand on lines of their own, so the items are blank lines apart.
        {"<ul><li>a</li><li>b</li></ul>", false, "\n* a\n\n* b\n\n"},
        {"<ol><li>a</li></ol><p>end</p>", false, "\n* a\n\nend"},
        // Only a bare "<li>" is an item marker; with attributes it goes like any tag.
        {"<ul><LI>a</LI><li class='x'>b</li></ul>", false, "\n* a\n\nb\n\n"},
        {"<p>One <b>bold</b> <a href='x'>link</a></p>", false, "One bold link"},
        {"&#8364; &amp; &lt;", false, "\xE2\x82\xAC &amp; &lt;"},
        {"a&nbsp;b&NBSP;c&Nbsp;d", false, "a b c d"},
        // Whole code points; a reference that is no decimal code point stays as written.
        {"&#128512; &#x41; &#; &#55296; &#0; &#99999999999; &#233", false,
         "\xF0\x9F\x98\x80 &#x41; &#; &#55296; &#0; &#99999999999; &#233"},
        // Four line feeds become two, then three become two.
        {"a<br><br><br><br>b", false, "a\n\nb"},
        {"a<br><br><br>b", false, "a\n\nb"},
        {"a<br><br><br><br><br><br>b", false, "a\n\n\nb"},
        // The text's own line breaks go unless kept, CR LF and U+2028 alike.
        {"a\r\nb\xE2\x80\xA8" "c\nd", false, "abcd"},
        {"a\r\nb\xE2\x80\xA8" "c\nd", true, "a\r\nb\xE2\x80\xA8" "c\nd"},
        {"<p>a\nb</p>", true, "a\nb"},
        {"a < b", false, "a < b"},
        {"a <b", false, "a <b"},
        {"", false, ""},
    };
    for (const MarkupCase &c : cases) {
        EXPECT_EQ(VLString::stringByRemovingHTMLMarkupPreservingNewlines(QString::fromUtf8(c.input),
                                                                         c.preserveNewlines)
                      .toStdString(),
                  c.expected)
            << c.input;
    }
    EXPECT_EQ(VLString::stringByRemovingHTMLMarkup(QStringLiteral("<p>a</p>\n<p>b</p>")), QStringLiteral("a\n\nb"));
}

TEST(VLStringHTMLMarkup, PlainDescriptionTextIsOneLineAndRenewsAfterAChange)
{
    const auto item = VLFeedItem::initWithFeed(nullptr);
    const std::pair<const char *, const char *> cases[] = {
        {"  <p>First</p><p>Second <b>bold</b></p>\n", "First Second bold"},
        {"<ul><li>a</li><li>b</li></ul>", "* a * b"},
        // Each line feed becomes a blank, then each two blanks one, in one pass: three become two.
        {"a<br>b", "a b"},
        {"a  <br>b", "a  b"},
        {"a <br> b", "a  b"},
        {"a&#10;b", "a b"},
        {"", ""},
    };
    for (const auto &[description, expected] : cases) {
        item->setDescriptionText(QString::fromUtf8(description));
        EXPECT_EQ(item->plainDescriptionText().toStdString(), expected) << description;
    }
    item->setDescriptionText(QStringLiteral("<p>Old</p>"));
    EXPECT_EQ(item->plainDescriptionText(), QStringLiteral("Old"));
    item->setDescriptionText(QStringLiteral("<p>New</p>"));
    EXPECT_EQ(item->plainDescriptionText(), QStringLiteral("New"));
}
