#pragma once

#include "platform/VLXML.h"

#include <QList>
#include <QString>
#include <QUrl>

// The addresses weblog connections find in pages and documents of the weblog, and the checks that decide
// where the weblog's credentials may go.
namespace VLWeblogAddresses {

// An address from a document, resolved against the document's own; none unless it is http or https with
// a host.
QUrl linkedURL(const QUrl &documentURL, const QString &reference);
// The "link" elements of a web page's head.
QList<VLXMLElement> headLinks(const VLXMLDocument &page);
// "localhost" or a loopback address.
bool isLoopbackHost(const QString &host);
// Scheme, host and effective port all equal.
bool isSameOrigin(const QUrl &one, const QUrl &other);
// Plain http to a host other than this machine: what a password or token should not travel over.
bool isUnencryptedRemoteURL(const QUrl &url);

} // namespace VLWeblogAddresses
