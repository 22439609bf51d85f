#pragma once

#include "platform/VLError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// The URL of one FTP request: the server's scheme, host and port, and a remote path resolved against the
// login folder. Paths come from upload records that downloaded feeds can set, so each segment is
// percent-encoded, and paths with control characters or "." and ".." segments are refused.
namespace VLFTPRequestURL {

// Refuses (error 10001) a path with a control character or a "." or ".." segment.
bool checkPath(const QString &path, VLError *error);

// The remote path of a request, not yet encoded: an absolute path is named from the server's root (one
// more "/" in front: "//var/www"); a relative one loses a leading homeDirectory (a whole folder: "web/x"
// lies in "web", "website/x" does not) and is named from the login folder; an empty one is the login folder
// "/". A folder's path ends with "/".
QString remotePath(const QString &path, const QString &homeDirectory, bool namesFolder);

// "scheme://host[:port]" of the server's URL, an IPv6 host in brackets, followed by the remote path with
// every segment percent-encoded ("/", "//" and a trailing "/" kept). None, with error 10001, when the
// remote path does not pass checkPath.
QByteArray URLText(const QUrl &serverURL, const QString &remotePath, VLError *error);

} // namespace VLFTPRequestURL
