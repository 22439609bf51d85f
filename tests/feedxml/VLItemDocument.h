#pragma once

#include "feedxml/VLFeedNamespaces.h"
#include "model/VLFeedItem.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QByteArray>

// A document whose "rss" element declares our namespaces, holding the item written into its channel, as the
// feed writer puts it there.
inline QByteArray documentWithItem(const VLFeedItem &item)
{
    VLXMLWriter document(false);
    VLXMLWriterElement rss = document.startRootElement(QStringLiteral("rss"));
    const QHash<QString, QString> &prefixes = VLFeedNamespaces::prefixForNamespaceURI();
    for (auto it = prefixes.cbegin(); it != prefixes.cend(); ++it)
        rss.declareNamespace(it.value(), it.key());
    VLXMLWriterElement channel = rss.addElementWithName(QStringLiteral("channel"));
    item.writeToElement(channel);
    return document.finishedData();
}
