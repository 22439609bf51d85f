#include "VLXML.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QHash>

#include <algorithm>
#include <climits>
#include <mutex>

const QString VLXMLDocument::ErrorDomain = QStringLiteral("NSXMLParserErrorDomain");

namespace {

const xmlChar *xmlString(const QByteArray &bytes)
{
    return reinterpret_cast<const xmlChar *>(bytes.constData());
}

// Takes over a string libxml2 allocated.
QString takeString(xmlChar *string)
{
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(string));
    xmlFree(string);
    return result;
}

bool isXMLCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// UTF-8 of the text without the characters XML 1.0 does not allow (control characters, lone surrogates,
// U+FFFE and U+FFFF), which libxml2 would write out as they are and so make the document unreadable.
QByteArray xmlText(const QString &text)
{
    const char16_t *characters = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype length = text.size();
    // Length of the character at i when XML allows it, else 0.
    const auto allowedLength = [&](qsizetype i) -> qsizetype {
        const char16_t c = characters[i];
        if (QChar::isHighSurrogate(c))
            return i + 1 < length && QChar::isLowSurrogate(characters[i + 1]) ? 2 : 0;
        return !QChar::isSurrogate(c) && isXMLCharacter(c) ? 1 : 0;
    };
    // Nearly every text is clean and goes out as it is; only one that is not gets copied.
    qsizetype i = 0;
    for (qsizetype step; i < length && (step = allowedLength(i)) > 0; i += step) {
    }
    if (i == length)
        return text.toUtf8();
    QString kept = text.left(i);
    kept.reserve(length);
    while (i < length) {
        const qsizetype step = allowedLength(i);
        if (step > 0)
            kept.append(text.constData() + i, step);
        i += step > 0 ? step : 1;
    }
    return kept.toUtf8();
}

// libxml2 is told once, before its first use, never to load an external entity or DTD from anywhere:
// the parse options already keep it from doing so, and this holds for every other use in the process.
xmlParserInputPtr refuseExternalEntity(const char *, const char *, xmlParserCtxtPtr)
{
    return nullptr;
}

void initializeLibXML()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
    });
}

// prefix:name, or the name alone when it has no prefix.
QString qualifiedName(const xmlChar *name, xmlNsPtr ns)
{
    const QString localName = QString::fromUtf8(reinterpret_cast<const char *>(name));
    if (ns && ns->prefix)
        return QString::fromUtf8(reinterpret_cast<const char *>(ns->prefix)) + u':' + localName;
    return localName;
}

// The namespace declared in scope for the prefix, or none.
xmlNsPtr namespaceForPrefix(xmlNodePtr node, const QString &prefix)
{
    return node ? xmlSearchNs(node->doc, node, xmlString(prefix.toUtf8())) : nullptr;
}

// Measures the text that the document's entity references stand for. libxml2 refuses nested expansion
// (the billion laughs) while parsing, but without entity substitution it lets through a large entity
// referenced many times, which reading the text would then expand to gigabytes.
class EntityExpansion
{
public:
    explicit EntityExpansion(qint64 limit) : m_limit(limit) {}

    // Whether the references of the document together stand for more than the limit.
    bool exceedsLimit(xmlDocPtr document)
    {
        addReferencesInList(document->children);
        return m_total > m_limit;
    }

private:
    void add(qint64 length) { m_total = std::min(m_total + length, m_limit + 1); }

    void addReferencesInList(xmlNodePtr node)
    {
        for (; node && m_total <= m_limit; node = node->next) {
            if (node->type == XML_ENTITY_REF_NODE) {
                add(entityLength(xmlGetDocEntity(node->doc, node->name)));
            } else if (node->type == XML_ELEMENT_NODE) {
                for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
                    addReferencesInList(attribute->children);
                addReferencesInList(node->children);
            }
        }
    }

    // The length of the entity's text with the entities it refers to expanded; a reference to an entity
    // still being measured (a loop, which libxml2 refuses anyway) counts nothing.
    qint64 entityLength(xmlEntityPtr entity)
    {
        if (!entity)
            return 0;
        const auto known = m_lengths.constFind(entity);
        if (known != m_lengths.constEnd())
            return *known;
        m_lengths.insert(entity, 0);
        qint64 length = 0;
        for (xmlNodePtr node = entity->children; node && length <= m_limit; node = node->next)
            length = std::min(length + expandedLength(node), m_limit + 1);
        m_lengths.insert(entity, length);
        return length;
    }

    qint64 expandedLength(xmlNodePtr node)
    {
        switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            return xmlStrlen(node->content);
        case XML_ENTITY_REF_NODE:
            return entityLength(xmlGetDocEntity(node->doc, node->name));
        case XML_ELEMENT_NODE: {
            qint64 length = 0;
            for (xmlNodePtr child = node->children; child && length <= m_limit; child = child->next)
                length = std::min(length + expandedLength(child), m_limit + 1);
            return length;
        }
        default:
            return 0;
        }
    }

    const qint64 m_limit;
    qint64 m_total = 0;
    QHash<const xmlEntity *, qint64> m_lengths;
};

VLError parseError(int code, const QString &reason)
{
    return VLError::withDescription(VLXMLDocument::ErrorDomain, code,
                                    QStringLiteral("The XML document could not be read."), reason);
}

} // namespace

// MARK: - VLXMLElement

QString VLXMLElement::name() const
{
    return m_node ? qualifiedName(m_node->name, m_node->ns) : QString();
}

QString VLXMLElement::stringValue() const
{
    return m_node ? takeString(xmlNodeGetContent(m_node)) : QString();
}

QString VLXMLElement::attributeValue(const QString &name) const
{
    if (!m_node)
        return {};
    for (xmlAttrPtr attribute = m_node->properties; attribute; attribute = attribute->next) {
        if (qualifiedName(attribute->name, attribute->ns) == name)
            return takeString(xmlNodeListGetString(m_node->doc, attribute->children, 1));
    }
    return {};
}

VLXMLElement VLXMLElement::firstChildForName(const QString &name) const
{
    if (!m_node)
        return {};
    for (xmlNodePtr child = m_node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && VLXMLElement(child).name() == name)
            return VLXMLElement(child);
    }
    return {};
}

QList<VLXMLElement> VLXMLElement::childElements() const
{
    QList<VLXMLElement> elements;
    if (!m_node)
        return elements;
    for (xmlNodePtr child = m_node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            elements.append(VLXMLElement(child));
    }
    return elements;
}

VLXMLElement VLXMLElement::addElementWithName(const QString &name, const QString &stringValue)
{
    const QByteArray text = xmlText(stringValue);
    return VLXMLElement(xmlNewTextChild(m_node, nullptr, xmlString(name.toUtf8()),
                                        text.isEmpty() ? nullptr : xmlString(text)));
}

VLXMLElement VLXMLElement::addElementWithPrefix(const QString &prefix, const QString &name,
                                                const QString &stringValue)
{
    const xmlNsPtr ns = namespaceForPrefix(m_node, prefix);
    if (!ns)
        return addElementWithName(prefix + u':' + name, stringValue);
    const QByteArray text = xmlText(stringValue);
    return VLXMLElement(
        xmlNewTextChild(m_node, ns, xmlString(name.toUtf8()), text.isEmpty() ? nullptr : xmlString(text)));
}

void VLXMLElement::addCDATASection(const QString &text)
{
    if (!m_node)
        return;
    const QByteArray bytes = xmlText(text);
    const auto addSection = [this, &bytes](qsizetype from, qsizetype to) {
        xmlAddChild(m_node, xmlNewCDataBlock(m_node->doc, xmlString(bytes) + from, int(to - from)));
    };
    qsizetype start = 0;
    for (qsizetype end = bytes.indexOf("]]>"); end >= 0; end = bytes.indexOf("]]>", end + 2)) {
        addSection(start, end + 2);
        start = end + 2;
    }
    addSection(start, bytes.size());
}

void VLXMLElement::setAttribute(const QString &name, const QString &value)
{
    xmlSetProp(m_node, xmlString(name.toUtf8()), xmlString(xmlText(value)));
}

void VLXMLElement::addAttributeWithPrefix(const QString &prefix, const QString &name, const QString &value)
{
    const xmlNsPtr ns = namespaceForPrefix(m_node, prefix);
    if (!ns) {
        setAttribute(prefix + u':' + name, value);
        return;
    }
    xmlSetNsProp(m_node, ns, xmlString(name.toUtf8()), xmlString(xmlText(value)));
}

void VLXMLElement::declareNamespace(const QString &prefix, const QString &namespaceURI)
{
    if (m_node)
        xmlNewNs(m_node, xmlString(namespaceURI.toUtf8()), xmlString(prefix.toUtf8()));
}

// MARK: - VLXMLDocument

void VLXMLDocument::DocumentDeleter::operator()(_xmlDoc *document) const
{
    xmlFreeDoc(document);
}

VLXMLDocument::VLXMLDocument(_xmlDoc *document) : m_document(document) {}

VLXMLDocument::VLXMLDocument(const QString &rootElementName)
{
    initializeLibXML();
    m_document.reset(xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0")));
    xmlDocSetRootElement(m_document.get(), xmlNewDocNode(m_document.get(), nullptr,
                                                         xmlString(rootElementName.toUtf8()), nullptr));
}

VLXMLDocument::VLXMLDocument(VLXMLDocument &&) noexcept = default;
VLXMLDocument &VLXMLDocument::operator=(VLXMLDocument &&) noexcept = default;
VLXMLDocument::~VLXMLDocument() = default;

std::optional<VLXMLDocument> VLXMLDocument::documentWithData(const QByteArray &data, VLError *error)
{
    initializeLibXML();
    if (data.size() > INT_MAX) {
        VLError::set(error, parseError(XML_ERR_INTERNAL_ERROR, QStringLiteral("The document is too large.")));
        return std::nullopt;
    }
    const std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(xmlNewParserCtxt(),
                                                                             xmlFreeParserCtxt);
    if (!context) {
        VLError::set(error, parseError(XML_ERR_NO_MEMORY, QStringLiteral("No XML parser could be made.")));
        return std::nullopt;
    }
    // No XML_PARSE_NOENT (entity substitution), XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR or XML_PARSE_HUGE:
    // external entities stay unread and libxml2's limits on entity expansion stay in force.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr document =
        xmlCtxtReadMemory(context.get(), data.constData(), int(data.size()), nullptr, nullptr, options);
    if (document && context->wellFormed) {
        // As much expansion as libxml2 allows when it substitutes entities: ten times the input.
        EntityExpansion expansion(std::max<qint64>(10 * data.size(), 1 << 20));
        if (!expansion.exceedsLimit(document))
            return VLXMLDocument(document);
        xmlFreeDoc(document);
        VLError::set(error, parseError(XML_ERR_ENTITY_LOOP,
                                       QStringLiteral("Its entity references expand to too much text.")));
        return std::nullopt;
    }
    xmlFreeDoc(document);

    const xmlError *lastError = xmlCtxtGetLastError(context.get());
    const int code = lastError && lastError->code ? lastError->code : XML_ERR_DOCUMENT_EMPTY;
    QString reason = lastError && lastError->message ? QString::fromUtf8(lastError->message).trimmed()
                                                     : QStringLiteral("The document is not well-formed XML.");
    if (lastError && lastError->line > 0)
        reason = QStringLiteral("Line %1: %2").arg(lastError->line).arg(reason);
    VLError::set(error, parseError(code, reason));
    return std::nullopt;
}

VLXMLElement VLXMLDocument::rootElement() const
{
    return VLXMLElement(xmlDocGetRootElement(m_document.get()));
}

VLXMLElement VLXMLDocument::firstChildForName(const QString &name) const
{
    const VLXMLElement root = rootElement();
    return root.name() == name ? root : VLXMLElement();
}

QByteArray VLXMLDocument::XMLData(bool prettyPrint) const
{
    xmlChar *buffer = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(m_document.get(), &buffer, &size, "utf-8", prettyPrint ? 1 : 0);
    if (!buffer)
        return {};
    QByteArray data(reinterpret_cast<const char *>(buffer), size);
    xmlFree(buffer);
    return data;
}
