/*
 * Reads a link from a selection into fields and writes it out as an element, as Markdown or as a
 * recent-item map. A selection that doesn't parse as one "a" element becomes plain link text, so
 * no selected text is lost. The user's defaults enter through reset() alone; parsing a link
 * afterwards replaces them with what the link says, so reset() goes before parsing.
 */
#include "VLHTMLLinkFields.h"

#include "VLMarkdownLinkSyntax.h"
#include "platform/VLXML.h"
#include "platform/VLUserDefaults.h"

#include <QRegularExpression>

namespace {

const QString LinkTextKey = QStringLiteral("text");
const QString LinkURLStringKey = QStringLiteral("urlString");
const QString LinkTitleKey = QStringLiteral("title");
const QString LinkTargetKey = QStringLiteral("target");

} // namespace

void VLHTMLLinkFields::reset()
{
    const VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    text = QStringLiteral("");
    url = QUrl();
    title = QString();
    // Read anew at each reset, so a changed preference takes effect the next time.
    target = defaults.stringForKey(QStringLiteral("VLEditorDefaultLinkTarget"));
    rel = defaults.stringForKey(QStringLiteral("VLEditorDefaultLinkRelAttribute"));
}

void VLHTMLLinkFields::parseText(const QString &selectedText)
{
    // An empty selection keeps every field, including the link text.
    if (selectedText.isEmpty())
        return;
    // Only a selection that is one "a" element is read, as strict XML without network or entity
    // expansion; anything before it (a declaration, a document type with entities) makes it plain text.
    static const QRegularExpression linkStart(QStringLiteral("^\\s*<a[\\s>]"));
    if (!linkStart.match(selectedText).hasMatch()) {
        text = selectedText;
        return;
    }
    const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(selectedText.toUtf8(), nullptr);
    const VLXMLElement element = document ? document->rootElement() : VLXMLElement();
    // Malformed markup ends here as well: text after "</a>" is not allowed in XML, so "<a>x</a> y"
    // becomes link text as a whole.
    if (!element || element.name() != QLatin1String("a")) {
        text = selectedText;
        return;
    }
    // Unlike the attributes below, a missing or empty href leaves the address already there.
    if (const QString href = element.attributeValue(QStringLiteral("href")); !href.isEmpty())
        url = QUrl(href);
    // A missing attribute clears its field: a link without a target drops the default one.
    title = element.attributeValue(QStringLiteral("title"));
    target = element.attributeValue(QStringLiteral("target"));
    rel = element.attributeValue(QStringLiteral("rel"));
    // The markup inside stays: "<a><b>Hi</b></a>" gives "<b>Hi</b>".
    text = element.innerXML();
}

void VLHTMLLinkFields::parseMarkdownText(const QString &selectedText)
{
    parseText(VLMarkdownLinkSyntax::selectedElementOfMarkdown(selectedText, QStringLiteral("["),
                                                              QStringLiteral("a")));
}

VLHTMLTag VLHTMLLinkFields::linkTag() const
{
    VLHTMLTag link = VLHTMLTag::tagWithName(QStringLiteral("a"), false);
    link.setValue(text);
    QVariantMap attributes{{QStringLiteral("href"), url.toString(QUrl::FullyEncoded)}};
    // The map sorts by key, which would put "rel" before "target"; the list holds the wanted
    // order.
    QStringList order{QStringLiteral("href")};
    const auto addIfSet = [&](const QString &name, const QString &value) {
        if (value.isEmpty())
            return;
        attributes.insert(name, value);
        order.append(name);
    };
    addIfSet(QStringLiteral("title"), title);
    addIfSet(QStringLiteral("target"), target);
    if (!target.isEmpty())
        addIfSet(QStringLiteral("rel"), rel);
    link.setAttributes(attributes);
    link.setAttributeOrder(order);
    return link;
}

QString VLHTMLLinkFields::markdownText() const
{
    // Target and rel are not passed on, so a link written this way loses them.
    return VLMarkdownLinkSyntax::markdownLink(text, url, title, false);
}

QVariantMap VLHTMLLinkFields::recentItem() const
{
    // An entry has no rel, so useRecentItem() leaves the rel that the fields already hold.
    QVariantMap item{{LinkURLStringKey, url.toString(QUrl::FullyEncoded)}};
    if (!text.isEmpty())
        item.insert(LinkTextKey, text);
    if (!title.isEmpty())
        item.insert(LinkTitleKey, title);
    if (!target.isEmpty())
        item.insert(LinkTargetKey, target);
    return item;
}

void VLHTMLLinkFields::useRecentItem(const QVariantMap &item)
{
    // Tests for the key and not for a value: an entry with an empty text would clear the field.
    if (item.contains(LinkTextKey))
        text = item.value(LinkTextKey).toString();
    if (item.contains(LinkURLStringKey))
        url = QUrl(item.value(LinkURLStringKey).toString());
    if (item.contains(LinkTitleKey))
        title = item.value(LinkTitleKey).toString();
    if (item.contains(LinkTargetKey))
        target = item.value(LinkTargetKey).toString();
}
