// Item descriptions converted out of HTML (plain text, Markdown) and Markdown into HTML, each paired with
// the library call that does the same kind of work: libxml2's HTML parser with a walk over the text it
// found, and a bare cmark-gfm conversion with the same options. The two sides run alternately in every
// iteration, each first in turn; the counters give each side's mean time and their ratio.
#include "VLBenchmarkHome.h"

#include "editing/VLMarkdownConverter.h"
#include "model/VLMarkdownStyle.h"
#include "model/VLStringHTMLMarkup.h"
#include "model/VLStringMarkdown.h"
#include "platform/VLUserDefaults.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <libxml/HTMLparser.h>

#include <chrono>
#include <functional>

namespace {

// A long description with the markup people write: paragraphs, emphasis, links, images, lists,
// references and an element without a Markdown form.
QString sampleDescription(qsizetype size)
{
    const QString block = QStringLiteral(
        "<p>In this episode we talk about <b>caf\u00E9 culture</b> &amp; <i>espresso</i>, with a "
        "<a href=\"https://example.com/notes?id=3&amp;p=2\" title=\"Notes\">link to the notes</a> and "
        "<u>underlined</u> words.</p>\n<p><img src=\"https://example.com/pics/cup.jpg\" alt=\"Cup\" /></p>\n"
        "<ul><li>First point &#8364;5</li><li>Second&nbsp;point</li></ul>\n"
        "<h2>Chapter</h2><blockquote>A quote with <em>emphasis</em></blockquote><hr/>\n");
    QString text;
    while (text.size() < size)
        text += block;
    return text;
}

QString sampleMarkdown(qsizetype size)
{
    const QString block = QStringLiteral(
        "In this episode we talk about **caf\u00E9 culture** & _espresso_, with a "
        "[link to the notes](https://example.com/notes \"Notes\") and <u>underlined</u> words.\n\n"
        "![Cup](https://example.com/pics/cup.jpg)\n\n* First point\n* Second point\n\n## Chapter\n\n"
        "> A quote with _emphasis_\n\n***\n\n");
    QString text;
    while (text.size() < size)
        text += block;
    return text;
}

// What libxml2's HTML parser makes of the text, reduced to its text nodes.
void collectText(xmlNodePtr node, QByteArray &text)
{
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE)
            text.append(reinterpret_cast<const char *>(node->content));
        collectText(node->children, text);
    }
}

QByteArray libxmlHTMLText(const QString &html)
{
    const QByteArray data = html.toUtf8();
    htmlDocPtr document = htmlReadMemory(data.constData(), int(data.size()), nullptr, "UTF-8",
                                         HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    QByteArray text;
    collectText(xmlDocGetRootElement(document), text);
    xmlFreeDoc(document);
    return text;
}

QByteArray bareCmarkHTML(const QString &markdown)
{
    cmark_gfm_core_extensions_ensure_registered();
    const int options = CMARK_OPT_VALIDATE_UTF8 | CMARK_OPT_UNSAFE;
    const QByteArray data = markdown.toUtf8();
    cmark_parser *parser = cmark_parser_new(options);
    cmark_parser_feed(parser, data.constData(), size_t(data.size()));
    cmark_node *document = cmark_parser_finish(parser);
    char *html = cmark_render_html(document, options, cmark_parser_get_syntax_extensions(parser));
    QByteArray result(html);
    cmark_get_default_mem_allocator()->free(html);
    cmark_node_free(document);
    cmark_parser_free(parser);
    return result;
}

void useSeededMarkdownSettings()
{
    // Settings go to the benchmarks' own home, never the user's.
    VLBenchmarkHome::sharedHome();
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    defaults.setObject(QStringLiteral("*"), VLMarkdownStyle::PreferredBulletKey);
    defaults.setObject(QStringLiteral("**"), VLMarkdownStyle::PreferredStrongKey);
    defaults.setObject(QStringLiteral("_"), VLMarkdownStyle::PreferredEmphasisKey);
    defaults.setObject(QStringLiteral("***"), VLMarkdownStyle::HardReturnKey);
    for (const QString &key : {VLMarkdownUseAutoLinkedURLs, VLMarkdownUseHardNewLines, VLMarkdownUseStrikethroughs,
                               VLMarkdownUseTables})
        defaults.setObject(false, key);
}

double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ours and the reference, alternately; the iteration time is the sum of both.
void runPaired(benchmark::State &state, const std::function<void()> &ours, const std::function<void()> &reference)
{
    double oursTotal = 0;
    double referenceTotal = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            oursTotal += secondsOf(ours);
            referenceTotal += secondsOf(reference);
        } else {
            referenceTotal += secondsOf(reference);
            oursTotal += secondsOf(ours);
        }
        oursFirst = !oursFirst;
    }
    const double iterations = double(state.iterations());
    state.counters["ours_ms"] = 1000 * oursTotal / iterations;
    state.counters["reference_ms"] = 1000 * referenceTotal / iterations;
    state.counters["ratio"] = referenceTotal > 0 ? oursTotal / referenceTotal : 0;
}

void BM_RemoveHTMLMarkup(benchmark::State &state)
{
    const QString html = sampleDescription(state.range(0));
    runPaired(
        state, [&] { benchmark::DoNotOptimize(VLString::stringByRemovingHTMLMarkup(html)); },
        [&] { benchmark::DoNotOptimize(libxmlHTMLText(html)); });
}

void BM_HTMLToMarkdown(benchmark::State &state)
{
    useSeededMarkdownSettings();
    const QString html = sampleDescription(state.range(0));
    runPaired(
        state, [&] { benchmark::DoNotOptimize(VLString::stringByConvertingHTMLToMarkdown(html)); },
        [&] { benchmark::DoNotOptimize(libxmlHTMLText(html)); });
}

void BM_MarkdownToHTML(benchmark::State &state)
{
    useSeededMarkdownSettings();
    const QString markdown = sampleMarkdown(state.range(0));
    runPaired(
        state, [&] { benchmark::DoNotOptimize(VLString::stringByConvertingMarkdownToHTML(markdown)); },
        [&] { benchmark::DoNotOptimize(bareCmarkHTML(markdown)); });
}

constexpr qint64 TinySize = 2 * 1024;
constexpr qint64 LongDescriptionSize = 100 * 1024;
constexpr qint64 HugeDescriptionSize = 1024 * 1024;

} // namespace

BENCHMARK(BM_RemoveHTMLMarkup)->Arg(LongDescriptionSize)->Arg(HugeDescriptionSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HTMLToMarkdown)->Arg(LongDescriptionSize)->Arg(HugeDescriptionSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownToHTML)->Arg(LongDescriptionSize)->Arg(HugeDescriptionSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveHTMLMarkup)->Name("BM_RemoveHTMLMarkupTiny")->Arg(TinySize)->Iterations(1);
BENCHMARK(BM_HTMLToMarkdown)->Name("BM_HTMLToMarkdownTiny")->Arg(TinySize)->Iterations(1);
BENCHMARK(BM_MarkdownToHTML)->Name("BM_MarkdownToHTMLTiny")->Arg(TinySize)->Iterations(1);
