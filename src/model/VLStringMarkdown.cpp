#include "VLStringMarkdown.h"

#include "VLMarkdownStyle.h"
#include "VLStringHTMLMarkup.h"
#include "VLStringHTMLParagraphs.h"
#include "VLXMLElementMarkdown.h"
#include "platform/VLLog.h"
#include "platform/VLXML.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace VLString {

namespace {

// Elements converted whole from their opening tag through their first closing tag.
const std::array<QString, 14> EnclosingElementNames = {
    QStringLiteral("b"),  QStringLiteral("u"),  QStringLiteral("em"), QStringLiteral("i"),
    QStringLiteral("strong"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
    QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("blockquote"),
    QStringLiteral("strike"), QStringLiteral("del")};

bool tagOpensElement(QStringView tag, QStringView name)
{
    if (tag.size() < name.size() + 2 || tag.at(0) != u'<' ||
        tag.sliced(1, name.size()).compare(name, Qt::CaseInsensitive) != 0)
        return false;
    const QChar after = tag.at(name.size() + 1);
    return after == u'>' || after == u' ';
}

// The scan of one conversion. The text not yet scanned is m_text from m_position on; a replacement is
// written into the already scanned room just before the rest, so that it is scanned again without copying
// the rest, and everything before the scan position is final in m_result.
class MarkdownTagScan
{
public:
    MarkdownTagScan(const QString &text, const VLMarkdownStyle &style) : m_text(text), m_style(style) {}

    QString run();

private:
    struct Replacement
    {
        qsizetype end = 0;
        QString text;
        // An element kept as its XML text: rescanning it would find the same tag again forever.
        bool final = false;
    };

    Replacement replacementForTag(const QString &tag, qsizetype location, qsizetype end);
    // The element from the tag's start through the first closing tag of the name, converted; none when
    // there is no closing tag or the text is not one well-formed element.
    std::optional<Replacement> convertedElement(qsizetype location, const QString &name);
    std::optional<Replacement> parsedElement(qsizetype location, qsizetype end);
    // The first closing tag at or after the index, letter case ignored; -1 when there is none.
    qsizetype closingTagFrom(const QString &closingTag, qsizetype index);
    void replaceFromPosition(qsizetype end, const QString &replacement);
    void noteReplacement(qsizetype start, qsizetype end);

    // What a search for a closing tag found: none in the text from `from` up to `at` (or to the end when
    // `at` is -1). Kept, so that many opening tags without their closing one do not each search the rest.
    struct ClosingTagSearch
    {
        qsizetype from = -1;
        qsizetype at = -1;
    };

    QString m_text;
    const VLMarkdownStyle &m_style;
    QString m_result;
    qsizetype m_position = 0;
    bool m_ordered = false;
    qint64 m_itemCounter = 0;
    QHash<QString, ClosingTagSearch> m_closingTagSearches;
};

QString MarkdownTagScan::run()
{
    m_result.reserve(m_text.size());
    TagRange range;
    for (QString tag = nextTagFromIndex(m_text, m_position, &range); !tag.isNull();
         tag = nextTagFromIndex(m_text, m_position, &range)) {
        m_result.append(QStringView(m_text).sliced(m_position, range.location - m_position));
        m_position = range.location;
        const Replacement replacement = replacementForTag(tag, range.location, range.location + range.length);
        if (replacement.final) {
            m_result.append(replacement.text);
            m_position = replacement.end;
        } else {
            replaceFromPosition(replacement.end, replacement.text);
        }
    }
    m_result.append(QStringView(m_text).sliced(m_position));
    return m_result;
}

MarkdownTagScan::Replacement MarkdownTagScan::replacementForTag(const QString &tag, qsizetype location,
                                                                qsizetype end)
{
    if (tag.compare(u"<ul>", Qt::CaseInsensitive) == 0 || tag.compare(u"<ol>", Qt::CaseInsensitive) == 0) {
        // No nesting: the last list tag decides.
        m_ordered = tag.at(1).toLower() == u'o';
        m_itemCounter = 0;
        return {end, {}};
    }
    if (tag.compare(u"<li>", Qt::CaseInsensitive) == 0) {
        if (m_ordered)
            return {end, QStringLiteral("%1. ").arg(++m_itemCounter)};
        return {end, m_style.bullet + u' '};
    }
    if (tag.startsWith(u"<a ", Qt::CaseInsensitive))
        return convertedElement(location, QStringLiteral("a")).value_or(Replacement{end, {}});
    if (tag.startsWith(u"<img", Qt::CaseInsensitive))
        return parsedElement(location, end).value_or(Replacement{end, {}});
    if (tag.compare(u"<hr/>", Qt::CaseInsensitive) == 0 || tag.compare(u"<hr />", Qt::CaseInsensitive) == 0)
        return {end, u'\n' + m_style.hardReturn + u'\n'};
    for (const QString &name : EnclosingElementNames) {
        if (tagOpensElement(tag, name))
            return convertedElement(location, name).value_or(Replacement{end, {}});
    }
    return {end, {}};
}

std::optional<MarkdownTagScan::Replacement> MarkdownTagScan::convertedElement(qsizetype location,
                                                                              const QString &name)
{
    const QString closingTag = QStringLiteral("</%1>").arg(name);
    const qsizetype closing = closingTagFrom(closingTag, location);
    if (closing < 0)
        return std::nullopt;
    return parsedElement(location, closing + closingTag.size());
}

std::optional<MarkdownTagScan::Replacement> MarkdownTagScan::parsedElement(qsizetype location, qsizetype end)
{
    // Strict XML: no repair, no DTD, no entity but the predefined ones and character references.
    const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(
        QStringView(m_text).sliced(location, end - location).toUtf8(), VLXMLDocument::Strict, nullptr);
    if (!document)
        return std::nullopt;
    const VLXMLElement element = document->rootElement();
    if (std::optional<QString> markdown = VLXMLElementMarkdown::markdownForm(element, m_style))
        return Replacement{end, *std::move(markdown)};
    return Replacement{end, element.XMLString(), true};
}

qsizetype MarkdownTagScan::closingTagFrom(const QString &closingTag, qsizetype index)
{
    ClosingTagSearch &search = m_closingTagSearches[closingTag];
    if (search.from < 0 || index < search.from || (search.at >= 0 && search.at < index))
        search = {index, m_text.indexOf(closingTag, index, Qt::CaseInsensitive)};
    return search.at;
}

// The text from start to end was just written: searches that looked at it learn what it holds now.
void MarkdownTagScan::noteReplacement(qsizetype start, qsizetype end)
{
    for (auto it = m_closingTagSearches.begin(); it != m_closingTagSearches.end(); ++it) {
        ClosingTagSearch &search = it.value();
        if (search.from < 0 || search.from > end || (search.at >= 0 && search.at < end)) {
            search = {};
            continue;
        }
        // A closing tag may start in the new text and run on into the rest.
        const QStringView window =
            QStringView(m_text).sliced(start, std::min(end - start + it.key().size() - 1, m_text.size() - start));
        const qsizetype found = window.indexOf(it.key(), 0, Qt::CaseInsensitive);
        search = {start, found >= 0 ? start + found : search.at};
    }
}

void MarkdownTagScan::replaceFromPosition(qsizetype end, const QString &replacement)
{
    const qsizetype size = replacement.size();
    if (size <= end) {
        // Everything before end has been scanned: room for the replacement.
        m_position = end - size;
        std::copy(replacement.cbegin(), replacement.cend(), m_text.begin() + m_position);
        noteReplacement(m_position, end);
        return;
    }
    // Not enough room: start over with as much room again as the rest holds, so that this stays rare.
    const QStringView rest = QStringView(m_text).sliced(end);
    const qsizetype room = std::max(size, rest.size());
    QString text(room, u' ');
    text.reserve(room + size + rest.size());
    text.append(replacement);
    text.append(rest);
    m_text = std::move(text);
    m_position = room;
    m_closingTagSearches.clear();
}

} // namespace

QString stringByConvertingHTMLToMarkdown(const QString &receiver)
{
    const QString text = stringByRemovingHTMLParagraphsAndLineBreaks(receiver);
    return stringByFinishingTextConvertedFromHTML(MarkdownTagScan(text, VLMarkdownStyle::fromPreferences()).run());
}

std::optional<QString> HTMLFromMarkdownWithPreferences(const QString &markdown,
                                                       const VLMarkdownConverter::Function &converter,
                                                       VLError *error)
{
    return converter(markdown, markdownExtensionsFromPreferences(), error);
}

QString stringByConvertingMarkdownToHTML(const QString &receiver)
{
    return stringByConvertingMarkdownToHTML(receiver, VLMarkdownConverter::HTMLFromMarkdown);
}

QString stringByConvertingMarkdownToHTML(const QString &receiver, const VLMarkdownConverter::Function &converter)
{
    VLError error;
    if (std::optional<QString> html = HTMLFromMarkdownWithPreferences(receiver, converter, &error))
        return *std::move(html);
    VLLog::log("Couldn't create HTML from Markdown: %@", error);
    return receiver;
}

} // namespace VLString
