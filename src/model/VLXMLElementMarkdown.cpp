/*
 * Converts an XML element tree to Markdown by mutual recursion: markdownForm picks the form for
 * one element and childrenMarkdownString renders what is inside it, calling markdownForm for each
 * child element. An element without a Markdown form yields no value, and the caller then puts its
 * XML in the result. The entry points without a style argument read the preferences once and hand
 * that style down the whole recursion.
 */
#include "VLXMLElementMarkdown.h"

#include "VLStringEntities.h"
#include "platform/VLXML.h"

namespace VLXMLElementMarkdown {

namespace {

// "pics/cat.jpg" gives "cat.jpg"; a trailing "/" is not a component of its own.
QString lastPathComponentOfAddress(const QString &address)
{
    QStringView path(address);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    // The loop above leaves a lone "/" in place, and the size test returns it whole, since slicing
    // after it would give an empty name. "pics/cat/" is first cut to "pics/cat" and gives "cat".
    const qsizetype slash = path.lastIndexOf(u'/');
    return (slash < 0 || path.size() == 1 ? path : path.sliced(slash + 1)).toString();
}

// "[text](address "title")" or "[text](address)", with "!" in front for an image; none without text or
// address.
std::optional<QString> linkForm(const QString &prefix, const QString &text, const QString &address,
                                const QString &title)
{
    // No value here makes the caller keep the element's XML, so an anchor without an address is
    // not lost.
    if (text.isEmpty() || address.isEmpty())
        return std::nullopt;
    const QString encodedAddress = VLString::stringByEncodingEntities(address);
    // The arguments go into one arg() call, which replaces the places in a single pass. With
    // chained calls, a "%3" inside the text would be taken for a place to fill.
    if (title.isEmpty())
        return QStringLiteral("%1[%2](%3)").arg(prefix, text, encodedAddress);
    return QStringLiteral("%1[%2](%3 \"%4\")").arg(prefix, text, encodedAddress, title);
}

std::optional<QString> linkMarkdown(const VLXMLElement &element, const VLMarkdownStyle &style)
{
    return linkForm(QString(), childrenMarkdownString(element, style), element.attributeValue(QStringLiteral("href")),
                    element.attributeValue(QStringLiteral("title")));
}

std::optional<QString> imageMarkdown(const VLXMLElement &element)
{
    const QString address = element.attributeValue(QStringLiteral("src"));
    QString alternative = element.attributeValue(QStringLiteral("alt"));
    // Without a substitute the empty text would make linkForm give up, so the file name stands in:
    // "pics/cat.jpg" gives "cat.jpg".
    if (alternative.isEmpty())
        alternative = lastPathComponentOfAddress(address);
    return linkForm(QStringLiteral("!"), alternative, address, element.attributeValue(QStringLiteral("title")));
}

} // namespace

std::optional<QString> markdownForm(const VLXMLElement &element, const VLMarkdownStyle &style)
{
    const QString name = element.name();
    const auto enclosed = [&](const QString &marker) {
        return marker + childrenMarkdownString(element, style) + marker;
    };
    if (name == u"a")
        return linkMarkdown(element, style);
    if (name == u"img")
        return imageMarkdown(element);
    if (name == u"blockquote")
        return QStringLiteral("> ") + childrenMarkdownString(element, style);
    if (name == u"b" || name == u"strong")
        return enclosed(style.strong);
    if (name == u"i" || name == u"em")
        return enclosed(style.emphasis);
    if (name == u"del" || name == u"strike")
        return enclosed(QStringLiteral("~~"));
    // The size test comes first because front() and back() need a non-empty string. The digit sets
    // the number of marks, so "h3" gives "### " before the content, while "hr" fails the range
    // test.
    if (name.size() == 2 && name.front() == u'h' && name.back() >= u'1' && name.back() <= u'6')
        return QString(name.back().digitValue(), u'#') + u' ' + childrenMarkdownString(element, style);
    return std::nullopt;
}

QString childrenMarkdownString(const VLXMLElement &element, const VLMarkdownStyle &style)
{
    QString result;
    element.enumerateChildren(
        [&](const VLXMLElement &child) {
            // A child without a form is appended as XML with its whole content, so elements nested
            // in it are not converted even if they have a form themselves.
            result.append(markdownForm(child, style).value_or(child.XMLString()));
        },
        [&](const QString &text) { result.append(text); });
    return result;
}

QString markdownString(const VLXMLElement &element)
{
    return markdownForm(element, VLMarkdownStyle::fromPreferences()).value_or(element.XMLString());
}

QString childrenMarkdownString(const VLXMLElement &element)
{
    return childrenMarkdownString(element, VLMarkdownStyle::fromPreferences());
}

} // namespace VLXMLElementMarkdown
