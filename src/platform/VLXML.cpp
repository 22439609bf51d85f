#include "VLXML.h"

#include "VLXMLCharacters.h"
#include "VLXMLEncoding.h"
#include "VLXMLTidy.h"
#include "VLXMLParsing.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/tree.h>

#include <QHash>
#include <QStringEncoder>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>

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

// The UTF-8 of a text without the characters XML 1.0 does not allow, which libxml2 would write out as they
// are and so make the document unreadable.
//
// Nearly all values are short and clean: those are encoded straight into a buffer on the stack (Qt's
// encoder, fast for ASCII), and only a long text takes a heap buffer or a text with left-out characters a
// filtered copy. libxml2 copies the bytes into its tree.
class XMLTextBytes
{
public:
    explicit XMLTextBytes(const QString &text)
    {
        if (VLXMLCharacters::isAllowedText(text))
            encode(text);
        else
            encode(VLXMLCharacters::allowedText(text));
    }
    XMLTextBytes(const XMLTextBytes &) = delete;
    XMLTextBytes &operator=(const XMLTextBytes &) = delete;

    const xmlChar *bytes() const { return reinterpret_cast<const xmlChar *>(m_bytes); }
    std::string_view view() const { return {m_bytes, std::size_t(m_size)}; }
    bool isEmpty() const { return m_size == 0; }

private:
    void encode(const QString &text)
    {
        QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // One more for the terminating NUL libxml2 reads up to.
        const qsizetype capacity = encoder.requiredSpace(text.size()) + 1;
        char *out = m_short;
        if (capacity > qsizetype(sizeof m_short)) {
            m_long.resize(capacity);
            out = m_long.data();
        }
        m_bytes = out;
        char *end = encoder.appendToBuffer(out, text);
        *end = '\0';
        m_size = end - out;
    }

    char m_short[512];
    QByteArray m_long;
    const char *m_bytes = nullptr;
    qsizetype m_size = 0;
};

// An element, attribute or prefix name as UTF-8 for one call into libxml2. Names are short ASCII words and
// are copied on the stack; a feed file names hundreds of thousands of nodes, and a heap copy for each was a
// noticeable part of writing one. Any other name goes through a UTF-8 conversion.
class XMLNodeName
{
public:
    explicit XMLNodeName(const QString &name)
    {
        const qsizetype length = name.size();
        if (length < qsizetype(sizeof m_ascii)) {
            const char16_t *characters = reinterpret_cast<const char16_t *>(name.constData());
            qsizetype i = 0;
            for (; i < length && characters[i] < 0x80; ++i)
                m_ascii[i] = char(characters[i]);
            if (i == length) {
                m_ascii[length] = '\0';
                return;
            }
        }
        m_utf8 = name.toUtf8();
    }
    XMLNodeName(const XMLNodeName &) = delete;
    XMLNodeName &operator=(const XMLNodeName &) = delete;

    const xmlChar *bytes() const
    {
        return reinterpret_cast<const xmlChar *>(m_utf8.isNull() ? m_ascii : m_utf8.constData());
    }

private:
    char m_ascii[64];
    QByteArray m_utf8;
};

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
    return node ? xmlSearchNs(node->doc, node, XMLNodeName(prefix).bytes()) : nullptr;
}

// Whether the node is an element with the local name in the namespace (none for an empty URI).
bool hasLocalName(xmlNodePtr node, const QByteArray &localName, const QByteArray &namespaceURI)
{
    if (node->type != XML_ELEMENT_NODE || !xmlStrEqual(node->name, xmlString(localName)))
        return false;
    return node->ns && node->ns->href ? xmlStrEqual(node->ns->href, xmlString(namespaceURI))
                                      : namespaceURI.isEmpty();
}

// The character a reference stands for ("amp", "#233", "#xE9": the text between "&" and ";"), or 0
// for a name other than the five XML ones and for a character XML does not allow.
char32_t referencedCharacter(QStringView reference)
{
    static const QHash<QString, char32_t> predefined = {
        {QStringLiteral("amp"), U'&'},  {QStringLiteral("lt"), U'<'},    {QStringLiteral("gt"), U'>'},
        {QStringLiteral("quot"), U'"'}, {QStringLiteral("apos"), U'\''},
    };
    if (!reference.startsWith(u'#'))
        return predefined.value(reference.toString());
    const bool hex = reference.startsWith(u"#x");
    const QStringView digits = reference.mid(hex ? 2 : 1);
    if (digits.isEmpty())
        return 0;
    char32_t character = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        const int digit = u >= '0' && u <= '9'          ? u - '0'
                          : hex && u >= 'a' && u <= 'f' ? u - 'a' + 10
                          : hex && u >= 'A' && u <= 'F' ? u - 'A' + 10
                                                        : -1;
        if (digit < 0)
            return 0;
        character = character * (hex ? 16 : 10) + char32_t(digit);
        if (character > 0x10FFFF)
            return 0;
    }
    return VLXMLCharacters::isXMLCharacter(character) ? character : 0;
}

// The text with its character references and the five predefined entity references resolved; every
// other "&" stays as written. The longest reference resolved, "&#x10FFFF;", bounds the look-ahead, so
// the pass stays linear whatever the text.
QString resolvingReferences(const QString &text)
{
    constexpr qsizetype LongestReference = 8;
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype ampersand = text.indexOf(u'&', i);
        if (ampersand < 0)
            break;
        result.append(QStringView(text).mid(i, ampersand - i));
        const qsizetype semicolon = QStringView(text).mid(ampersand + 1, LongestReference + 1).indexOf(u';');
        const char32_t character =
            semicolon > 0 ? referencedCharacter(QStringView(text).mid(ampersand + 1, semicolon)) : 0;
        if (character) {
            result.append(QString::fromUcs4(&character, 1));
            i = ampersand + semicolon + 2;
        } else {
            result.append(u'&');
            i = ampersand + 1;
        }
    }
    result.append(QStringView(text).mid(i));
    return result;
}

// Keeps the first error of a parse, the one that says what is wrong: the last one is often only its
// consequence ("Premature end of data" after a mismatched tag). It is the parser context's own
// structured handler, so no process-wide error handler is touched.
class FirstParseError
{
public:
    explicit FirstParseError(xmlParserCtxtPtr context)
    {
        context->_private = this;
        context->sax->serror = &FirstParseError::note;
    }
    ~FirstParseError() { xmlResetError(&m_error); }
    FirstParseError(const FirstParseError &) = delete;
    FirstParseError &operator=(const FirstParseError &) = delete;

    const xmlError *error() const { return m_error.code ? &m_error : nullptr; }

private:
    static void note(void *userData, xmlErrorPtr error)
    {
        auto *self = static_cast<FirstParseError *>(static_cast<xmlParserCtxtPtr>(userData)->_private);
        if (self && self->m_error.code == 0 && error && error->level >= XML_ERR_ERROR)
            xmlCopyError(error, &self->m_error);
    }

    xmlError m_error = {};
};

} // namespace

// MARK: - VLXMLElement

QString VLXMLElement::name() const
{
    return m_node ? qualifiedName(m_node->name, m_node->ns) : QString();
}

namespace {

// Whether the UTF-8 bytes (none: empty) hold the text. Names are nearly always ASCII: those are compared
// unit by unit; any other text through a conversion.
bool bytesEqualText(const xmlChar *bytes, QStringView text)
{
    const char *chars = reinterpret_cast<const char *>(bytes ? bytes : reinterpret_cast<const xmlChar *>(""));
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x80)
            return QString::fromUtf8(chars) == text;
        if (chars[i] != char(unit))
            return false;
    }
    return chars[i] == '\0';
}

// Whether the node's name with its namespace's prefix (prefix:name, or the name alone) is the text.
bool qualifiedNameEqualText(const xmlChar *name, xmlNsPtr ns, QStringView text)
{
    const xmlChar *prefix = ns ? ns->prefix : nullptr;
    if (!prefix)
        return bytesEqualText(name, text);
    const qsizetype colon = text.indexOf(u':');
    return colon > 0 && bytesEqualText(prefix, text.left(colon)) && bytesEqualText(name, text.mid(colon + 1));
}

// The text of a node list that is one text node, read in place; none for any other list, which libxml2
// must put together.
std::optional<QString> singleTextContent(xmlNodePtr children)
{
    if (!children || children->next || !children->content ||
        (children->type != XML_TEXT_NODE && children->type != XML_CDATA_SECTION_NODE))
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char *>(children->content));
}

} // namespace

bool VLXMLElement::hasName(QStringView name) const
{
    return m_node && qualifiedNameEqualText(m_node->name, m_node->ns, name);
}

QByteArrayView VLXMLElement::qualifiedNameBytes(char *buffer, qsizetype capacity, QByteArray &fallback) const
{
    if (!m_node)
        return {};
    const char *prefix = m_node->ns ? reinterpret_cast<const char *>(m_node->ns->prefix) : nullptr;
    const QByteArrayView localName(reinterpret_cast<const char *>(m_node->name));
    if (!prefix)
        return localName;
    const QByteArrayView prefixBytes(prefix);
    const qsizetype size = prefixBytes.size() + 1 + localName.size();
    char *out = buffer;
    if (size > capacity) {
        fallback.resize(size);
        out = fallback.data();
    }
    std::memcpy(out, prefixBytes.data(), std::size_t(prefixBytes.size()));
    out[prefixBytes.size()] = ':';
    std::memcpy(out + prefixBytes.size() + 1, localName.data(), std::size_t(localName.size()));
    return QByteArrayView(out, size);
}

QString VLXMLElement::localName() const
{
    return m_node ? QString::fromUtf8(reinterpret_cast<const char *>(m_node->name)) : QString();
}

QString VLXMLElement::namespaceURI() const
{
    return m_node && m_node->ns && m_node->ns->href
               ? QString::fromUtf8(reinterpret_cast<const char *>(m_node->ns->href))
               : QString();
}

QString VLXMLElement::stringValue() const
{
    if (!m_node)
        return {};
    // Nearly every element of a feed holds one text: it is read where it stands, without a copy.
    if (m_node->type == XML_ELEMENT_NODE) {
        if (std::optional<QString> text = singleTextContent(m_node->children))
            return std::move(*text);
    }
    return takeString(xmlNodeGetContent(m_node));
}

QString VLXMLElement::attributeValue(const QString &name) const
{
    if (!m_node)
        return {};
    for (xmlAttrPtr attribute = m_node->properties; attribute; attribute = attribute->next) {
        if (!qualifiedNameEqualText(attribute->name, attribute->ns, name))
            continue;
        // A present attribute is never null, even when empty.
        std::optional<QString> text = singleTextContent(attribute->children);
        const QString value =
            text ? std::move(*text) : takeString(xmlNodeListGetString(m_node->doc, attribute->children, 1));
        return value.isNull() ? QStringLiteral("") : value;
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

VLXMLElement VLXMLElement::firstChildWithLocalName(const QString &localName,
                                                   const QString &namespaceURI) const
{
    if (!m_node)
        return {};
    const QByteArray name = localName.toUtf8();
    const QByteArray uri = namespaceURI.toUtf8();
    for (xmlNodePtr child = m_node->children; child; child = child->next) {
        if (hasLocalName(child, name, uri))
            return VLXMLElement(child);
    }
    return {};
}

QList<VLXMLElement> VLXMLElement::childElementsWithLocalName(const QString &localName,
                                                             const QString &namespaceURI) const
{
    QList<VLXMLElement> elements;
    if (!m_node)
        return elements;
    const QByteArray name = localName.toUtf8();
    const QByteArray uri = namespaceURI.toUtf8();
    for (xmlNodePtr child = m_node->children; child; child = child->next) {
        if (hasLocalName(child, name, uri))
            elements.append(VLXMLElement(child));
    }
    return elements;
}

QList<VLXMLElement> VLXMLElement::childElementsNamed(const QString &name) const
{
    QList<VLXMLElement> elements;
    if (!m_node)
        return elements;
    for (xmlNodePtr child = m_node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && VLXMLElement(child).name() == name)
            elements.append(VLXMLElement(child));
    }
    return elements;
}

QString VLXMLElement::innerXML() const
{
    if (!m_node)
        return {};
    const std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buffer(xmlBufferCreate(), xmlBufferFree);
    if (!buffer)
        return {};
    for (xmlNodePtr child = m_node->children; child; child = child->next)
        xmlNodeDump(buffer.get(), m_node->doc, child, 0, 0);
    return QString::fromUtf8(reinterpret_cast<const char *>(xmlBufferContent(buffer.get())),
                             xmlBufferLength(buffer.get()));
}

QString VLXMLElement::mixedContentMarkup() const
{
    QString markup;
    if (!m_node)
        return markup;
    for (xmlNodePtr child = m_node->children; child; child = child->next) {
        switch (child->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            markup += QString::fromUtf8(reinterpret_cast<const char *>(child->content));
            break;
        case XML_ENTITY_REF_NODE:
            markup += takeString(xmlNodeGetContent(child));
            break;
        case XML_ELEMENT_NODE:
            markup += VLXMLElement(child).XMLString();
            break;
        default:
            break;
        }
    }
    return markup;
}

QString VLXMLElement::XMLString() const
{
    if (!m_node)
        return {};
    const std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buffer(xmlBufferCreate(), xmlBufferFree);
    if (!buffer)
        return {};
    // Saved as UTF-8 whatever the document says, so that "é" stays "é" rather than becoming "&#xE9;".
    xmlSaveCtxtPtr context = xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_NO_DECL);
    if (!context)
        return {};
    xmlSaveTree(context, m_node);
    xmlSaveClose(context);
    return QString::fromUtf8(reinterpret_cast<const char *>(xmlBufferContent(buffer.get())),
                             xmlBufferLength(buffer.get()));
}

void VLXMLElement::enumerateChildren(const std::function<void(const VLXMLElement &)> &element,
                                     const std::function<void(const QString &)> &text) const
{
    if (!m_node)
        return;
    for (xmlNodePtr child = m_node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            element(VLXMLElement(child));
        else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            text(QString::fromUtf8(reinterpret_cast<const char *>(child->content)));
    }
}

QList<std::pair<QString, QString>> VLXMLElement::declaredNamespaces() const
{
    QList<std::pair<QString, QString>> namespaces;
    if (!m_node)
        return namespaces;
    for (xmlNsPtr ns = m_node->nsDef; ns; ns = ns->next) {
        namespaces.append({QString::fromUtf8(reinterpret_cast<const char *>(ns->prefix)),
                           QString::fromUtf8(reinterpret_cast<const char *>(ns->href))});
    }
    return namespaces;
}

VLXMLElement VLXMLElement::addElementWithName(const QString &name, const QString &stringValue)
{
    const XMLTextBytes text(stringValue);
    return VLXMLElement(
        xmlNewTextChild(m_node, nullptr, XMLNodeName(name).bytes(), text.isEmpty() ? nullptr : text.bytes()));
}

VLXMLElement VLXMLElement::addElementWithPrefix(const QString &prefix, const QString &name,
                                                const QString &stringValue)
{
    const xmlNsPtr ns = namespaceForPrefix(m_node, prefix);
    if (!ns)
        return addElementWithName(prefix + u':' + name, stringValue);
    const XMLTextBytes text(stringValue);
    return VLXMLElement(
        xmlNewTextChild(m_node, ns, XMLNodeName(name).bytes(), text.isEmpty() ? nullptr : text.bytes()));
}

void VLXMLElement::addCDATASection(const QString &text)
{
    if (!m_node)
        return;
    const XMLTextBytes bytes(text);
    const auto addSection = [this, &bytes](std::size_t from, std::size_t to) {
        xmlAddChild(m_node, xmlNewCDataBlock(m_node->doc, bytes.bytes() + from, int(to - from)));
    };
    // The standard library's search, which looks for the first character with memchr, is several times
    // faster here than QByteArray::indexOf: every description of a feed passes through it.
    const std::string_view view = bytes.view();
    std::size_t start = 0;
    for (std::size_t end = view.find("]]>"); end != std::string_view::npos; end = view.find("]]>", end + 2)) {
        addSection(start, end + 2);
        start = end + 2;
    }
    addSection(start, view.size());
}

VLXMLElement VLXMLElement::addElementWithNameResolvingEntities(const QString &name,
                                                               const QString &stringValue)
{
    return addElementWithName(name, resolvingReferences(stringValue));
}

void VLXMLElement::setAttribute(const QString &name, const QString &value)
{
    xmlSetProp(m_node, XMLNodeName(name).bytes(), XMLTextBytes(value).bytes());
}

void VLXMLElement::addAttributeWithPrefix(const QString &prefix, const QString &name, const QString &value)
{
    const xmlNsPtr ns = namespaceForPrefix(m_node, prefix);
    if (!ns) {
        setAttribute(prefix + u':' + name, value);
        return;
    }
    xmlSetNsProp(m_node, ns, XMLNodeName(name).bytes(), XMLTextBytes(value).bytes());
}

void VLXMLElement::declareNamespace(const QString &prefix, const QString &namespaceURI)
{
    if (m_node)
        xmlNewNs(m_node, xmlString(namespaceURI.toUtf8()), xmlString(prefix.toUtf8()));
}

void VLXMLElement::setStringValue(const QString &text)
{
    if (!m_node)
        return;
    while (m_node->children) {
        const xmlNodePtr child = m_node->children;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    const XMLTextBytes bytes(text);
    if (!bytes.isEmpty())
        xmlAddChild(m_node, xmlNewDocText(m_node->doc, bytes.bytes()));
}

void VLXMLElement::removeFromParent()
{
    if (!m_node || !m_node->parent || m_node->parent->type != XML_ELEMENT_NODE)
        return;
    xmlUnlinkNode(m_node);
    xmlFreeNode(m_node);
    m_node = nullptr;
}

// MARK: - VLXMLDocument

void VLXMLDocument::DocumentDeleter::operator()(_xmlDoc *document) const
{
    xmlFreeDoc(document);
}

VLXMLDocument::VLXMLDocument(_xmlDoc *document) : m_document(document) {}

VLXMLDocument::VLXMLDocument(const QString &rootElementName)
{
    VLXMLParsing::initializeLibXML();
    m_document.reset(xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0")));
    // Element and attribute names come from a small set: interned in the document's dictionary, as the
    // parser does, each is stored once instead of being copied into (and freed from) every node.
    m_document->dict = xmlDictCreate();
    xmlDocSetRootElement(m_document.get(), xmlNewDocNode(m_document.get(), nullptr,
                                                         xmlString(rootElementName.toUtf8()), nullptr));
}

VLXMLDocument::VLXMLDocument(VLXMLDocument &&) noexcept = default;
VLXMLDocument &VLXMLDocument::operator=(VLXMLDocument &&) noexcept = default;
VLXMLDocument::~VLXMLDocument() = default;

std::optional<VLXMLDocument> VLXMLDocument::documentWithHTMLData(const QByteArray &data, VLError *error)
{
    VLXMLParsing::initializeLibXML();
    if (data.size() > MaximumDataSize || data.size() > INT_MAX) {
        VLError::set(error, VLXMLParsing::parseError(
                                XML_ERR_INTERNAL_ERROR,
                                QStringLiteral("The page is larger than %1 MB.").arg(MaximumDataSize >> 20)));
        return std::nullopt;
    }
    // The HTML parser never loads a DTD or an entity from outside, and never the network with NONET.
    htmlDocPtr document = htmlReadMemory(data.constData(), int(data.size()), nullptr, nullptr,
                                         HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                             HTML_PARSE_NOWARNING);
    if (document && xmlDocGetRootElement(document))
        return VLXMLDocument(document);
    xmlFreeDoc(document);
    VLError::set(error, VLXMLParsing::parseFailure(xmlGetLastError()));
    return std::nullopt;
}

std::optional<VLXMLDocument> VLXMLDocument::documentWithData(const QByteArray &data, VLError *error)
{
    return documentWithData(data, Strict, error);
}

std::optional<VLXMLDocument> VLXMLDocument::documentWithData(const QByteArray &data, ParseMode mode,
                                                             VLError *error)
{
    VLXMLParsing::initializeLibXML();
    const std::optional<QByteArray> parsedData = VLXMLParsing::dataForParser(data, mode == Repair, error);
    if (!parsedData)
        return std::nullopt;
    const std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(xmlNewParserCtxt(),
                                                                             xmlFreeParserCtxt);
    if (!context) {
        VLError::set(error, VLXMLParsing::parseError(XML_ERR_NO_MEMORY,
                                                     QStringLiteral("No XML parser could be made.")));
        return std::nullopt;
    }
    const FirstParseError firstError(context.get());
    // No XML_PARSE_NOENT (entity substitution), XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR, XML_PARSE_DTDVALID
    // or XML_PARSE_HUGE, in either mode: external entities stay unread and libxml2's limits on entity
    // expansion stay in force.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (mode == Repair)
        options |= XML_PARSE_RECOVER;
    xmlDocPtr document = xmlCtxtReadMemory(context.get(), parsedData->constData(), int(parsedData->size()),
                                           nullptr, nullptr, options);
    // A recovering parse answers a document for nearly anything; it has failed when it found no root
    // element or when libxml2 stopped it (an entity loop or another of its limits), which leaves the
    // parser's SAX callbacks switched off.
    const bool read =
        document && (mode == Strict ? context->wellFormed != 0
                                    : context->disableSAX == 0 && xmlDocGetRootElement(document));
    if (read) {
        VLXMLParsing::EntityExpansion expansion(VLXMLParsing::entityExpansionLimit(data.size()));
        if (!expansion.exceedsLimit(document))
            return VLXMLDocument(document);
        xmlFreeDoc(document);
        VLError::set(error, VLXMLParsing::entityExpansionError());
        return std::nullopt;
    }
    xmlFreeDoc(document);
    // A recovering parse reads past the first error; what made it give up is the last one.
    VLError::set(error, VLXMLParsing::parseFailure(mode == Strict && firstError.error()
                                                       ? firstError.error()
                                                       : xmlCtxtGetLastError(context.get())));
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

QList<VLXMLProcessingInstruction> VLXMLDocument::processingInstructions() const
{
    QList<VLXMLProcessingInstruction> instructions;
    for (xmlNodePtr node = m_document->children; node && node->type != XML_ELEMENT_NODE; node = node->next) {
        if (node->type == XML_PI_NODE) {
            instructions.append({QString::fromUtf8(reinterpret_cast<const char *>(node->name)),
                                 QString::fromUtf8(reinterpret_cast<const char *>(node->content))});
        }
    }
    return instructions;
}

void VLXMLDocument::addProcessingInstruction(const QString &name, const QString &text)
{
    // An instruction ends at the first "?>", so one inside the text is written "?&gt;", the form the
    // pseudo-attributes of a stylesheet instruction read as "?>".
    QString content = text;
    content.replace(QStringLiteral("?>"), QStringLiteral("?&gt;"));
    const xmlNodePtr instruction =
        xmlNewDocPI(m_document.get(), XMLTextBytes(name).bytes(), XMLTextBytes(content).bytes());
    // Just before the root, so after the instructions added earlier. The root is looked for from the end:
    // every instruction stands before it, so a search from the start would make adding n of them
    // quadratic.
    xmlNodePtr root = m_document->last;
    while (root && root->type != XML_ELEMENT_NODE)
        root = root->prev;
    if (root)
        xmlAddPrevSibling(root, instruction);
    else
        xmlAddChild(reinterpret_cast<xmlNodePtr>(m_document.get()), instruction);
}

void VLXMLDocument::normalizeNamespacePrefixes(const QHash<QString, QString> &prefixForNamespaceURI)
{
    const VLXMLParsing::PrefixTable prefixes = VLXMLParsing::prefixTable(prefixForNamespaceURI);
    VLXMLParsing::forEachElement(xmlDocGetRootElement(m_document.get()), [&prefixes](xmlNodePtr element) {
        VLXMLParsing::normalizeElementPrefixes(element, prefixes);
    });
}

void VLXMLDocument::removeNamespaceFromElements(const QString &namespaceURI)
{
    const QByteArray uri = namespaceURI.toUtf8();
    VLXMLParsing::forEachElement(xmlDocGetRootElement(m_document.get()), [&uri](xmlNodePtr element) {
        if (element->ns && xmlStrEqual(element->ns->href, xmlString(uri)))
            element->ns = nullptr;
    });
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
