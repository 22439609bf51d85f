#pragma once

#include "platform/VLError.h"
#include "servers/VLServerConnection.h"

#include <QByteArray>
#include <QUrl>

// Reads the multi-status answer of a PROPFIND of depth 1 into listing entries. Elements are matched by the
// "DAV:" namespace and their local name, whatever prefix the server chose. Each response's href (a full
// address or a path, percent-encoded) is decoded and compared as a path with the listed folder: the folder
// itself and anything outside it are left out. Only the properties of a propstat whose status is 2xx count;
// a collection is a folder whatever content type it names.
namespace VLWebDAVListingParser {

// False with the XML parser's error for a body that is not XML, or 10001 ("The server's folder listing
// could not be read.") for a response without propstat and prop.
bool parseDirectoryListing(const QByteArray &body, const QUrl &listedURL, VLRemoteFileList *entries,
                           VLError *error);

} // namespace VLWebDAVListingParser
