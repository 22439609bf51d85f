#pragma once

#include "VLError.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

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
    // Whether the qualified name is the text: compared with the parser's bytes, without making a string
    // for the name.
    bool hasName(QStringView name) const;
    // The qualified name's UTF-8 bytes written into the buffer when they fit it, else into the
    // fallback; a view of them, for lookups that make no string.
    QByteArrayView qualifiedNameBytes(char *buffer, qsizetype capacity, QByteArray &fallback) const;
    // The name without its prefix, and the URI of the namespace it is in (empty when in none): what a
    // reader of a format whose documents choose their own prefixes compares.
    QString localName() const;
    QString namespaceURI() const;
    // The concatenated text of every descendant, internal entity references included.
    QString stringValue() const;
    // The value of the attribute with the qualified name; a null string when there is none.
    QString attributeValue(const QString &name) const;

    // The first child element, in document order, whose qualified name equals the name exactly: a
    // prefixed child is found only by its qualified name. Null when there is none.
    VLXMLElement firstChildForName(const QString &name) const;
    QList<VLXMLElement> childElements() const;
    // The child elements with the qualified name, in document order.
    QList<VLXMLElement> childElementsNamed(const QString &name) const;
    // The same by local name and namespace URI (empty: in no namespace), whatever prefix the document
    // gives them: what a reader of a format whose documents choose their own prefixes looks for.
    VLXMLElement firstChildWithLocalName(const QString &localName, const QString &namespaceURI) const;
    QList<VLXMLElement> childElementsWithLocalName(const QString &localName,
                                                   const QString &namespaceURI) const;
    // The children serialised as XML, without the element's own tags (an Atom "xhtml" content's markup).
    // Entity references stay references.
    QString innerXML() const;
    // The children as markup: text and CDATA as the text they hold, child elements serialised as XML. It is
    // the HTML of an element that mixes escaped markup with elements written into it raw; without child
    // elements it is the string value. Comments and processing instructions are left out.
    QString mixedContentMarkup() const;
    // The element itself serialised as XML, its own tags included, as UTF-8 text (no character is written
    // as a reference that the parse did not require).
    QString XMLString() const;
    // Visits the children in document order: element children through the first function, text and CDATA
    // through the second (entity references resolved by the parser). Comments and processing instructions
    // are skipped.
    void enumerateChildren(const std::function<void(const VLXMLElement &)> &element,
                           const std::function<void(const QString &)> &text) const;
    // The namespaces declared on this element itself: prefix (empty for the default namespace) and URI,
    // in document order.
    QList<std::pair<QString, QString>> declaredNamespaces() const;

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
    // Appends a child element whose text has its character references and the five predefined entity
    // references resolved first ("&amp;" becomes "&", "&#233;" becomes "é"); any other reference stays
    // as it is written. Nothing is looked up outside the text.
    VLXMLElement addElementWithNameResolvingEntities(const QString &name, const QString &stringValue);
    // Sets an attribute; characters XML 1.0 does not allow are left out of the value.
    void setAttribute(const QString &name, const QString &value);
    void addAttributeWithPrefix(const QString &prefix, const QString &name, const QString &value);
    // Declares the prefix for the namespace on this element.
    void declareNamespace(const QString &prefix, const QString &namespaceURI);
    // Replaces every child with the text (escaped as needed when written).
    void setStringValue(const QString &text);
    // Takes the element out of its parent and frees it: this handle and every handle into it become
    // invalid. The root element cannot be removed.
    void removeFromParent();

private:
    friend class VLXMLDocument;
    friend class VLXMLStreamReader;
    explicit VLXMLElement(_xmlNode *node) : m_node(node) {}

    _xmlNode *m_node = nullptr;
};

// A processing instruction at the top level of a document: <?name text?>.
struct VLXMLProcessingInstruction
{
    QString name;
    QString text;
};

class VLXMLDocument
{
public:
    // The domain of parse errors; the code is libxml2's error number.
    static const QString ErrorDomain;
    // Data above this size is refused before parsing (a clear error instead of exhausting memory); real
    // feeds stay far below it.
    static constexpr qint64 MaximumDataSize = qint64(256) << 20;

    enum ParseMode {
        // Well-formed XML only.
        Strict,
        // Malformed data as a browser would take it: a tidy pass first (a "&" that starts no reference is
        // escaped, HTML named entities become characters, bytes that are not UTF-8 are read as
        // Windows-1252 unless the XML declaration names another encoding, characters XML forbids are
        // dropped; see VLXMLTidy), then libxml2's recovering parse. Well-formed data reads the same in
        // both modes. The parse fails when it finds no root element or libxml2 gives up (an entity loop).
        Repair,
    };
    // In both modes data declared ISO-8859-1 is read as Windows-1252 and UTF-32 by its byte order mark
    // (VLXMLEncoding); an encoding libxml2 does not know is a parse error.

    // A document parsed from the data; none with the parse error (line, column and libxml2's message)
    // when the data cannot be read in the mode.
    static std::optional<VLXMLDocument> documentWithData(const QByteArray &data, VLError *error);
    static std::optional<VLXMLDocument> documentWithData(const QByteArray &data, ParseMode mode,
                                                         VLError *error);

    // A web page parsed as browsers read HTML, recovering from any fault: element and attribute names in lower
    // case, an "html" root with a "head" and a "body" even where the page leaves them out. None with the
    // parser's error when nothing could be read (empty data, data above MaximumDataSize).
    static std::optional<VLXMLDocument> documentWithHTMLData(const QByteArray &data, VLError *error);

    // A new document, XML version "1.0", with a root element of the name.
    explicit VLXMLDocument(const QString &rootElementName);

    VLXMLDocument(VLXMLDocument &&) noexcept;
    VLXMLDocument &operator=(VLXMLDocument &&) noexcept;
    ~VLXMLDocument();

    VLXMLElement rootElement() const;
    // The root element when its qualified name is the name; null otherwise.
    VLXMLElement firstChildForName(const QString &name) const;

    // The processing instructions before the root element, in document order.
    QList<VLXMLProcessingInstruction> processingInstructions() const;
    // Puts a processing instruction before the root element, after those added before it. The text
    // cannot end the instruction early: a "?>" in it is written "?&gt;", and characters XML 1.0 does not
    // allow are left out.
    void addProcessingInstruction(const QString &name, const QString &text);

    // Takes every element in the namespace out of it, so that a document which puts the elements of a
    // format without a namespace into one of its own (an "rss" root with a prefix) reads like one that
    // does not. The declarations stay.
    void removeNamespaceFromElements(const QString &namespaceURI);

    // Renames the prefixes of the document's namespace declarations whose URI is a key of the table to
    // the table's prefix for it, so that a document binding a known namespace to a prefix of its own reads
    // like one using ours. A declaration keeps its prefix when ours is already declared in the same scope
    // for another URI or beside it on the same element. A default namespace (no prefix) stays as it is.
    void normalizeNamespacePrefixes(const QHash<QString, QString> &prefixForNamespaceURI);

    // The document as UTF-8 text starting with the XML declaration (encoding "utf-8"). Pretty printing
    // puts each element on its own line, indented by nesting; otherwise no whitespace is added between
    // elements. Empty when libxml2 could make no data.
    QByteArray XMLData(bool prettyPrint) const;

private:
    friend class VLXMLStreamReader;

    struct DocumentDeleter
    {
        void operator()(_xmlDoc *document) const;
    };

    explicit VLXMLDocument(_xmlDoc *document);

    std::unique_ptr<_xmlDoc, DocumentDeleter> m_document;
};
