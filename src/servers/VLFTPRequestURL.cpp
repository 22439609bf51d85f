/*
 * Builds the text of a request URL in two steps: remotePath resolves a path against the login
 * folder, and URLText checks the result and encodes it segment by segment behind scheme, host and
 * port. remotePath checks nothing itself, so its output must still pass checkPath, which URLText
 * calls before anything else.
 */
#include "VLFTPRequestURL.h"

#include "publishing/VLPublishingErrors.h"

#include <QCoreApplication>
#include <QStringList>

#include <curl/curl.h>

namespace VLFTPRequestURL {

namespace {

VLError pathError(const char *message, const QString &path)
{
    return VLError::withDescription(VLPublishingErrorDomain, VLPublishingErrorConnectionFailed,
                                    QCoreApplication::translate("VLCURLFTPConnection", message).arg(path));
}

QByteArray escapedSegment(const QByteArray &segment)
{
    // libcurl ignores the handle argument; it escapes everything but letters, digits and "-._~".
    char *escaped = curl_easy_escape(nullptr, segment.constData(), int(segment.size()));
    if (!escaped)
        throw std::bad_alloc();
    // Copied first, because the buffer belongs to libcurl and must go back through curl_free.
    QByteArray result(escaped);
    curl_free(escaped);
    return result;
}

QByteArray hostPart(const QUrl &serverURL)
{
    QByteArray host = serverURL.host(QUrl::FullyEncoded).toUtf8();
    // A colon in the host means an IPv6 address; without brackets its end would run into the port,
    // as in "[::1]:21".
    if (host.contains(':'))
        host = '[' + host + ']';
    if (serverURL.port() != -1)
        host += ':' + QByteArray::number(serverURL.port());
    return host;
}

// Whether the path lies in the folder: "web/x" lies in "web", "website/x" does not.
bool startsWithFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty() || !path.startsWith(folder))
        return false;
    // The sizes differ by the time at() runs, so the index lies inside the path.
    return path.size() == folder.size() || folder.endsWith(QLatin1Char('/')) ||
           path.at(folder.size()) == QLatin1Char('/');
}

} // namespace

bool checkPath(const QString &path, VLError *error)
{
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control) {
            VLError::set(error,
                         pathError("The server path \u201D%1\u201D contains a control character.", path));
            return false;
        }
    }
    // Whole segments are compared, so "a..b" passes and "a/../b" does not.
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        if (segment == QLatin1String(".") || segment == QLatin1String("..")) {
            VLError::set(
                error, pathError("The server path \u201D%1\u201D contains a \".\" or \"..\" folder.", path));
            return false;
        }
    }
    return true;
}

QString remotePath(const QString &path, const QString &homeDirectory, bool namesFolder)
{
    QString result;
    if (path.startsWith(QLatin1Char('/')))
        result = QLatin1Char('/') + path;
    else if (startsWithFolder(path, homeDirectory))
        result = path.mid(homeDirectory.size());
    else
        result = path;
    // With home "web", "web/x" has become "/x" and needs nothing; with home "web/" it is "x" and
    // gets its slash here.
    if (!result.startsWith(QLatin1Char('/')))
        result.prepend(QLatin1Char('/'));
    if (namesFolder && !result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

QByteArray URLText(const QUrl &serverURL, const QString &remotePath, VLError *error)
{
    if (!checkPath(remotePath, error))
        return {};
    const QString scheme = serverURL.scheme().isEmpty() ? QStringLiteral("ftp") : serverURL.scheme();
    QByteArray text = scheme.toUtf8() + "://" + hostPart(serverURL);
    // Split before escaping, so slashes stay separators while "?" or "#" in a name is encoded.
    // "//var" splits into two empty segments and "var", which gives both slashes back.
    const QList<QByteArray> segments = remotePath.toUtf8().split('/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            text += '/';
        if (!segments[i].isEmpty())
            text += escapedSegment(segments[i]);
    }
    return text;
}

} // namespace VLFTPRequestURL
