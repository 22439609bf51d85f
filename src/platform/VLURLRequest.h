#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QUrl>

#include <memory>
#include <utility>

// One HTTP request to send through a URL session.
struct VLURLRequest
{
    QUrl url;
    // "GET", "PUT", "POST", "DELETE", "HEAD" or any other verb ("PROPFIND", "MKCOL").
    QByteArray method = QByteArrayLiteral("GET");
    // Headers beside the session's own (User-Agent); a header named here replaces the session's.
    QList<std::pair<QByteArray, QByteArray>> headers;
    // The body: the device when set (read from its current position; it must stay open until the task
    // ends), else the bytes.
    QByteArray body;
    std::shared_ptr<QIODevice> bodyDevice;
    // Whether the cache is bypassed: sessions keep no cache, but this also asks proxies and servers for a
    // fresh copy ("Cache-Control: no-cache").
    bool ignoresCachedData = false;

    VLURLRequest() = default;
    explicit VLURLRequest(QUrl address) : url(std::move(address)) {}

    void setHeader(const QByteArray &name, const QByteArray &value);
};
