#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>

class VLXMLWriter;

// One element being written by a VLXMLWriter: a cheap handle that stays usable while the element is open.
// Adding a child to an element ends every element opened inside it before, so a document is built in
// document order, as a tree would be walked. Attributes and namespace declarations go onto an element
// before anything is added into it; text and CDATA before its child elements.
//
// The builders answer what VLXMLElement's do: text is escaped as it is written, characters XML 1.0 does
// not allow are left out, a child without content is one self-closing tag, and a CDATA text holding "]]>"
// is split into several sections there. On a null handle they do nothing.
class VLXMLWriterElement
{
public:
    VLXMLWriterElement() = default;

    explicit operator bool() const { return m_writer != nullptr; }

    // A new child element named name, or prefix:name, with the text as its content when not empty. A child
    // named without a prefix takes its parent's declared prefix, as in libxml2's tree.
    VLXMLWriterElement addElementWithName(const QString &name, const QString &stringValue = {});
    VLXMLWriterElement addElementWithPrefix(const QString &prefix, const QString &name,
                                            const QString &stringValue = {});
    void addCDATASection(const QString &text);
    void setAttribute(const QString &name, const QString &value);
    void addAttributeWithPrefix(const QString &prefix, const QString &name, const QString &value);
    // Declares the prefix for the namespace on this element; declarations come before its attributes.
    void declareNamespace(const QString &prefix, const QString &namespaceURI);

    // Ends the element and answers its bytes, from its start tag to its end tag, valid until the writer
    // writes again. Written again with addEncodedElement into a parent at the same depth of a writer of the
    // same form, they give the same document.
    QByteArrayView finish();
    // Appends an element's bytes as finish() answered them, as the next child.
    void addEncodedElement(QByteArrayView bytes);

private:
    friend class VLXMLWriter;
    VLXMLWriterElement(VLXMLWriter *writer, qsizetype depth, quint64 serial)
        : m_writer(writer), m_depth(depth), m_serial(serial)
    {
    }

    VLXMLWriter *m_writer = nullptr;
    qsizetype m_depth = 0;
    quint64 m_serial = 0;
};

// Writes an XML document straight into one growing UTF-8 buffer, with no tree: the declaration
// (version "1.0", encoding "utf-8"), the processing instructions, then the root element built through its
// handle. The bytes are those libxml2 writes for the same document: pretty printing puts each element on
// its own line, indented two spaces per level, except inside an element holding text or CDATA.
class VLXMLWriter
{
public:
    explicit VLXMLWriter(bool prettyPrint, qsizetype expectedSize = 0);
    VLXMLWriter(const VLXMLWriter &) = delete;
    VLXMLWriter &operator=(const VLXMLWriter &) = delete;

    // <?name text?> before the root element; a "?>" in the text is written "?&gt;".
    void addProcessingInstruction(const QString &name, const QString &text);
    // Starts the one root element.
    VLXMLWriterElement startRootElement(const QString &name);
    // Ends every open element and answers the document.
    QByteArray finishedData();

private:
    friend class VLXMLWriterElement;

    struct OpenElement
    {
        QString prefix;
        QString name;
        // Written with the start tag's ">", which waits for the attributes.
        QString text;
        qsizetype start = 0;
        quint64 serial = 0;
        bool startTagOpen = true;
        // Whether its children go on lines of their own.
        bool indentsChildren = false;
        bool hasChildElements = false;
    };

    bool isOpen(const VLXMLWriterElement &element) const;
    // The element at the depth, once everything opened inside it is ended.
    OpenElement &elementForContent(const VLXMLWriterElement &element);
    VLXMLWriterElement addChild(const VLXMLWriterElement &parent, const QString &prefix, const QString &name,
                                const QString &text);
    void addAttribute(const VLXMLWriterElement &element, QStringView prefix, const QString &name,
                      const QString &value);
    // Closes the start tag: before text when textFollows, else before a child element.
    void closeStartTag(OpenElement &element, bool textFollows);
    void startChildLine(OpenElement &parent, qsizetype childDepth);
    void endElementsDeeperThan(qsizetype depth);
    void endInnermostElement();
    void appendIndent(qsizetype depth);
    void appendName(const QString &prefix, const QString &name);
    void appendAscii(QByteArrayView bytes);
    // Appends the text as UTF-8 and answers where it starts.
    char *appendUTF8(QStringView text);
    void appendEscaped(const QString &text, bool attribute);
    // Appends a short text of ASCII characters that need no escape under the mask, byte for byte; false,
    // with nothing appended, for any other text.
    bool appendPlainASCII(QStringView text, quint8 escapeMask);
    void reserveMore(qsizetype size);

    QByteArray m_data;
    QVarLengthArray<OpenElement, 8> m_open;
    QVarLengthArray<QString, 8> m_declaredPrefixes;
    quint64 m_nextSerial = 1;
    qsizetype m_lastEnd = 0;
    bool m_prettyPrint = false;
    bool m_hasRoot = false;
};
