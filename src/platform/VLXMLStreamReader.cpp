#include "VLXMLStreamReader.h"

#include "VLXMLParsing.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <optional>

struct VLXMLStreamReader::State
{
    // The bytes the reader parses; libxml2 reads them in place.
    QByteArray data;
    xmlTextReaderPtr reader = nullptr;
    // Whether the reader walks a parsed document, whose entities were measured when it was parsed.
    bool walking = false;
    VLXMLParsing::PrefixTable prefixes;
    QByteArray removedNamespaceURI;
    std::optional<VLXMLParsing::EntityExpansion> expansion;
    xmlError firstError = {};

    ~State()
    {
        xmlFreeTextReader(reader);
        xmlResetError(&firstError);
    }
};

namespace {

// Keeps the first error of the parse, the one that says what is wrong: later ones are often only its
// consequence.
void noteStreamError(void *userData, xmlErrorPtr error)
{
    xmlError &first = *static_cast<xmlError *>(userData);
    if (first.code == 0 && error && error->level >= XML_ERR_ERROR)
        xmlCopyError(error, &first);
}

} // namespace

VLXMLStreamReader::VLXMLStreamReader(const QByteArray &data) : m_state(std::make_unique<State>())
{
    VLXMLParsing::initializeLibXML();
    std::optional<QByteArray> parsedData = VLXMLParsing::dataForParser(data, false, &m_error);
    if (!parsedData) {
        m_failed = true;
        return;
    }
    m_state->data = std::move(*parsedData);
    m_state->expansion.emplace(VLXMLParsing::entityExpansionLimit(data.size()));
    // The options of VLXMLDocument's strict parse: no entity substitution, no DTD, no network.
    m_state->reader = xmlReaderForMemory(m_state->data.constData(), int(m_state->data.size()), nullptr,
                                         nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!m_state->reader) {
        m_failed = true;
        m_error = VLXMLParsing::parseError(XML_ERR_NO_MEMORY, QStringLiteral("No XML parser could be made."));
        return;
    }
    xmlTextReaderSetStructuredErrorHandler(m_state->reader, noteStreamError, &m_state->firstError);
}

VLXMLStreamReader::VLXMLStreamReader(const VLXMLDocument &document) : m_state(std::make_unique<State>())
{
    m_state->walking = true;
    m_state->reader = xmlReaderWalker(document.m_document.get());
    if (!m_state->reader) {
        m_failed = true;
        m_error = VLXMLParsing::parseError(XML_ERR_NO_MEMORY, QStringLiteral("No XML parser could be made."));
    }
}

VLXMLStreamReader::~VLXMLStreamReader() = default;

void VLXMLStreamReader::setPrefixForNamespaceURI(const QHash<QString, QString> &prefixForNamespaceURI)
{
    m_state->prefixes = VLXMLParsing::prefixTable(prefixForNamespaceURI);
}

void VLXMLStreamReader::removeNamespaceFromElements(const QString &namespaceURI)
{
    m_state->removedNamespaceURI = namespaceURI.toUtf8();
    if (xmlNodePtr node = m_failed ? nullptr : xmlTextReaderCurrentNode(m_state->reader))
        prepareElement(node);
}

void VLXMLStreamReader::fail()
{
    if (m_failed)
        return;
    m_failed = true;
    if (m_state->expansion && m_state->expansion->exceeded())
        m_error = VLXMLParsing::entityExpansionError();
    else
        m_error =
            VLXMLParsing::parseFailure(m_state->firstError.code ? &m_state->firstError : xmlGetLastError());
}

// Renames the element's prefixes and takes it out of the removed namespace.
void VLXMLStreamReader::prepareElement(xmlNodePtr node)
{
    if (node->type != XML_ELEMENT_NODE)
        return;
    if (node->nsDef && !m_state->prefixes.isEmpty())
        VLXMLParsing::normalizeElementPrefixes(node, m_state->prefixes);
    if (!m_state->removedNamespaceURI.isEmpty() && node->ns &&
        xmlStrEqual(node->ns->href,
                    reinterpret_cast<const xmlChar *>(m_state->removedNamespaceURI.constData())))
        node->ns = nullptr;
}

// Measures the entity references of the node the reader has just moved to: a reference itself, or the
// attributes of an element (its children follow as nodes of their own).
void VLXMLStreamReader::noteNode()
{
    if (m_state->walking)
        return;
    xmlNodePtr node = xmlTextReaderCurrentNode(m_state->reader);
    if (!node)
        return;
    if (node->type == XML_ENTITY_REF_NODE)
        m_state->expansion->addNode(node);
    else if (node->type == XML_ELEMENT_NODE &&
             xmlTextReaderNodeType(m_state->reader) == XML_READER_TYPE_ELEMENT)
        m_state->expansion->addAttributes(node);
    if (m_state->expansion->exceeded())
        fail();
}

bool VLXMLStreamReader::read(bool skipSubtree)
{
    if (m_failed)
        return false;
    if (skipSubtree && !m_expanded)
        // Skipped elements are measured too: their references stand in the document all the same.
        expandCurrentElement(false);
    m_expanded = false;
    const int result = skipSubtree ? xmlTextReaderNext(m_state->reader) : xmlTextReaderRead(m_state->reader);
    if (result < 0)
        fail();
    if (result != 1)
        return false;
    noteNode();
    return !m_failed;
}

bool VLXMLStreamReader::readRootElement()
{
    while (read(false)) {
        const int type = xmlTextReaderNodeType(m_state->reader);
        if (type == XML_READER_TYPE_ELEMENT) {
            prepareElement(xmlTextReaderCurrentNode(m_state->reader));
            return true;
        }
        if (type == XML_READER_TYPE_PROCESSING_INSTRUCTION) {
            const auto text = [](const xmlChar *string) {
                return QString::fromUtf8(reinterpret_cast<const char *>(string));
            };
            m_instructions.append({text(xmlTextReaderConstName(m_state->reader)),
                                   text(xmlTextReaderConstValue(m_state->reader))});
        }
    }
    if (!m_failed)
        fail();
    return false;
}

VLXMLElement VLXMLStreamReader::currentElement() const
{
    if (m_failed || xmlTextReaderNodeType(m_state->reader) != XML_READER_TYPE_ELEMENT)
        return {};
    return VLXMLElement(xmlTextReaderCurrentNode(m_state->reader));
}

int VLXMLStreamReader::depth() const
{
    return m_failed ? -1 : xmlTextReaderDepth(m_state->reader);
}

bool VLXMLStreamReader::nextChildElement(int parentDepth)
{
    for (;;) {
        if (m_havePendingNode) {
            m_havePendingNode = false;
        } else {
            const bool skip = m_skipCurrent;
            m_skipCurrent = false;
            if (!read(skip))
                return false;
        }
        const int nodeDepth = xmlTextReaderDepth(m_state->reader);
        const int type = xmlTextReaderNodeType(m_state->reader);
        if (nodeDepth <= parentDepth) {
            // Past the parent: the node is its end tag or what follows it, for the caller one level up.
            m_havePendingNode = type != XML_READER_TYPE_END_ELEMENT || nodeDepth < parentDepth;
            return false;
        }
        if (nodeDepth == parentDepth + 1 && type == XML_READER_TYPE_ELEMENT) {
            prepareElement(xmlTextReaderCurrentNode(m_state->reader));
            m_skipCurrent = true;
            return true;
        }
    }
}

VLXMLElement VLXMLStreamReader::expandCurrentElement(bool keep)
{
    if (m_failed)
        return {};
    xmlNodePtr node = xmlTextReaderExpand(m_state->reader);
    if (!node) {
        fail();
        return {};
    }
    if (!m_expanded) {
        m_expanded = true;
        VLXMLParsing::forEachElement(node, [this](xmlNodePtr element) { prepareElement(element); });
        if (!m_state->walking) {
            // The element's own attributes were measured when the reader moved to it.
            for (xmlNodePtr child = node->children; child; child = child->next)
                m_state->expansion->addNode(child);
            if (m_state->expansion->exceeded()) {
                fail();
                return {};
            }
        }
    }
    if (keep)
        xmlTextReaderPreserve(m_state->reader);
    return VLXMLElement(node);
}

bool VLXMLStreamReader::finish(VLError *error)
{
    bool skip = m_skipCurrent;
    m_skipCurrent = false;
    m_havePendingNode = false;
    while (read(skip))
        skip = false;
    if (m_failed)
        VLError::set(error, m_error);
    return !m_failed;
}
