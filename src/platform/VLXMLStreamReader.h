#pragma once

#include "VLError.h"
#include "VLXML.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

struct _xmlTextReader;

// Reads a document front to back over libxml2's streaming reader, one element at a time, so that a large
// document never stands in memory whole: the reader frees each element once it has moved past it.
//
// Data is read by VLXMLDocument's rules for untrusted well-formed XML (Strict): the same size cap and
// encodings, no network, no entity substitution, no DTD, and a document whose entity references stand for
// too much text fails. A reader over a parsed document walks it with the same calls (a repaired document,
// parsed whole because repairing needs the whole tree).
//
// Elements are handed out as VLXMLElement handles: an element the reader stands on has its name,
// attributes and namespace declarations, one it has expanded its whole subtree. A handle is valid until
// the reader moves past the element, unless the element was kept. Prefixes are renamed to the table's as
// elements are met, and a namespace can be taken out of every element (as VLXMLDocument does).
class VLXMLStreamReader
{
public:
    explicit VLXMLStreamReader(const QByteArray &data);
    explicit VLXMLStreamReader(const VLXMLDocument &document);
    ~VLXMLStreamReader();
    VLXMLStreamReader(const VLXMLStreamReader &) = delete;
    VLXMLStreamReader &operator=(const VLXMLStreamReader &) = delete;

    // Our prefix for each namespace URI (VLXMLDocument::normalizeNamespacePrefixes); set before reading.
    void setPrefixForNamespaceURI(const QHash<QString, QString> &prefixForNamespaceURI);
    // Takes the elements in the namespace out of it from the current element on (the current one
    // included), as VLXMLDocument::removeNamespaceFromElements.
    void removeNamespaceFromElements(const QString &namespaceURI);

    // Moves to the root element, after the processing instructions before it; NO when there is none or
    // the data is at fault (see error).
    bool readRootElement();
    const QList<VLXMLProcessingInstruction> &processingInstructions() const { return m_instructions; }

    // The element the reader stands on: the root, or the child nextChildElement moved to.
    VLXMLElement currentElement() const;
    // The nesting depth of the current element: 0 for the root.
    int depth() const;
    // Moves to the next child element of the element at the depth, past whatever the reader stood on;
    // NO after its last child, or when the data is at fault.
    bool nextChildElement(int parentDepth);
    // Makes the next nextChildElement call step into the current element's children instead of past it.
    void enterCurrentElement() { m_skipCurrent = false; }
    // The current element with its whole subtree read. A kept element stays valid until the reader is
    // destroyed; any other until the reader moves past it.
    VLXMLElement expandCurrentElement(bool keep);

    // Reads what is left of the document; YES when all of it was well-formed and within the limits, else
    // NO with the error (VLXMLDocument::ErrorDomain, line and column of the first fault).
    bool finish(VLError *error);
    bool failed() const { return m_failed; }
    const VLError &error() const { return m_error; }

private:
    struct State;

    bool read(bool skipSubtree);
    void prepareElement(_xmlNode *node);
    void noteNode();
    void fail();

    std::unique_ptr<State> m_state;
    QList<VLXMLProcessingInstruction> m_instructions;
    bool m_skipCurrent = false;
    bool m_expanded = false;
    bool m_havePendingNode = false;
    bool m_failed = false;
    VLError m_error;
};
