#pragma once

#include "feedxml/VLFeedNamespaces.h"
#include "model/VLLibraryObject.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QByteArray>

#include <gtest/gtest.h>

// New podcast attributes that register no undo steps, for tests where the steps do not matter.
template <typename Attributes> std::shared_ptr<Attributes> attributesWithoutUndo()
{
    auto attributes = VLLibraryObject::create<Attributes>();
    attributes->setUndoManager(nullptr);
    return attributes;
}

// What a writer appends to a "channel" element that declares the "itunes" prefix: the children as text.
template <typename Writer> QByteArray writtenITunesElements(const Writer &write)
{
    VLXMLWriter document(false);
    VLXMLWriterElement channel = document.startRootElement(QStringLiteral("channel"));
    channel.declareNamespace(VLFeedNamespaces::iTunesPrefix, VLFeedNamespaces::iTunesURI);
    write(channel);
    const QByteArray data = document.finishedData();
    const qsizetype start = data.indexOf('>', data.indexOf("<channel")) + 1;
    const qsizetype end = data.lastIndexOf("</channel>");
    return end < start ? QByteArray() : data.mid(start, end - start);
}

// Hands every "itunes:" child of the children given as text to the attributes' reader, as the feed
// readers do: local name, text and element.
template <typename Attributes> void readITunesElements(Attributes &attributes, const QByteArray &children)
{
    const QByteArray xml =
        "<channel xmlns:itunes=\"" + VLFeedNamespaces::iTunesURI.toUtf8() + "\">" + children + "</channel>";
    VLError error;
    const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(xml, &error);
    ASSERT_TRUE(document) << error.toString().toStdString();
    for (const VLXMLElement &element : document->rootElement().childElements()) {
        const QString name = element.name();
        ASSERT_TRUE(name.startsWith(QStringLiteral("itunes:"))) << name.toStdString();
        attributes.readElementWithName(name.mid(7), element.stringValue(), element);
    }
}
