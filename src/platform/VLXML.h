#pragma once

#include "VLError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct _xmlDoc;
struct _xmlNode;

// XML documents over libxml2: parsing untrusted data, building documents and writing them out.
//
// Parsing never touches the network, never substitutes entities into the tree and never loads a DTD, so
// an external entity stays an empty reference and a file named in one is never read; a document whose
// entities would expand beyond the parser's limits (an expansion bomb) is a parse error.
//
// A VLXMLElement is a handle into its document: valid while the document lives, cheap to copy, and null
// when a lookup found nothing. Names are qualified names: "atom:link" for an element whose prefix is "atom".

class VLXMLElement
{
public:
    VLXMLElement() = default;

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }

    // The qualified name: prefix, ":" and local name, or the local name alone.
    QString name() const;
    // The concatenated text of every descendant, internal entity references included.
    QString stringValue() const;
    // The value of the attribute with the qualified name; a null string when there is none.
    QString attributeValue(const QString &name) const;

    // The first child element, in document order, whose qualified name equals the name exactly: a
    // prefixed child is found only by its qualified name. Null when there is none.
    VLXMLElement firstChildForName(const QString &name) const;
    QList<VLXMLElement> childElements() const;

    // Appends a new child element named name, or prefix:name, with the text as its content when the text
    // is not empty. A child without children is written as one self-closing tag. The prefix must be
    // declared on this element or an ancestor (declareNamespace). Characters XML 1.0 does not allow are
    // left out of the text, so a written document is always well-formed. On a null element the builders
    // do nothing and answer a null element.
    VLXMLElement addElementWithName(const QString &name, const QString &stringValue = {});
    VLXMLElement addElementWithPrefix(const QString &prefix, const QString &name,
                                      const QString &stringValue = {});
    // Appends the text as CDATA. A section cannot hold "]]>", so the text is split into several sections
    // there ("]]" ends one, ">" starts the next): the document stays well-formed and reads back as the same
    // text. Characters XML 1.0 does not allow are left out.
    void addCDATASection(const QString &text);
    // Sets an attribute; characters XML 1.0 does not allow are left out of the value.
    void setAttribute(const QString &name, const QString &value);
    void addAttributeWithPrefix(const QString &prefix, const QString &name, const QString &value);
    // Declares the prefix for the namespace on this element.
    void declareNamespace(const QString &prefix, const QString &namespaceURI);

private:
    friend class VLXMLDocument;
    explicit VLXMLElement(_xmlNode *node) : m_node(node) {}

    _xmlNode *m_node = nullptr;
};

class VLXMLDocument
{
public:
    // The domain of parse errors; the code is libxml2's error number.
    static const QString ErrorDomain;

    // A document parsed from the data; none with the parse error (its line and libxml2's message) when the
    // data is not well-formed XML.
    static std::optional<VLXMLDocument> documentWithData(const QByteArray &data, VLError *error);

    // A new document, XML version "1.0", with a root element of the name.
    explicit VLXMLDocument(const QString &rootElementName);

    VLXMLDocument(VLXMLDocument &&) noexcept;
    VLXMLDocument &operator=(VLXMLDocument &&) noexcept;
    ~VLXMLDocument();

    VLXMLElement rootElement() const;
    // The root element when its qualified name is the name; null otherwise.
    VLXMLElement firstChildForName(const QString &name) const;

    // The document as UTF-8 text starting with the XML declaration (encoding "utf-8"). Pretty printing
    // puts each element on its own line, indented by nesting; otherwise no whitespace is added between
    // elements. Empty when libxml2 could make no data.
    QByteArray XMLData(bool prettyPrint) const;

private:
    struct DocumentDeleter
    {
        void operator()(_xmlDoc *document) const;
    };

    explicit VLXMLDocument(_xmlDoc *document);

    std::unique_ptr<_xmlDoc, DocumentDeleter> m_document;
};
