/*
 * Checks the conversion of HTML to Markdown and of Markdown to HTML against fixed texts, random
 * tag soup, very large inputs and the output of the cmark-gfm command. The converters take their
 * bullet, emphasis marks, rule and extension switches from the standard user defaults and not as
 * arguments, so a test writes those settings first and converts afterwards. The fixture puts them
 * back to known values before each test. The comparison test starts cmark-gfm as a separate
 * process, so that program has to be on the search path.
 */
#include "editing/VLMarkdownExtensions.h"
#include "model/VLMarkdownStyle.h"
#include "model/VLStringHTMLMarkup.h"
#include "model/VLStringMarkdown.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Both strings are read as UTF-8, so an accented letter is written as its bytes.
struct ConversionCase
{
    const char *input;
    const char *expected;
};

// The seeded Markdown settings, and every converter switch off.
class VLStringMarkdownTest : public ::testing::Test
{
protected:
    // Runs before each test of this fixture, so settings changed by one test do not leak into the
    // next.
    void SetUp() override
    {
        set(VLMarkdownStyle::PreferredBulletKey, QStringLiteral("*"));
        set(VLMarkdownStyle::PreferredStrongKey, QStringLiteral("**"));
        set(VLMarkdownStyle::PreferredEmphasisKey, QStringLiteral("_"));
        set(VLMarkdownStyle::HardReturnKey, QStringLiteral("***"));
        // The empty set writes false to the four switch keys instead of leaving whatever was
        // stored there.
        setSwitches({});
    }

    static void set(const QString &key, const QVariant &value)
    {
        // setObject takes the value first and the key second, the reverse of this helper.
        VLUserDefaults::standardUserDefaults().setObject(value, key);
    }

    // Writes a switch that is missing from the set as false, so a second call replaces the first
    // one's choice instead of adding to it. The loop over switch sets depends on this.
    static void setSwitches(VLMarkdownExtensions extensions)
    {
        set(VLMarkdownUseAutoLinkedURLs, extensions.testFlag(VLMarkdownExtensionAutoLinkedURLs));
        set(VLMarkdownUseHardNewLines, extensions.testFlag(VLMarkdownExtensionHardNewLines));
        set(VLMarkdownUseStrikethroughs, extensions.testFlag(VLMarkdownExtensionStrikethroughs));
        set(VLMarkdownUseTables, extensions.testFlag(VLMarkdownExtensionTables));
    }

    // Gives a std::string so that a failed comparison prints readable text.
    static std::string markdown(const char *html)
    {
        return VLString::stringByConvertingHTMLToMarkdown(QString::fromUtf8(html)).toStdString();
    }

    // What the cmark-gfm command makes of the text with the same switches.
    static QString referenceHTML(const QString &text, VLMarkdownExtensions extensions)
    {
        // Without this option cmark-gfm leaves raw HTML out of its output, and the text with raw
        // elements would not match.
        QStringList arguments{QStringLiteral("--unsafe")};
        // Hard line breaks are a rendering option of the command and not an extension, so they
        // take no -e.
        if (extensions.testFlag(VLMarkdownExtensionHardNewLines))
            arguments << QStringLiteral("--hardbreaks");
        const std::pair<VLMarkdownExtension, const char *> names[] = {
            {VLMarkdownExtensionAutoLinkedURLs, "autolink"},
            {VLMarkdownExtensionStrikethroughs, "strikethrough"},
            {VLMarkdownExtensionTables, "table"}};
        for (const auto &[extension, name] : names) {
            // An extension adds two arguments: with tables alone the command line is --unsafe -e
            // table.
            if (extensions.testFlag(extension))
                arguments << QStringLiteral("-e") << QString::fromLatin1(name);
        }
        QProcess command;
        command.start(QStringLiteral("cmark-gfm"), arguments);
        command.write(text.toUtf8());
        // The command reads its input to the end before it finishes; with the channel left open it
        // would wait for more, and the call below would run into its 30 seconds.
        command.closeWriteChannel();
        // Waiting also moves the data: it sends the buffered input and collects the output, so a
        // megabyte passes without blocking on a full pipe. The check does not stop the test, so a
        // missing program shows up here and again as a mismatch in the caller.
        EXPECT_TRUE(command.waitForFinished(30000));
        EXPECT_EQ(command.exitCode(), 0);
        return QString::fromUtf8(command.readAllStandardOutput());
    }
};

} // namespace

// An item opens with a line break and the end of its list adds another, so two ordered items give
// break, 1. a, break, 2. b, break. The counter goes back at the start of an ordered list and not
// at its end: a stray item after a list of one is numbered 2.
TEST_F(VLStringMarkdownTest, ConvertsHTMLToMarkdownElementByElement)
{
    // A rule, or an image with an address, converts when its tag closes itself; a plain hr or img
    // tag just disappears, as in the row that ends in cd. An image without alt text shows the last
    // part of its path, so pics/cat.jpg gives cat.jpg. An ampersand entity is decoded in the text
    // of a bold element but stays escaped in loose text.
    const ConversionCase cases[] = {
        // Items on lines of their own; the counter starts again in every ordered list.
        {"<ol><li>a</li><li>b</li></ol>", "\n1. a\n2. b\n"},
        {"<ol><li>a</li></ol><ul><li>b</li></ul><ol><li>c</li></ol>", "\n1. a\n\n* b\n\n1. c\n"},
        {"<ol><li>a</li></ol><li>b</li>", "\n1. a\n\n2. b"},
        {"<b>bold</b>", "**bold**"},
        {"<strong>bold</strong> <em>x</em> <i>y</i>", "**bold** _x_ _y_"},
        {"<strike>x</strike><del>y</del>", "~~x~~~~y~~"},
        {"<h2>Title</h2>", "## Title"},
        {"<h6>Six</h6>", "###### Six"},
        {"<blockquote>Quoted <b>bold</b></blockquote>", "> Quoted **bold**"},
        {"<b class='x'>bold</b>", "**bold**"},
        {"<a href='page.html' title='T'>x</a>", "[x](page.html \"T\")"},
        {"<a href='page.html'>x</a>", "[x](page.html)"},
        {"<a href='p?a=1&amp;b=2'>x <b>y</b></a>", "[x **y**](p?a=1&amp;b=2)"},
        // Without text or address a link stays as its XML.
        {"<a href='page.html'></a>", "<a href=\"page.html\"/>"},
        {"<a name='top'>x</a>", "<a name=\"top\">x</a>"},
        {"<img src='pics/cat.jpg' />", "![cat.jpg](pics/cat.jpg)"},
        {"<img src='pics/cat.jpg' alt='A cat' title='Tom'/>", "![A cat](pics/cat.jpg \"Tom\")"},
        {"a<img src='pics/cat.jpg'>b", "ab"},
        {"<img alt='x'/>", "<img alt=\"x\"/>"},
        {"a<hr/>b<hr />c<hr>d", "a\n***\nb\n***\ncd"},
        {"&#233;&nbsp;&amp;", "\xC3\xA9 &amp;"},
        {"&#128512;", "\xF0\x9F\x98\x80"},
        {"<b>a &amp; b</b>", "**a & b**"},
        {"<b>&#233;t&#233;</b>", "**\xC3\xA9t\xC3\xA9**"},
        // Elements without a Markdown form stay as their XML text, also inside converted ones.
        {"<u>x</u>", "<u>x</u>"},
        {"<u>\xC3\xA9</u> and <U>y</U>", "<u>\xC3\xA9</u> and <U>y</U>"},
        {"<b><u>x</u> y</b>", "**<u>x</u> y**"},
        {"<b>x <span>y</span></b>", "**x y**"},
        // Fragments that are not well-formed XML lose only their opening tag.
        {"<b>unclosed", "unclosed"},
        {"<b>x<i>y</b>z</i>", "xyz"},
        {"<a href='x'>link", "link"},
        {"<b>&nbsp;x</b>", " x"},
        {"<b><!DOCTYPE b [<!ENTITY e 'boom'>]>&e;</b>", "]>&e;"},
        {"<b>x<!-- note --></b>", "**x**"},
        {"a < b <c", "a < b <c"},
    };
    for (const ConversionCase &c : cases)
        EXPECT_EQ(markdown(c.input), c.expected) << c.input;
}

// The settings are read at the time of the call, so values written after SetUp take effect.
TEST_F(VLStringMarkdownTest, FollowsTheMarkdownSettingsAndCollapsesBlankLines)
{
    set(VLMarkdownStyle::PreferredBulletKey, QStringLiteral("+"));
    set(VLMarkdownStyle::PreferredStrongKey, QStringLiteral("__"));
    set(VLMarkdownStyle::HardReturnKey, QStringLiteral("- - -"));
    EXPECT_EQ(markdown("<ul><li>a</li><li>b</li></ul>"), "\n+ a\n+ b\n");
    // The rule brings a line break on both sides, hence the one at the end of the text.
    EXPECT_EQ(markdown("<b>x</b><hr/>"), "__x__\n- - -\n");
    set(VLMarkdownStyle::PreferredBulletKey, QString());
    set(VLMarkdownStyle::HardReturnKey, QString());
    // With bullet and rule cleared the converter falls back to * and ***. The empty line between
    // them is the list's closing break followed by the rule's opening one.
    EXPECT_EQ(markdown("<ul><li>a</li></ul><hr/>"), "\n* a\n\n***\n");

    // Six line breaks end as three, four or five as two.
    EXPECT_EQ(markdown("a<br><br><br><br><br><br>b"), "a\n\n\nb");
    EXPECT_EQ(markdown("a<br><br><br><br><br>b"), "a\n\nb");
    EXPECT_EQ(markdown("a<br><br><br><br>b"), "a\n\nb");
}

// Random mixtures of whole and broken tags must neither hang the converter nor blow up its result;
// the exact text they turn into is not checked.
TEST_F(VLStringMarkdownTest, EveryTagSoupEnds)
{
    // The unfinished pieces matter as much as the whole ones: joined at random they give tags cut
    // off by the next tag and number entities without digits.
    const char *pieces[] = {"<b>",   "</b>", "<u>",  "</u>", "<a href='x'>", "</a>", "<a ", "<img src='i'/>",
                            "<img>", "<li>", "<ol>", "<ul>", "<hr/>",        "<i ",  "<",   ">",
                            "&amp;", "&#",   ";",    "x",    "<U>",          "</U>", "<h1>", "<blockquote>"};
    // The fixed seed gives the same soups on every run, so a failure can be repeated.
    QRandomGenerator random(21);
    for (int round = 0; round < 200; ++round) {
        QString soup;
        // The upper bound is excluded, so a soup has 1 to 59 pieces.
        const int length = random.bounded(1, 60);
        for (int i = 0; i < length; ++i)
            soup += QString::fromLatin1(pieces[random.bounded(int(std::size(pieces)))]);
        // A conversion that never ends fails by hanging the test program.
        const QString converted = VLString::stringByConvertingHTMLToMarkdown(soup);
        // Markdown may be longer than its HTML, but within a limit. The 16 leaves room for short
        // input: a soup of one character may grow to 20.
        EXPECT_LE(converted.size(), 4 * soup.size() + 16) << soup.toStdString();
    }

    // A quarter megabyte of soup, and a megabyte of opening tags whose closing tags never come.
    QString bigSoup;
    while (bigSoup.size() < (1 << 18))
        bigSoup += QString::fromLatin1(pieces[random.bounded(int(std::size(pieces)))]);
    // The pattern is 20 characters long, so 52428 copies come to just under a megabyte and hold
    // 157284 opening tags. Searching from each of them to the end of the text for its closing tag
    // would take quadratic time.
    const QString unclosed = QStringLiteral("<b>x<i>y<a href='z'>").repeated((1 << 20) / 20);
    // What a random soup leaves is not known beforehand, so the check asks just for a result that
    // is not empty.
    EXPECT_FALSE(VLString::stringByConvertingHTMLToMarkdown(bigSoup).isEmpty());
    EXPECT_FALSE(VLString::stringByRemovingHTMLMarkup(bigSoup).isEmpty());
    // The three opening tags of a copy go and its x and y stay, by conversion and by plain removal
    // alike.
    EXPECT_EQ(VLString::stringByConvertingHTMLToMarkdown(unclosed), QStringLiteral("xy").repeated((1 << 20) / 20));
    EXPECT_EQ(VLString::stringByRemovingHTMLMarkup(unclosed), QStringLiteral("xy").repeated((1 << 20) / 20));
}

// The command's answer is the expected text, so the installed cmark-gfm decides what is right.
TEST_F(VLStringMarkdownTest, MarkdownToHTMLMatchesTheCmarkGFMCommand)
{
    // The texts react to the switches: the first has struck text and a line break inside a
    // paragraph, the second bare addresses, the third tables, one of them without body rows.
    const QString texts[] = {
        QStringLiteral("# Title\n\nSome *emphasis*, **bold** and ~~struck~~ text.\nNext line."),
        QStringLiteral("See https://example.com and www.example.org.\n\n- a\n- b\n\n1. one\n2. two"),
        QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n\n| lonely | header |\n|---|---|"),
        QStringLiteral("```\ncode_block\n```\n\nsnake_case_word and <u>raw</u> <script>x()</script>"),
        // A lone surrogate, a non-character and a NUL.
        QStringLiteral("Bad ") + QChar(0xD800) + QStringLiteral(" text \uFFFF and ") + QChar(0) + u'.',
    };
    // Four of the sixteen combinations, in which each switch occurs both on and off.
    const VLMarkdownExtensions switchSets[] = {
        {},
        VLMarkdownExtensionAutoLinkedURLs | VLMarkdownExtensionStrikethroughs,
        VLMarkdownExtensionTables | VLMarkdownExtensionHardNewLines,
        VLMarkdownExtensionAutoLinkedURLs | VLMarkdownExtensionHardNewLines | VLMarkdownExtensionStrikethroughs |
            VLMarkdownExtensionTables,
    };
    for (const VLMarkdownExtensions switches : switchSets) {
        // The conversion gets its switches from the defaults and the command gets them as
        // arguments, so both have to come from the same set.
        setSwitches(switches);
        for (const QString &text : texts) {
            EXPECT_EQ(VLString::stringByConvertingMarkdownToHTML(text), referenceHTML(text, switches))
                << text.toStdString() << " with switches " << switches.toInt();
        }
    }
    EXPECT_EQ(VLString::stringByConvertingMarkdownToHTML(QStringLiteral("<u>x</u>")),
              QStringLiteral("<p><u>x</u></p>\n"));

    // A megabyte of Markdown converts in one go.
    QString large;
    while (large.size() < (1 << 20))
        large += QStringLiteral("Paragraph with **bold** and a [link](https://example.com/).\n\n");
    // The last round of the loop left the four switches on, while the command runs here without
    // them. The results agree because this paragraph has no bare address, struck text, table or
    // inner line break; a text with one of these needs equal switches on both sides.
    EXPECT_EQ(VLString::stringByConvertingMarkdownToHTML(large), referenceHTML(large, {}));
}

// The second argument replaces the usual converter, so a failure can be forced. The caller then
// gets its own text back, still as Markdown, and the reason goes to the log.
TEST_F(VLStringMarkdownTest, AFailingConverterGivesTheTextBackAndALogLine)
{
    // Starts empty, so the comparison with the table switch below also proves that the function
    // was called.
    VLMarkdownExtensions handedExtensions;
    const VLMarkdownConverter::Function failing = [&](const QString &, VLMarkdownExtensions extensions,
                                                      VLError *error) -> std::optional<QString> {
        handedExtensions = extensions;
        VLError::set(error, VLError::withDescription(QStringLiteral("Test"), 7, QStringLiteral("refused")));
        return std::nullopt;
    };
    setSwitches(VLMarkdownExtensionTables);
    // Has to exist before the conversion to catch the line it logs.
    VLLogCapture log;
    EXPECT_EQ(VLString::stringByConvertingMarkdownToHTML(QStringLiteral("*x*"), failing), QStringLiteral("*x*"));
    EXPECT_EQ(handedExtensions, VLMarkdownExtensions(VLMarkdownExtensionTables));
    // Stops the test here, since first() may not be called on an empty list.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("Couldn't create HTML from Markdown: ")));
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("refused")));
}

TEST_F(VLStringMarkdownTest, HTMLWithoutMarkdownFormSurvivesTheRoundTrip)
{
    const QString html = QStringLiteral("<p>Intro with <b>bold</b>, a <a href=\"https://example.com/\">link</a> and "
                                        "<u>underline</u>.</p><ul><li>one</li><li>two</li></ul>");
    const QString markdownText = VLString::stringByConvertingHTMLToMarkdown(html);
    EXPECT_EQ(markdownText.toStdString(),
              std::string("Intro with **bold**, a [link](https://example.com/) and <u>underline</u>.\n\n* "
                          "one\n* two\n"));
    const QString back = VLString::stringByConvertingMarkdownToHTML(markdownText);
    // Checks parts and not the whole, since the way back lays out paragraphs and lists with line
    // breaks of its own. The underline survives because Markdown passes inline HTML through.
    EXPECT_TRUE(back.contains(QStringLiteral("<u>underline</u>"))) << back.toStdString();
    EXPECT_TRUE(back.contains(QStringLiteral("<strong>bold</strong>"))) << back.toStdString();
    EXPECT_TRUE(back.contains(QStringLiteral("<a href=\"https://example.com/\">link</a>"))) << back.toStdString();
}
