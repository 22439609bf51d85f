#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

// One HTTP request to send through a URL session.
struct VLURLRequest
{
    QUrl url;
    // "GET", "PUT", "POST", "DELETE", "HEAD" or any other verb ("PROPFIND", "MKCOL").
    QByteArray method = QByteArrayLiteral("GET");
    // Headers beside the session's own (User-Agent); a header named here replaces the session's.
    QList<std::pair<QByteArray, QByteArray>> headers;
    // The body: the bytes, or, when bodyFilePath is set, that local file's contents (then body is unused).
    QByteArray body;
    // A file body is streamed by libcurl on a worker thread, read in large pieces, for uploads at the speed
    // of the link; everything else stays as for any request (log-ins through the delegate and sent again
    // with the body, redirects shown to the delegate, progress by didSendBodyData, one completion on main).
    // Its size when each attempt starts is the Content-Length (a Content-Length header given here is not
    // sent); "Expect: 100-continue" is sent unless an Expect header is given, so a refusal arrives before
    // the body. A file that cannot be opened ends the task with VLURLError::CannotOpenFile, one that becomes
    // shorter while it is sent with VLURLError::RequestBodyStreamExhausted: never a short body.
    QString bodyFilePath;
    // Whether the cache is bypassed: sessions keep no cache, but this also asks proxies and servers for a
    // fresh copy ("Cache-Control: no-cache").
    bool ignoresCachedData = false;

    VLURLRequest() = default;
    explicit VLURLRequest(QUrl address) : url(std::move(address)) {}

    void setHeader(const QByteArray &name, const QByteArray &value);
};
