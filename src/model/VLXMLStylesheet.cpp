/*
 * Reads a stylesheet from the text of a processing instruction, lets it be edited with undo, and
 * writes it back as an instruction. Parsing and copying both fill a fresh object through the same
 * setters the user's edits go through. Each setter stores its value with
 * VLUndoableChange::changeValue and saves the feed only when that answers true. A URL can change
 * the type by its extension, so code that knows the type must set it after the URL.
 */
#include "VLXMLStylesheet.h"

#include "model/VLFeed.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "model/VLUndoableChange.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <array>

const QString VLXMLStylesheet::ErrorDomain = QStringLiteral("Stylesheet");

namespace {

const QString InstructionName = QStringLiteral("xml-stylesheet");
const QString CSSMimeType = QStringLiteral("text/css");
const QString XSLMimeType = QStringLiteral("text/xsl");

// Indexed by the media value.
const std::array<QString, 10> MediaNames = {
    QStringLiteral("all"),    QStringLiteral("screen"),     QStringLiteral("tty"),
    QStringLiteral("tv"),     QStringLiteral("projection"), QStringLiteral("handheld"),
    QStringLiteral("print"),  QStringLiteral("braille"),    QStringLiteral("embossed"),
    QStringLiteral("speech"),
};

// The raw strings of one instruction; a field stays empty when its pseudo-attribute is missing.
struct PseudoAttributes
{
    QString type;
    QString href;
    QString media;
};

// The value after a pseudo-attribute's first "=" (an href's query string keeps its own "="), without the
// quotes around it.
QString unquotedValue(QStringView value)
{
    // Both kinds of quote are stripped from either end without checking that they match. The
    // emptiness tests come first because front() and back() need a character: a value of two
    // quotes is used up by the first loop, and the second must then stop at once.
    const auto isQuote = [](QChar c) { return c == u'"' || c == u'\''; };
    while (!value.isEmpty() && isQuote(value.front()))
        value = value.mid(1);
    while (!value.isEmpty() && isQuote(value.back()))
        value.chop(1);
    // The view points into the caller's text, so the result is copied out.
    return value.toString();
}

// The instruction's text is split at white space, so a quoted value cannot hold a space; URLs never do.
// Tokens without "=" and unknown names are ignored; the later of two equal names wins.
PseudoAttributes pseudoAttributes(const QString &text)
{
    PseudoAttributes attributes;
    qsizetype position = 0;
    while (position < text.size()) {
        while (position < text.size() && text.at(position).isSpace())
            ++position;
        qsizetype end = position;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        // For type="text/css" href="a.css?v=1" the first token gives the name type and the value
        // text/css. The second is cut at its first "=", which gives href and a.css?v=1.
        const QStringView token = QStringView(text).mid(position, end - position);
        position = end;
        const qsizetype equals = token.indexOf(u'=');
        if (equals < 0)
            continue;
        const QStringView name = token.left(equals);
        if (name == u"type")
            attributes.type = unquotedValue(token.mid(equals + 1));
        else if (name == u"href")
            attributes.href = unquotedValue(token.mid(equals + 1));
        else if (name == u"media")
            attributes.media = unquotedValue(token.mid(equals + 1));
    }
    return attributes;
}

} // namespace

VLXMLStylesheet::VLXMLStylesheet() : m_identifier(VLString::UUIDString()) {}

// Only the instruction's text is read, not its name, so the caller picks the right instructions.
// The new object has no feed yet, so the setters called here save nothing.
std::shared_ptr<VLXMLStylesheet>
VLXMLStylesheet::stylesheetFromNode(const VLXMLProcessingInstruction &instruction)
{
    const PseudoAttributes attributes = pseudoAttributes(instruction.text);
    if (attributes.href.isEmpty())
        return nullptr;
    auto stylesheet = std::make_shared<VLXMLStylesheet>();
    // Strict parsing rejects malformed addresses instead of repairing them. The stylesheet is
    // still returned then, and isValid() reports the absent URL.
    const QUrl URL(attributes.href, QUrl::StrictMode);
    if (URL.isValid())
        stylesheet->setURL(URL);
    // Runs after setURL() so that a written type wins over the extension. Without one, the type
    // the extension suggested stays, or CSS if it suggested none. Any type other than "text/css"
    // counts as XSL.
    if (!attributes.type.isEmpty())
        stylesheet->setType(attributes.type == CSSMimeType ? CSSType : XSLType);
    stylesheet->setMedia(mediaFromString(attributes.media));
    return stylesheet;
}

// The three values go into one arg() call, which replaces the place markers in a single pass. With
// chained calls, an encoded "%2F" in the URL would itself be taken for marker 2 and overwritten by
// the media name.
void VLXMLStylesheet::writeToDocument(VLXMLWriter &document) const
{
    // Fully encoded, a URL holds neither a quote nor "?>", so the instruction stays well-formed.
    const QString text = QStringLiteral("type=\"%1\" href=\"%2\" media=\"%3\"")
                             .arg(m_type == CSSType ? CSSMimeType : XSLMimeType,
                                  m_URL.toString(QUrl::FullyEncoded), mediaString());
    document.addProcessingInstruction(InstructionName, text);
}

void VLXMLStylesheet::setURL(const QUrl &URL)
{
    if (!VLUndoableChange::changeValue(*this, m_URL, URL, &VLXMLStylesheet::setURL,
                                       QT_TRANSLATE_NOOP("VLItemAttributes", "Set Stylesheet URL")))
        return;
    // Exact, lower-case comparison: "CSS" leaves the type as it is.
    const QString extension = QFileInfo(m_URL.path()).suffix();
    // Kept to tell below whether setType() really changed something. The extension comes from the
    // path alone, so "/main.min.css?v=2" counts as "css".
    const qint32 typeBefore = m_type;
    if (extension == QLatin1String("css"))
        setType(CSSType);
    else if (extension == QLatin1String("xsl"))
        setType(XSLType);
    // A changed type has already saved the feed in setType(), so only the other case saves here.
    if (m_type == typeBefore) {
        saveFeed();
    } else if (VLUndoManager *undoManager = this->undoManager()) {
        // The type followed the URL: the step undoes both and is named after what the user changed.
        undoManager->setActionName(QCoreApplication::translate("VLItemAttributes", "Set Stylesheet URL"));
    }
}

void VLXMLStylesheet::setType(qint32 type)
{
    if (VLUndoableChange::changeValue(*this, m_type, type, &VLXMLStylesheet::setType,
                                      QT_TRANSLATE_NOOP("VLItemAttributes", "Set Stylesheet Type")))
        saveFeed();
}

// Numbers are stored unchecked, -1 included; mediaString() deals with those outside the list.
void VLXMLStylesheet::setMedia(qint32 media)
{
    if (VLUndoableChange::changeValue(*this, m_media, media, &VLXMLStylesheet::setMedia,
                                      QT_TRANSLATE_NOOP("VLItemAttributes", "Set Stylesheet Media")))
        saveFeed();
}

qint32 VLXMLStylesheet::mediaFromString(const QString &media)
{
    // The position in the list is the media value, so "print" gives 6 and "Print" gives -1.
    // Reordering the names would change the meaning of values already held.
    const auto found = std::find(MediaNames.cbegin(), MediaNames.cend(), media);
    return found != MediaNames.cend() ? qint32(found - MediaNames.cbegin()) : -1;
}

QString VLXMLStylesheet::mediaString() const
{
    // at() throws for an index outside the array, hence the test at both ends. A stylesheet read
    // with an unlisted media is therefore written back as "all".
    return m_media >= 0 && m_media < qint32(MediaNames.size()) ? MediaNames.at(m_media) : MediaNames.front();
}

QStringList VLXMLStylesheet::mediaNames()
{
    return QStringList(MediaNames.cbegin(), MediaNames.cend());
}

void VLXMLStylesheet::saveFeed() const
{
    // The feed is a plain pointer, null until setFeed() is called, and must stay alive for as long
    // as it is set here.
    if (m_feed)
        m_feed->saveData(nullptr);
}

VLUndoManager *VLXMLStylesheet::undoManager() const
{
    return VLLibraryManager::undoManager();
}

bool VLXMLStylesheet::isEmpty() const
{
    return m_URL.isEmpty();
}

// Only the presence of a URL is tested; type and media cannot make a stylesheet invalid.
bool VLXMLStylesheet::isValid(VLValidationErrors *errors) const
{
    if (!m_URL.isEmpty())
        return true;
    if (errors)
        VLValidation::addError(
            *errors, QStringLiteral("URL"),
            VLError::withDescription(
                ErrorDomain, ValidationError,
                QCoreApplication::translate("VLXMLStylesheet", "Stylesheet has no URL."),
                QCoreApplication::translate("VLXMLStylesheet", "Enter a URL for the stylesheet.")));
    return false;
}

std::shared_ptr<VLXMLStylesheet> VLXMLStylesheet::copy() const
{
    auto stylesheet = std::make_shared<VLXMLStylesheet>();
    // The type after the URL: the source's type wins over the one its extension suggests.
    stylesheet->setURL(m_URL);
    // With an XSL source at "a.css", setURL() leaves CSS, and this line brings XSL back.
    stylesheet->setType(m_type);
    stylesheet->setMedia(m_media);
    return stylesheet;
}
