#include "VLXMLParsing.h"

#include "VLXML.h"
#include "VLXMLEncoding.h"
#include "VLXMLTidy.h"

#include <libxml/parser.h>

#include <algorithm>
#include <climits>
#include <mutex>

namespace VLXMLParsing {

namespace {

xmlParserInputPtr refuseExternalEntity(const char *, const char *, xmlParserCtxtPtr)
{
    return nullptr;
}

} // namespace

void initializeLibXML()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
    });
}

VLError parseError(int code, const QString &reason)
{
    return VLError::withDescription(VLXMLDocument::ErrorDomain, code,
                                    QStringLiteral("The XML document could not be read."), reason);
}

// The error of a parse that failed at the line and column for the reason libxml2 gives.
VLError parseFailure(const xmlError *failure)
{
    if (!failure || failure->code == 0)
        return parseError(XML_ERR_DOCUMENT_EMPTY, QStringLiteral("The document is not well-formed XML."));
    const QString message = QString::fromUtf8(failure->message).trimmed();
    return parseError(
        failure->code,
        failure->line > 0
            ? QStringLiteral("Line %1, column %2: %3").arg(failure->line).arg(failure->int2).arg(message)
            : message);
}

std::optional<QByteArray> dataForParser(const QByteArray &data, bool tidy, VLError *error)
{
    if (data.size() > VLXMLDocument::MaximumDataSize) {
        VLError::set(error,
                     parseError(XML_ERR_INTERNAL_ERROR, QStringLiteral("The document is larger than %1 MB.")
                                                            .arg(VLXMLDocument::MaximumDataSize >> 20)));
        return std::nullopt;
    }
    const QByteArray decodedData = VLXMLEncoding::dataForParser(data);
    QByteArray parsedData = tidy ? VLXMLTidy::tidiedData(decodedData) : decodedData;
    if (parsedData.size() > INT_MAX) {
        VLError::set(error, parseError(XML_ERR_INTERNAL_ERROR, QStringLiteral("The document is too large.")));
        return std::nullopt;
    }
    return parsedData;
}

qint64 entityExpansionLimit(qint64 dataSize)
{
    return std::max<qint64>(10 * dataSize, 1 << 20);
}

VLError entityExpansionError()
{
    return parseError(XML_ERR_ENTITY_LOOP, QStringLiteral("Its entity references expand to too much text."));
}

void EntityExpansion::addNode(xmlNodePtr node)
{
    if (m_total > m_limit)
        return;
    if (node->type == XML_ENTITY_REF_NODE) {
        add(entityLength(xmlGetDocEntity(node->doc, node->name)));
    } else if (node->type == XML_ELEMENT_NODE) {
        addAttributes(node);
        addReferencesInList(node->children);
    }
}

void EntityExpansion::addAttributes(xmlNodePtr element)
{
    for (xmlAttrPtr attribute = element->properties; attribute && m_total <= m_limit;
         attribute = attribute->next)
        addReferencesInList(attribute->children);
}

void EntityExpansion::addReferencesInList(xmlNodePtr node)
{
    for (; node && m_total <= m_limit; node = node->next)
        addNode(node);
}

// The length of the entity's text with the entities it refers to expanded; a reference to an entity
// still being measured (a loop, which libxml2 refuses anyway) counts nothing.
qint64 EntityExpansion::entityLength(xmlEntityPtr entity)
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

qint64 EntityExpansion::expandedLength(xmlNodePtr node)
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

PrefixTable prefixTable(const QHash<QString, QString> &prefixForNamespaceURI)
{
    PrefixTable prefixes;
    for (auto entry = prefixForNamespaceURI.constBegin(); entry != prefixForNamespaceURI.constEnd(); ++entry)
        prefixes.insert(entry.key().toUtf8(), entry.value().toUtf8());
    return prefixes;
}

// Names are made from each node's namespace, so renaming a declaration renames every element and attribute
// bound to it. The default namespace has no prefix to rename and is left alone: giving it one would rename
// every unprefixed element.
void normalizeElementPrefixes(xmlNodePtr element, const PrefixTable &prefixes)
{
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        if (!ns->prefix || !ns->href)
            continue;
        const auto ours = prefixes.constFind(QByteArray(reinterpret_cast<const char *>(ns->href)));
        if (ours == prefixes.constEnd() || *ours == reinterpret_cast<const char *>(ns->prefix))
            continue;
        const xmlChar *prefix = reinterpret_cast<const xmlChar *>(ours->constData());
        // Our prefix bound here or in an enclosing scope to another URI keeps its meaning; so does a
        // declaration of it beside this one, which a renamed twin would duplicate.
        const xmlNsPtr inScope = xmlSearchNs(element->doc, element, prefix);
        bool declaredHere = false;
        for (xmlNsPtr sibling = element->nsDef; sibling; sibling = sibling->next)
            declaredHere = declaredHere || xmlStrEqual(sibling->prefix, prefix);
        if (declaredHere || (inScope && !xmlStrEqual(inScope->href, ns->href)))
            continue;
        xmlFree(const_cast<xmlChar *>(ns->prefix));
        ns->prefix = xmlStrdup(prefix);
    }
}

} // namespace VLXMLParsing
