/*
 * Serialises XML straight into one byte buffer, while a stack of open elements remembers what
 * still has to be closed. Handles hold only a depth and a serial, which are checked against that
 * stack before anything is written. Adding content first ends whatever is open deeper, then closes
 * the parent's start tag, then appends. A start tag stays without its ">" until content arrives or
 * the element ends, so attributes can still follow. Processing instructions come first, then the
 * root, and finishedData() closes what is left.
 */
#include "VLXMLWriter.h"

#include "VLXMLCharacters.h"

#include <QStringEncoder>

#include <algorithm>
#include <array>

namespace {

// libxml2 stops indenting deeper than this many levels.
constexpr qsizetype MaximumIndentLevel = 30;

// The values are bits, so one table entry can hold both: "<" gets 1 | 2 = 3 and matches either
// mask, the quote gets 2 and matches only the attribute mask.
enum EscapeClass : quint8 { Plain = 0, EscapedInText = 1, EscapedInAttribute = 2 };

// Text escapes "<", ">", "&" and the carriage return; an attribute value also the quote, the line feed
// and the tab, which a parser would otherwise normalise to blanks.
constexpr std::array<quint8, 256> escapeClasses()
{
    std::array<quint8, 256> classes{};
    for (const char c : {'<', '>', '&', '\r'})
        classes[quint8(c)] = EscapedInText | EscapedInAttribute;
    for (const char c : {'"', '\n', '\t'})
        classes[quint8(c)] = EscapedInAttribute;
    return classes;
}
// Indexed by a UTF-8 byte. Entries from 0x80 up stay Plain, so a multi-byte character is never cut
// by an escape.
constexpr std::array<quint8, 256> XMLWriterEscapeClasses = escapeClasses();

// Only for characters marked in the table above: whatever has no case here comes out as a tab, so
// a character added to the table needs its case too.
const char *escapeFor(char c)
{
    switch (c) {
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '&':
        return "&amp;";
    case '\r':
        return "&#13;";
    case '"':
        return "&quot;";
    case '\n':
        return "&#10;";
    default:
        return "&#9;";
    }
}

// Where "]]>" starts in the text from the position on; -1 when it does not. A search for the bracket alone
// runs through a long text several times faster than a search for the three characters.
qsizetype indexOfCDATAEnd(QStringView text, qsizetype from)
{
    // In "a]]]>" the bracket at 1 fails, as a third bracket follows it, and the one at 2 matches.
    // Stepping by one bracket rather than two is what finds it. The loop ends once fewer than two
    // characters follow a bracket.
    for (qsizetype bracket = text.indexOf(u']', from); bracket >= 0 && bracket + 2 < text.size();
         bracket = text.indexOf(u']', bracket + 1)) {
        if (text[bracket + 1] == u']' && text[bracket + 2] == u'>')
            return bracket;
    }
    return -1;
}

} // namespace

// MARK: - VLXMLWriterElement

VLXMLWriterElement VLXMLWriterElement::addElementWithName(const QString &name, const QString &stringValue)
{
    if (!m_writer || !m_writer->isOpen(*this))
        return {};
    // As in libxml2's tree, a child named without a prefix is in its parent's namespace.
    const QString &parentPrefix = m_writer->m_open[m_depth].prefix;
    // Only a declared prefix is inherited; under a parent whose prefix was never declared the
    // child is written without one. This is a copy, because addChild() may move the stack entry
    // that parentPrefix refers to.
    const QString prefix = m_writer->m_declaredPrefixes.contains(parentPrefix) ? parentPrefix : QString();
    return m_writer->addChild(*this, prefix, name, stringValue);
}

VLXMLWriterElement VLXMLWriterElement::addElementWithPrefix(const QString &prefix, const QString &name,
                                                            const QString &stringValue)
{
    return m_writer ? m_writer->addChild(*this, prefix, name, stringValue) : VLXMLWriterElement();
}

void VLXMLWriterElement::addCDATASection(const QString &text)
{
    if (!m_writer || !m_writer->isOpen(*this))
        return;
    VLXMLWriter::OpenElement &element = m_writer->elementForContent(*this);
    // With indentation on, line breaks already stand around the child elements, so text can no
    // longer be added without them becoming part of the content.
    Q_ASSERT(!element.hasChildElements || !element.indentsChildren);
    // Ends the start tag without a line break and turns indentation off for this element, so that
    // no blanks get in beside the section.
    m_writer->closeStartTag(element, true);
    // Filtered before the search, since leaving out a character that stood between "]]" and ">"
    // can bring a new "]]>" together.
    const QString allowed = VLXMLCharacters::allowedText(text);
    const auto addSection = [this](QStringView section) {
        m_writer->appendAscii("<![CDATA[");
        m_writer->appendUTF8(section);
        m_writer->appendAscii("]]>");
    };
    // A section ends at "]]>": "]]" ends one and ">" starts the next.
    qsizetype start = 0;
    // For "a]]>b" the end is found at 1, so "a]]" is one section and start becomes 3, which leaves
    // ">b" for the last one.
    for (qsizetype end = indexOfCDATAEnd(allowed, 0); end >= 0; end = indexOfCDATAEnd(allowed, end + 2)) {
        addSection(QStringView(allowed).sliced(start, end + 2 - start));
        start = end + 2;
    }
    // Runs for an empty text as well, which gives one empty section.
    addSection(QStringView(allowed).sliced(start));
}

void VLXMLWriterElement::setAttribute(const QString &name, const QString &value)
{
    if (m_writer)
        m_writer->addAttribute(*this, {}, name, value);
}

void VLXMLWriterElement::addAttributeWithPrefix(const QString &prefix, const QString &name,
                                                const QString &value)
{
    if (m_writer)
        m_writer->addAttribute(*this, prefix, name, value);
}

void VLXMLWriterElement::declareNamespace(const QString &prefix, const QString &namespaceURI)
{
    if (!m_writer)
        return;
    m_writer->addAttribute(*this, u"xmlns", prefix, namespaceURI);
    // Remembered so that addElementWithName() can hand the prefix down to children; each prefix is
    // kept once.
    if (!m_writer->m_declaredPrefixes.contains(prefix))
        m_writer->m_declaredPrefixes.append(prefix);
}

QByteArrayView VLXMLWriterElement::finish()
{
    if (!m_writer || !m_writer->isOpen(*this))
        return {};
    m_writer->endElementsDeeperThan(m_depth);
    // Read before the element is ended, because ending it removes its stack entry.
    const qsizetype start = m_writer->m_open.last().start;
    m_writer->endInnermostElement();
    // m_lastEnd leaves out the line break that may follow the end tag; addEncodedElement() writes
    // its own.
    return QByteArrayView(m_writer->m_data).sliced(start, m_writer->m_lastEnd - start);
}

// Copies the bytes unescaped and opens nothing on the stack. Only the first line is indented here;
// the inner lines keep the indentation they were written with. The bytes must not lie in this
// writer's own buffer, which may move while it grows.
void VLXMLWriterElement::addEncodedElement(QByteArrayView bytes)
{
    if (!m_writer || !m_writer->isOpen(*this))
        return;
    VLXMLWriter::OpenElement &parent = m_writer->elementForContent(*this);
    m_writer->startChildLine(parent, m_depth + 1);
    m_writer->reserveMore(bytes.size() + 1);
    m_writer->m_data.append(bytes);
    if (parent.indentsChildren)
        m_writer->m_data.append('\n');
}

// MARK: - VLXMLWriter

VLXMLWriter::VLXMLWriter(bool prettyPrint, qsizetype expectedSize) : m_prettyPrint(prettyPrint)
{
    m_data.reserve(std::max<qsizetype>(expectedSize, 4096));
    m_data.append("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
}

void VLXMLWriter::addProcessingInstruction(const QString &name, const QString &text)
{
    Q_ASSERT(!m_hasRoot);
    QString content = VLXMLCharacters::allowedText(text);
    // A "?>" would end the instruction early: "a?>b" is written "a?&gt;b". A parser does not
    // resolve references here, so a reader gets the five characters as they stand.
    content.replace(QStringLiteral("?>"), QStringLiteral("?&gt;"));
    m_data.append("<?");
    m_data.append(VLXMLCharacters::allowedText(name).toUtf8());
    m_data.append(' ');
    m_data.append(content.toUtf8());
    m_data.append("?>\n");
}

VLXMLWriterElement VLXMLWriter::startRootElement(const QString &name)
{
    Q_ASSERT(!m_hasRoot);
    m_hasRoot = true;
    OpenElement root;
    root.name = name;
    root.start = m_data.size();
    // Serials start at 1, so the 0 of a default handle matches no element.
    root.serial = m_nextSerial++;
    root.indentsChildren = m_prettyPrint;
    m_data.append('<');
    appendName({}, name);
    m_open.append(root);
    return VLXMLWriterElement(this, 0, root.serial);
}

QByteArray VLXMLWriter::finishedData()
{
    // Depth -1 leaves no element open, not even the root. Handles given out before are dead from
    // here on.
    endElementsDeeperThan(-1);
    // The root has no parent to add a line break after it, so it is added here; a second call
    // finds it and adds nothing.
    if (m_hasRoot && !m_data.endsWith('\n'))
        m_data.append('\n');
    return m_data;
}

// The depth alone is not enough, as siblings follow each other at the same one. If a child with
// serial 2 ends when its sibling with serial 3 starts, the old handle finds 3 in its place and is
// refused.
bool VLXMLWriter::isOpen(const VLXMLWriterElement &element) const
{
    // A handle to an element that has ended is a caller's mistake: it writes nothing.
    const bool open = element.m_depth < m_open.size() && m_open[element.m_depth].serial == element.m_serial;
    Q_ASSERT(open);
    return open;
}

// Call it only after isOpen(). The reference holds until an element is added to or removed from
// m_open.
VLXMLWriter::OpenElement &VLXMLWriter::elementForContent(const VLXMLWriterElement &element)
{
    endElementsDeeperThan(element.m_depth);
    return m_open.last();
}

VLXMLWriterElement VLXMLWriter::addChild(const VLXMLWriterElement &parentHandle, const QString &prefix,
                                         const QString &name, const QString &text)
{
    if (!isOpen(parentHandle))
        return {};
    OpenElement &parent = elementForContent(parentHandle);
    const qsizetype depth = parentHandle.m_depth + 1;
    startChildLine(parent, depth);
    OpenElement child;
    child.prefix = prefix;
    child.name = name;
    // Filtered now, so that a text made up only of characters left out counts as empty and the
    // child becomes a self-closing tag. It waits in the stack entry, which lets attributes follow.
    child.text = VLXMLCharacters::allowedText(text);
    // Taken after the indentation, so the bytes finish() answers begin at "<".
    child.start = m_data.size();
    child.serial = m_nextSerial++;
    // Indentation that is off stays off for the whole subtree, since blanks anywhere below a text
    // would add to its content.
    child.indentsChildren = parent.indentsChildren && child.text.isEmpty();
    m_data.append('<');
    appendName(prefix, name);
    // May move the stack's storage, so parent must not be used after this.
    m_open.append(child);
    return VLXMLWriterElement(this, depth, child.serial);
}

void VLXMLWriter::addAttribute(const VLXMLWriterElement &element, QStringView prefix, const QString &name,
                               const QString &value)
{
    if (!isOpen(element))
        return;
    OpenElement &open = m_open[element.m_depth];
    // An attribute belongs in the start tag, which is written on once anything goes into the element.
    Q_ASSERT(element.m_depth == m_open.size() - 1 && open.startTagOpen);
    // In a build without assertions a late attribute is dropped, because its start tag can no
    // longer be reached.
    if (element.m_depth != m_open.size() - 1 || !open.startTagOpen)
        return;
    m_data.append(' ');
    if (!prefix.isEmpty()) {
        appendAscii(prefix.toLatin1());
        m_data.append(':');
    }
    appendName({}, name);
    m_data.append("=\"");
    appendEscaped(value, true);
    m_data.append('"');
}

void VLXMLWriter::closeStartTag(OpenElement &element, bool textFollows)
{
    // Callers need not know whether content was added before; for a tag already closed this does
    // nothing.
    if (!element.startTagOpen)
        return;
    element.startTagOpen = false;
    m_data.append('>');
    if (!element.text.isEmpty()) {
        appendEscaped(element.text, false);
        element.text = QString();
        element.indentsChildren = false;
    } else if (textFollows) {
        element.indentsChildren = false;
    } else if (element.indentsChildren) {
        // Only the first child needs this break. Later ones find the break written after the
        // sibling before them.
        m_data.append('\n');
    }
}

void VLXMLWriter::startChildLine(OpenElement &parent, qsizetype childDepth)
{
    // Goes first, as it may write the line break that the indentation has to follow.
    closeStartTag(parent, false);
    parent.hasChildElements = true;
    if (parent.indentsChildren)
        appendIndent(childDepth);
}

void VLXMLWriter::endElementsDeeperThan(qsizetype depth)
{
    // The element at the depth itself stays open: with four open and depth 1, two are ended and
    // entries 0 and 1 remain.
    while (m_open.size() > depth + 1)
        endInnermostElement();
}

void VLXMLWriter::endInnermostElement()
{
    OpenElement &element = m_open.last();
    // Held text is content too, so only an element with neither text nor children gets the short
    // form.
    if (element.startTagOpen && element.text.isEmpty()) {
        m_data.append("/>");
    } else {
        // Still open here means that the held text is the whole content; it is written now, with
        // the end tag right behind it. Otherwise an indented element has had children, and its end
        // tag goes on a line at its own depth.
        if (element.startTagOpen)
            closeStartTag(element, true);
        else if (element.indentsChildren)
            appendIndent(m_open.size() - 1);
        m_data.append("</");
        appendName(element.prefix, element.name);
        m_data.append('>');
    }
    // Set before the parent's line break is added, so that finish() can leave the break out.
    m_lastEnd = m_data.size();
    m_open.removeLast();
    if (!m_open.isEmpty() && m_open.last().indentsChildren)
        m_data.append('\n');
}

void VLXMLWriter::appendIndent(qsizetype depth)
{
    // Level 3 gives 6 spaces; level 45 is held at 30 levels and gives 60.
    const qsizetype spaces = 2 * std::min(depth, MaximumIndentLevel);
    reserveMore(spaces);
    m_data.append(spaces, ' ');
}

void VLXMLWriter::appendName(const QString &prefix, const QString &name)
{
    if (!prefix.isEmpty()) {
        appendEscaped(prefix, false);
        m_data.append(':');
    }
    appendEscaped(name, false);
}

void VLXMLWriter::appendAscii(QByteArrayView bytes)
{
    reserveMore(bytes.size());
    m_data.append(bytes);
}

char *VLXMLWriter::appendUTF8(QStringView text)
{
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype start = m_data.size();
    // An upper bound for the encoded length; the buffer is grown to it and cut back to what the
    // encoder wrote. The returned pointer holds only until the buffer grows again.
    const qsizetype space = encoder.requiredSpace(text.size());
    reserveMore(space);
    m_data.resize(start + space);
    char *const end = encoder.appendToBuffer(m_data.data() + start, text);
    m_data.truncate(end - m_data.constData());
    return m_data.data() + start;
}

void VLXMLWriter::appendEscaped(const QString &text, bool attribute)
{
    if (text.isEmpty())
        return;
    const quint8 mask = attribute ? EscapedInAttribute : EscapedInText;
    // Short plain texts end here. The rest is filtered, encoded at the end of the buffer and then
    // searched for bytes to escape.
    if (appendPlainASCII(text, mask))
        return;
    const QString allowed = VLXMLCharacters::allowedText(text);
    char *const begin = appendUTF8(allowed);
    char *const end = m_data.data() + m_data.size();
    const auto needsEscape = [mask](char c) { return (XMLWriterEscapeClasses[quint8(c)] & mask) != 0; };
    const char *first = std::find_if(begin, end, needsEscape);
    if (first == end)
        return;
    // The bytes from the first character to escape on are written again, escaped, a run of plain bytes
    // at a time (an HTML description has markup all through it).
    const QByteArray tail(first, end - first);
    // The tail was copied out first because the escaped form is longer and is written over the
    // same place.
    m_data.truncate(first - m_data.constData());
    reserveMore(tail.size() + tail.size() / 2);
    const char *run = tail.constBegin();
    // For a tail "<b>x" the first step writes "&lt;", the ">" writes "b" and "&gt;", and the
    // append after the loop writes "x".
    for (const char *c = run; c != tail.constEnd(); ++c) {
        if (needsEscape(*c)) {
            m_data.append(run, c - run);
            m_data.append(escapeFor(*c));
            run = c + 1;
        }
    }
    m_data.append(run, tail.constEnd() - run);
}

bool VLXMLWriter::appendPlainASCII(QStringView text, quint8 escapeMask)
{
    // Names, numbers and most attribute values are short; longer texts go through the encoder.
    constexpr qsizetype LongestCopied = 256;
    const qsizetype size = text.size();
    if (size > LongestCopied)
        return false;
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i];
        // The range test stands before the lookup, as a unit above 255 would index past the table.
        // Control characters go the long way, where those not allowed are left out.
        if (c < 0x20 || c >= 0x80 || (XMLWriterEscapeClasses[c] & escapeMask) != 0)
            return false;
    }
    // Nothing is written until every unit has passed, so a refusal leaves the buffer as it was.
    const qsizetype start = m_data.size();
    reserveMore(size);
    m_data.resize(start + size);
    std::copy(units, units + size, m_data.data() + start);
    return true;
}

void VLXMLWriter::reserveMore(qsizetype size)
{
    // Growing at least twofold keeps many small appends from copying the buffer each time: with a
    // capacity of 4096 and 4000 bytes in use, 200 more ask for 8192, not 4200.
    const qsizetype needed = m_data.size() + size;
    if (needed > m_data.capacity())
        m_data.reserve(std::max(needed, 2 * m_data.capacity()));
}
