/*
 * Converts Markdown to HTML with the cmark-gfm library: it sets up a parser, attaches the
 * requested extensions, feeds in the text and renders the finished tree. A step that fails sets
 * the error and returns no value; smart pointers free the parser and the tree on every path.
 */
#include "VLMarkdownConverter.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <memory>
#include <utility>

namespace VLMarkdownConverter {

namespace {

const QString ConverterErrorDomain = QStringLiteral("VLMarkdownConverterErrorDomain");

struct CmarkParserDeleter
{
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};
struct CmarkNodeDeleter
{
    void operator()(cmark_node *node) const { cmark_node_free(node); }
};

VLError converterError(const QString &description)
{
    return VLError::withDescription(ConverterErrorDomain, 1, description);
}

} // namespace

std::optional<QString> HTMLFromMarkdown(const QString &markdown, VLMarkdownExtensions extensions, VLError *error)
{
    static const std::pair<VLMarkdownExtension, const char *> syntaxExtensions[] = {
        {VLMarkdownExtensionAutoLinkedURLs, "autolink"},
        {VLMarkdownExtensionStrikethroughs, "strikethrough"},
        {VLMarkdownExtensionTables, "table"},
    };
    // Must come before the lookups by name below, which find only registered extensions; repeated
    // calls do no harm.
    cmark_gfm_core_extensions_ensure_registered();
    // CMARK_OPT_UNSAFE passes raw HTML in the Markdown through to the output, so the result may
    // hold whatever markup the text held.
    int options = CMARK_OPT_VALIDATE_UTF8 | CMARK_OPT_UNSAFE;
    if (extensions.testFlag(VLMarkdownExtensionHardNewLines))
        options |= CMARK_OPT_HARDBREAKS;

    const std::unique_ptr<cmark_parser, CmarkParserDeleter> parser(cmark_parser_new(options));
    if (!parser) {
        VLError::set(error, converterError(QStringLiteral("No Markdown parser could be made.")));
        return std::nullopt;
    }
    for (const auto &[extension, name] : syntaxExtensions) {
        if (!extensions.testFlag(extension))
            continue;
        cmark_syntax_extension *syntaxExtension = cmark_find_syntax_extension(name);
        if (!syntaxExtension || !cmark_parser_attach_syntax_extension(parser.get(), syntaxExtension)) {
            VLError::set(error, converterError(QStringLiteral("The Markdown extension “%1” is missing.")
                                                   .arg(QLatin1String(name))));
            return std::nullopt;
        }
    }
    const QByteArray text = markdown.toUtf8();
    // The length is in UTF-8 bytes, not characters: "é" counts as 2.
    cmark_parser_feed(parser.get(), text.constData(), size_t(text.size()));
    const std::unique_ptr<cmark_node, CmarkNodeDeleter> document(cmark_parser_finish(parser.get()));
    if (!document) {
        VLError::set(error, converterError(QStringLiteral("The Markdown text could not be parsed.")));
        return std::nullopt;
    }
    // The extension list belongs to the parser, which must therefore outlive the rendering. The
    // options are given again because hard line breaks are applied here.
    char *html = cmark_render_html(document.get(), options, cmark_parser_get_syntax_extensions(parser.get()));
    if (!html) {
        VLError::set(error, converterError(QStringLiteral("No HTML could be made from the Markdown text.")));
        return std::nullopt;
    }
    QString result = QString::fromUtf8(html);
    // The string comes from cmark's default allocator and has to go back to it, once the QString
    // holds its own copy.
    cmark_get_default_mem_allocator()->free(html);
    return result;
}

} // namespace VLMarkdownConverter
