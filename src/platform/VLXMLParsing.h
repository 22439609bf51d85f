#pragma once

// What the document parser (VLXMLDocument) and the streaming reader (VLXMLStreamReader) share: the one-time
// set-up of libxml2, their errors, the guard against entity references that stand for too much text, and
// renaming namespace prefixes. Internal to the platform layer's XML sources.

#include "VLError.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace VLXMLParsing {

// Sets libxml2 up once per process: never to load an external entity or DTD from anywhere. The parse
// options already keep it from doing so; this holds for every other use in the process as well.
void initializeLibXML();

// An error of VLXMLDocument::ErrorDomain with libxml2's code and the reason.
VLError parseError(int code, const QString &reason);
// The error of a parse that failed at the line and column for the reason libxml2 gives.
VLError parseFailure(const xmlError *failure);

// The bytes libxml2 parses for the data (VLXMLDocument's rules): its encoding made one libxml2 reads
// right (VLXMLEncoding), tidied first for a repairing parse (VLXMLTidy). None with the error for data above
// VLXMLDocument::MaximumDataSize.
std::optional<QByteArray> dataForParser(const QByteArray &data, bool tidy, VLError *error);

// As much text as the entity references of data of this size may stand for: as much as libxml2 allows
// when it substitutes entities, ten times the input.
qint64 entityExpansionLimit(qint64 dataSize);
// The error of a document whose entity references stand for more than the limit.
VLError entityExpansionError();

// Measures the text that a document's entity references stand for. libxml2 refuses nested expansion
// (the billion laughs) while parsing, but without entity substitution it lets through a large entity
// referenced many times, which reading the text would then expand to gigabytes. Nodes can be added one
// by one, as a streaming reader meets them.
class EntityExpansion
{
public:
    explicit EntityExpansion(qint64 limit) : m_limit(limit) {}

    // Whether the references of the document together stand for more than the limit.
    bool exceedsLimit(xmlDocPtr document)
    {
        addReferencesInList(document->children);
        return exceeded();
    }
    // Adds the references of the node: an entity reference itself, or those in an element, its
    // attributes and its descendants. Other nodes add nothing.
    void addNode(xmlNodePtr node);
    // Adds the references in the element's attributes alone.
    void addAttributes(xmlNodePtr element);
    bool exceeded() const { return m_total > m_limit; }

private:
    void add(qint64 length) { m_total = std::min(m_total + length, m_limit + 1); }
    void addReferencesInList(xmlNodePtr node);
    qint64 entityLength(xmlEntityPtr entity);
    qint64 expandedLength(xmlNodePtr node);

    const qint64 m_limit;
    qint64 m_total = 0;
    QHash<const xmlEntity *, qint64> m_lengths;
};

// Calls the function with the element and every element below it, depth first and without recursion, so
// that a deep document cannot exhaust the stack.
template <typename Function> void forEachElement(xmlNodePtr root, const Function &function)
{
    xmlNodePtr node = root;
    while (node) {
        function(node);
        xmlNodePtr next = node->children;
        while (next && next->type != XML_ELEMENT_NODE)
            next = next->next;
        if (!next) {
            for (xmlNodePtr up = node; up && up != root && up->type == XML_ELEMENT_NODE && !next;
                 up = up->parent) {
                next = up->next;
                while (next && next->type != XML_ELEMENT_NODE)
                    next = next->next;
            }
        }
        node = next;
    }
}

// Our prefix for each namespace URI, as UTF-8.
using PrefixTable = QHash<QByteArray, QByteArray>;
PrefixTable prefixTable(const QHash<QString, QString> &prefixForNamespaceURI);
// Renames the prefixes of the namespaces the element itself declares whose URI is in the table to ours
// (see VLXMLDocument::normalizeNamespacePrefixes). Elements are renamed in document order, an element
// after its ancestors, so that the scope an element sees is already renamed.
void normalizeElementPrefixes(xmlNodePtr element, const PrefixTable &prefixes);

} // namespace VLXMLParsing
