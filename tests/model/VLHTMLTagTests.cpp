/*
 * Pins down how a tag is turned into HTML text and into Markdown, and how the shared registry of
 * tag prototypes behaves. The registry tests fetch const prototypes by number and copy one before
 * changing it. The rendering tests build their own tags by name through tagWithAttributes and
 * compare HTMLString with literal text. The Markdown tests ask by name and by code, then check
 * that the Markdown form is derived from the HTML form.
 */
#include "editing/VLHTMLTag.h"
#include "model/VLStringMarkdown.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <thread>
#include <type_traits>

namespace {

// Attributes and their order are set separately because a map keeps no insertion order, and the
// writer needs both to emit an attribute. Passing false gives a tag that is closed by a separate
// end tag.
VLHTMLTag tagWithAttributes(const QString &name, const QVariantMap &attributes, const QStringList &order)
{
    VLHTMLTag tag = VLHTMLTag::tagWithName(name, false);
    tag.setAttributes(attributes);
    tag.setAttributeOrder(order);
    return tag;
}

} // namespace

// The prototypes can only be read; a caller that means to change one has to copy it.
static_assert(std::is_same_v<decltype(VLHTMLTag::tagWithCode(100)), const VLHTMLTag *>);

TEST(VLHTMLTagTests, TheRegistryHoldsTheTwentyOneCodes)
{
    const struct
    {
        int code;
        const char *html;
    } cases[] = {
        {100, "<b></b>"},         {101, "<i></i>"},     {102, "<strong></strong>"},
        {103, "<em></em>"},       {104, "<u></u>"},     {105, "<del></del>"},
        {200, "<h1></h1>"},       {201, "<h2></h2>"},   {202, "<h3></h3>"},
        {203, "<h4></h4>"},       {204, "<h5></h5>"},   {205, "<h6></h6>"},
        {300, "<div></div>"},     {301, "<p></p>"},     {302, "<br/>"},
        {303, "<span></span>"},   {304, "<blockquote></blockquote>"},
        {305, "<pre></pre>"},     {400, "<ol></ol>"},   {401, "<ul></ul>"},
        {402, "<li></li>"},
    };
    for (const auto &testCase : cases) {
        const VLHTMLTag *tag = VLHTMLTag::tagWithCode(testCase.code);
        // Stops the test on a missing code, since the next lines dereference the pointer.
        ASSERT_NE(tag, nullptr) << testCase.code;
        EXPECT_EQ(tag->HTMLString(), QString::fromLatin1(testCase.html));
        EXPECT_EQ(tag->description(), tag->HTMLString());
        EXPECT_TRUE(tag->value().isEmpty());
        EXPECT_TRUE(tag->attributes().isEmpty());
        // Only 302, the line break, is an empty element, which is why its expected text closes
        // itself.
        EXPECT_EQ(tag->isEmpty(), testCase.code == 302);
    }
    // Numbers just past each group, such as 106 after 105, give null and not a neighbouring tag.
    for (const int code : {0, 99, 106, 206, 306, 403, -100, 1000})
        EXPECT_EQ(VLHTMLTag::tagWithCode(code), nullptr) << code;
}

TEST(VLHTMLTagTests, TheRegistryIsMadeOnceWhateverThreadAsksFirst)
{
    // Each thread writes its own slot, so the array needs no lock; the joins below make those
    // writes visible before they are compared.
    const VLHTMLTag *seen[4] = {};
    std::thread threads[4];
    for (int index = 0; index < 4; ++index)
        threads[index] = std::thread([&seen, index] { seen[index] = VLHTMLTag::tagWithCode(402); });
    for (std::thread &thread : threads)
        thread.join();
    for (const VLHTMLTag *tag : seen)
        EXPECT_EQ(tag, VLHTMLTag::tagWithCode(402));
}

TEST(VLHTMLTagTests, AChangedCopyLeavesThePrototypeAsItWas)
{
    // Dereferencing copies the prototype into a value that can be changed, while the registry
    // keeps its own object.
    VLHTMLTag bold = *VLHTMLTag::tagWithCode(100);
    bold.setValue(QStringLiteral("x"));
    bold.setAttributes({{QStringLiteral("class"), QStringLiteral("k")}});
    bold.setAttributeOrder({QStringLiteral("class")});
    EXPECT_EQ(bold.HTMLString(), QStringLiteral("<b class=\"k\">x</b>"));
    EXPECT_EQ(VLHTMLTag::tagWithCode(100)->HTMLString(), QStringLiteral("<b></b>"));

    // Only the attributes and their order are cleared here, so the copy keeps the value x and
    // loses just the class.
    VLHTMLTag copy = bold;
    copy.setAttributes({});
    copy.setAttributeOrder({});
    EXPECT_EQ(bold.HTMLString(), QStringLiteral("<b class=\"k\">x</b>")) << "copies share no containers";
    EXPECT_EQ(copy.HTMLString(), QStringLiteral("<b>x</b>"));
}

// An attribute needs both an entry in the map and a place in the order. Null, false and 0 are left
// out, and so is 0.5, while 1.5 is written in full and true becomes 1. In strings, an entity that
// is already there is not escaped again: the lone ampersand becomes an entity and the existing one
// stays as it is. In a QUrl the ampersand stays bare, and the quotes come out percent-encoded as
// %22.
TEST(VLHTMLTagTests, AttributesAreWrittenInOrderAndOnlyWhenTheyHaveAValue)
{
    const QString width = QStringLiteral("width");
    const QString height = QStringLiteral("height");
    const QString alt = QStringLiteral("alt");
    const QString src = QStringLiteral("src");
    const struct
    {
        const char *name;
        VLHTMLTag tag;
        const char *html;
    } cases[] = {
        {"named in the order but absent", tagWithAttributes(QStringLiteral("img"), {{src, QStringLiteral("a.png")}}, {alt, src}),
         "<img src=\"a.png\"></img>"},
        {"present but not in the order", tagWithAttributes(QStringLiteral("img"), {{src, QStringLiteral("a.png")}, {alt, QStringLiteral("A")}}, {src}),
         "<img src=\"a.png\"></img>"},
        {"null", tagWithAttributes(QStringLiteral("img"), {{alt, QVariant()}, {src, QVariant::fromValue(nullptr)}}, {alt, src}),
         "<img></img>"},
        {"numbers of 0 and 120", tagWithAttributes(QStringLiteral("img"), {{width, 0}, {height, 120}}, {width, height}),
         "<img height=\"120\"></img>"},
        {"fractions and booleans", tagWithAttributes(QStringLiteral("td"), {{width, 0.5}, {height, 1.5}, {alt, true}, {src, false}}, {width, height, alt, src}),
         "<td height=\"1.5\" alt=\"1\"></td>"},
        {"entities in strings", tagWithAttributes(QStringLiteral("a"), {{QStringLiteral("title"), QStringLiteral("Tom & \"Jerry\" &amp; <co>")}}, {QStringLiteral("title")}),
         "<a title=\"Tom &amp; &quot;Jerry&quot; &amp; &lt;co&gt;\"></a>"},
        {"URL with & and a quote", tagWithAttributes(QStringLiteral("a"), {{QStringLiteral("href"), QUrl(QStringLiteral("https://example.com/p?a=1&b=\"x\""))}}, {QStringLiteral("href")}),
         "<a href=\"https://example.com/p?a=1&b=%22x%22\"></a>"},
        {"order kept", tagWithAttributes(QStringLiteral("img"), {{src, QStringLiteral("a.png")}, {alt, QStringLiteral("A")}}, {src, alt}),
         "<img src=\"a.png\" alt=\"A\"></img>"},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(testCase.tag.HTMLString(), QString::fromUtf8(testCase.html)) << testCase.name;

    // The same tag marked as empty ends in a slash and has no end tag.
    VLHTMLTag image = tagWithAttributes(QStringLiteral("img"), {{src, QStringLiteral("a.png")}}, {src});
    image.setIsEmpty(true);
    EXPECT_EQ(image.HTMLString(), QStringLiteral("<img src=\"a.png\"/>"));
}

TEST(VLHTMLTagTests, TheValueIsWrittenAsItStands)
{
    VLHTMLTag link = tagWithAttributes(QStringLiteral("a"), {{QStringLiteral("href"), QStringLiteral("x.html")}},
                                       {QStringLiteral("href")});
    // Markup and the ampersand pass through unescaped, so a caller with plain text must escape it
    // first. The %1 and %2 would be replaced if the text were put together with chained
    // QString::arg calls.
    link.setValue(QStringLiteral("<b>bold</b> & %1 %2"));
    EXPECT_EQ(link.HTMLString(), QStringLiteral("<a href=\"x.html\"><b>bold</b> & %1 %2</a>"));
}

TEST(VLHTMLTagTests, MarkdownKnowsItsNamesAndRefusesSixCodes)
{
    for (const char *name : {"b", "i", "strong", "em", "u", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "li",
                             "strike", "del"})
        EXPECT_TRUE(VLHTMLTag::tagWithName(QString::fromLatin1(name), false).hasMarkdownEquivalent()) << name;
    // Names are compared case-sensitively, so B is refused although b is accepted.
    for (const char *name : {"B", "Strike", "p", "div", "br", "span", "pre", "ol", "ul", "a", "img", ""})
        EXPECT_FALSE(VLHTMLTag::tagWithName(QString::fromLatin1(name), false).hasMarkdownEquivalent()) << name;

    for (const int code : {300, 301, 302, 303, 400, 401})
        EXPECT_FALSE(VLHTMLTag::tagCodeAppropriateForMarkdown(code)) << code;
    // Codes that the registry lacks, such as 0 and 106, pass as well, so true does not mean that a
    // tag exists. Code 305 passes here although the name pre has no Markdown equivalent above.
    for (const int code : {402, 304, 305, 100, 205, 0, 106, 999})
        EXPECT_TRUE(VLHTMLTag::tagCodeAppropriateForMarkdown(code)) << code;
}

TEST(VLHTMLTagTests, TheMarkdownFormIsTheConversionOfTheHTML)
{
    VLHTMLTag strong = VLHTMLTag::tagWithName(QStringLiteral("strong"), false);
    strong.setValue(QStringLiteral("bold & brave"));
    EXPECT_EQ(strong.markdownString(), VLString::stringByConvertingHTMLToMarkdown(strong.HTMLString()));
    // The comparison above would also hold if the conversion did nothing, so these two lines check
    // that the tag name is gone and the text has survived.
    EXPECT_FALSE(strong.markdownString().contains(QLatin1String("strong")));
    EXPECT_TRUE(strong.markdownString().contains(QLatin1String("bold & brave")));
}
