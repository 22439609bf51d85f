#include "VLAtomText.h"

#include "feedxml/VLMediaType.h"
#include "model/VLStringEntities.h"
#include "model/VLStringHTMLMarkup.h"
#include "platform/VLXML.h"

#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace {

// What an element holds, once Base64 is decoded.
enum class ContentKind {
    Text,
    HTML,
    XHTML, // markup wrapped in an XHTML div
    XML,
};

struct Construct
{
    ContentKind kind;
    bool base64 = false;
};

ContentKind kindOfMediaType(const QString &essence)
{
    if (essence == u"text/html")
        return ContentKind::HTML;
    if (essence == u"application/xhtml+xml")
        return ContentKind::XHTML;
    if (VLMediaType::isXMLEssence(essence))
        return ContentKind::XML;
    return ContentKind::Text;
}

bool isTextEssence(const QString &essence)
{
    return essence.startsWith(u"text/");
}

Construct atom03Construct(const VLXMLElement &element)
{
    const QString type = element.attributeValue(QStringLiteral("type"));
    const QString essence =
        type.trimmed().isEmpty() ? QStringLiteral("text/plain") : VLMediaType::essence(type);
    const QString mode = element.attributeValue(QStringLiteral("mode")).trimmed().toLower();
    const ContentKind kind = kindOfMediaType(essence);
    if (mode == u"base64")
        return {kind == ContentKind::Text ? ContentKind::Text : ContentKind::HTML, true};
    // Escaped markup is the text of the element.
    if (mode == u"escaped" && (kind == ContentKind::XHTML || kind == ContentKind::XML))
        return {ContentKind::HTML};
    return {kind};
}

Construct atom10Construct(const VLXMLElement &element)
{
    const QString type = element.attributeValue(QStringLiteral("type")).trimmed();
    const QString lowerType = type.toLower();
    if (lowerType.isEmpty() || lowerType == u"text")
        return {ContentKind::Text};
    if (lowerType == u"html")
        return {ContentKind::HTML};
    if (lowerType == u"xhtml")
        return {ContentKind::XHTML};
    const QString essence = VLMediaType::essence(type);
    if (VLMediaType::isXMLEssence(essence) || isTextEssence(essence))
        return {kindOfMediaType(essence)};
    // Any other media type is a file in Base64; its text, if it has one, is no markup.
    return {ContentKind::Text, true};
}

Construct constructOf(const VLXMLElement &element)
{
    return element.namespaceURI() == VLAtomText::Atom03URI ? atom03Construct(element)
                                                           : atom10Construct(element);
}

// What holds the element's markup: the XHTML div Atom wraps it in, when there is one, else the element.
VLXMLElement XHTMLContainer(const VLXMLElement &element)
{
    const QList<VLXMLElement> children = element.childElements();
    return children.size() == 1 && children.first().localName() == u"div" ? children.first() : element;
}

bool isTextCharacter(QChar c)
{
    return c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r';
}

// The text that the Base64 stands for, when it decodes cleanly to UTF-8 text of at most the maximum
// size; none otherwise.
std::optional<QString> decodedBase64(const QString &encoded)
{
    QByteArray bytes = encoded.toUtf8();
    bytes.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    if (bytes.size() / 4 * 3 > VLAtomText::MaximumDecodedSize)
        return std::nullopt;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(*decoded);
    if (decoder.hasError() || !std::all_of(text.begin(), text.end(), isTextCharacter))
        return std::nullopt;
    return text;
}

QString plainTextOfHTML(const QString &html)
{
    return VLString::stringByDecodingEntities(VLString::stringByRemovingHTMLMarkup(html));
}

// Base64 content decoded, as HTML or as plain text; empty when it is no usable text.
QString decodedValue(const VLXMLElement &element, ContentKind kind, bool asHTML)
{
    const std::optional<QString> text = decodedBase64(element.stringValue());
    if (!text)
        return {};
    if (kind == ContentKind::Text)
        return asHTML ? text->toHtmlEscaped() : *text;
    return asHTML ? *text : plainTextOfHTML(*text);
}

} // namespace

namespace VLAtomText {

QString HTMLValue(const VLXMLElement &element)
{
    const Construct construct = constructOf(element);
    if (construct.base64)
        return decodedValue(element, construct.kind, true);
    switch (construct.kind) {
    case ContentKind::Text:
        return element.stringValue().toHtmlEscaped();
    case ContentKind::HTML:
        return element.mixedContentMarkup();
    case ContentKind::XHTML:
        return XHTMLContainer(element).innerXML().trimmed();
    case ContentKind::XML:
        return element.innerXML().trimmed();
    }
    return {};
}

QString plainTextValue(const VLXMLElement &element)
{
    const Construct construct = constructOf(element);
    if (construct.base64)
        return decodedValue(element, construct.kind, false);
    switch (construct.kind) {
    case ContentKind::Text:
        return element.stringValue();
    case ContentKind::HTML:
        return plainTextOfHTML(element.mixedContentMarkup());
    case ContentKind::XHTML:
    case ContentKind::XML:
        return XHTMLContainer(element).stringValue().trimmed();
    }
    return {};
}

} // namespace VLAtomText
