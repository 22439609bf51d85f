/*
 * Feeds a whole XML text to libxml2's push parser and turns element starts into calls of the
 * caller's function. parse registers a single callback and hands it an XMLEventParseState, through
 * which xmlEventStartElement finds the function and the parser context. When the function answers
 * false, the callback marks the state as stopped and halts libxml2; parse then looks at that mark
 * as well as the parser's verdict to choose its answer.
 */
#include "VLXMLEventParser.h"

#include "VLError.h"
#include "VLXML.h"

#include <libxml/parser.h>

#include <climits>
#include <memory>

namespace {

struct XMLEventParseState
{
    xmlParserCtxtPtr context = nullptr;
    const std::function<bool(const VLXMLEventParser::ElementStart &)> *startElement = nullptr;
    bool stopped = false;
};

QString xmlEventText(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

void xmlEventStartElement(void *userData, const xmlChar *localName, const xmlChar *prefix, const xmlChar *,
                          int, const xmlChar **, int attributeCount, int, const xmlChar **attributes)
{
    auto *state = static_cast<XMLEventParseState *>(userData);
    // Keeps the function from being called again after it answered false, should libxml2 still
    // deliver an event.
    if (state->stopped)
        return;
    VLXMLEventParser::ElementStart element;
    element.name = prefix ? xmlEventText(prefix) + u':' + xmlEventText(localName) : xmlEventText(localName);
    // Five pointers per attribute: local name, prefix, namespace, value start and value end.
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar **attribute = attributes + 5 * i;
        const QString name =
            attribute[1] ? xmlEventText(attribute[1]) + u':' + xmlEventText(attribute[0]) : xmlEventText(attribute[0]);
        // The value is not null-terminated, so its length is the distance between the two
        // pointers: offsets 100 and 105 give 5 bytes.
        const QString value = QString::fromUtf8(reinterpret_cast<const char *>(attribute[3]),
                                                int(attribute[4] - attribute[3]));
        element.attributes.append({name, value});
    }
    if (!(*state->startElement)(element)) {
        state->stopped = true;
        xmlStopParser(state->context);
    }
}

} // namespace

bool VLXMLEventParser::parse(const QByteArray &data, const std::function<bool(const ElementStart &)> &startElement,
                             VLError *error)
{
    // xmlParseChunk takes its length as an int, so the second test keeps the cast below from
    // truncating.
    if (data.size() > VLXMLDocument::MaximumDataSize || data.size() > INT_MAX) {
        VLError::set(error, VLError::withDescription(VLXMLDocument::ErrorDomain, XML_ERR_INTERNAL_ERROR,
                                                     QStringLiteral("The document is too large.")));
        return false;
    }
    // Only element starts are handled: with no entity declaration handler nothing a document type
    // declares is kept, so no entity is ever expanded.
    xmlSAXHandler handler{};
    // Without this mark libxml2 treats the table as a SAX1 handler and does not call
    // startElementNs.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = xmlEventStartElement;
    XMLEventParseState state;
    state.startElement = &startElement;
    const std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(
        xmlCreatePushParserCtxt(&handler, &state, nullptr, 0, nullptr), xmlFreeParserCtxt);
    if (!context) {
        VLError::set(error, VLError::withDescription(VLXMLDocument::ErrorDomain, XML_ERR_NO_MEMORY,
                                                     QStringLiteral("No XML parser could be made.")));
        return false;
    }
    // Creating the context needs the state's address, and the callback needs the context to stop
    // the parse, so the link is closed here, before any data is parsed.
    state.context = context.get();
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseChunk(context.get(), data.constData(), int(data.size()), 1);
    // A document type declaration leaves a document behind that the context does not free.
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    // A stop asked for by the function counts as success, even though the rest of the data went
    // unchecked.
    if (state.stopped || context->wellFormed)
        return true;
    const xmlError *failure = xmlCtxtGetLastError(context.get());
    VLError::set(error, VLError::withDescription(
                            VLXMLDocument::ErrorDomain, failure ? failure->code : XML_ERR_INTERNAL_ERROR,
                            failure && failure->message ? QString::fromUtf8(failure->message).trimmed()
                                                        : QStringLiteral("The document is not well-formed.")));
    return false;
}
