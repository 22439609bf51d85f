/*
 * Writes the text, address and title of a link or image so that each part ends where it should,
 * and joins them into one element. The other direction converts selected Markdown to HTML and
 * picks one element out of the resulting paragraph.
 */
#include "VLMarkdownLinkSyntax.h"

#include "model/VLStringMarkdown.h"
#include "platform/VLXML.h"

namespace {

// Reads the source text once, so an added backslash is never escaped itself: a]b becomes a\]b.
QString withBackslashesBefore(const QString &text, const QString &characters)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (characters.contains(c))
            escaped.append(u'\\');
        escaped.append(c);
    }
    return escaped;
}

} // namespace

QString VLMarkdownLinkSyntax::escapedLinkText(const QString &text)
{
    return withBackslashesBefore(text, QStringLiteral("\\[]"));
}

QString VLMarkdownLinkSyntax::linkDestination(const QUrl &url)
{
    // Full encoding leaves parentheses alone, so they are replaced afterwards: /a_(b) becomes
    // /a_%28b%29.
    QString destination = url.toString(QUrl::FullyEncoded);
    destination.replace(u'(', QStringLiteral("%28"));
    destination.replace(u')', QStringLiteral("%29"));
    destination.replace(u'<', QStringLiteral("%3C"));
    destination.replace(u'>', QStringLiteral("%3E"));
    return destination;
}

QString VLMarkdownLinkSyntax::escapedTitle(const QString &title)
{
    return withBackslashesBefore(title, QStringLiteral("\\\""));
}

QString VLMarkdownLinkSyntax::markdownLink(const QString &text, const QUrl &url, const QString &title, bool image)
{
    const QString prefix = image ? QStringLiteral("!") : QString();
    // The arg call with several strings fills all markers in one pass, so a "%3" typed in the text
    // is not taken for a marker.
    if (title.isEmpty())
        return QStringLiteral("%1[%2](%3)").arg(prefix, escapedLinkText(text), linkDestination(url));
    return QStringLiteral("%1[%2](%3 \"%4\")")
        .arg(prefix, escapedLinkText(text), linkDestination(url), escapedTitle(title));
}

QString VLMarkdownLinkSyntax::selectedElementOfMarkdown(const QString &text, const QString &prefix,
                                                       const QString &elementName)
{
    const QString html = text.startsWith(prefix) ? VLString::stringByConvertingMarkdownToHTML(text).trimmed() : QString();
    if (html.isEmpty())
        return text;
    const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(html.toUtf8(), nullptr);
    const VLXMLElement root = document ? document->rootElement() : VLXMLElement();
    // HTML that does not parse as XML has a null root here and is returned whole.
    if (!root || root.name() != QLatin1String("p"))
        return html;
    const VLXMLElement element = root.firstChildForName(elementName);
    return element ? element.XMLString() : QString();
}
