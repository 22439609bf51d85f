#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

// What a server answered: the address the answer finally came from (after redirects), its HTTP status and
// headers. A transfer that ended before any answer has a response without a status.
struct VLURLResponse
{
    QUrl url;
    // 0 when no HTTP answer arrived.
    int statusCode = 0;
    // The Content-Type's type and subtype, lower case, without parameters; empty when the server named none.
    QString MIMEType;
    // The Content-Type's charset parameter, when given.
    QString textEncodingName;
    // -1 when unknown.
    qint64 expectedContentLength = -1;
    QList<std::pair<QByteArray, QByteArray>> headers;

    bool isHTTPResponse() const { return statusCode != 0; }
    // The value of the header, compared without regard to case; empty when absent.
    QByteArray valueForHTTPHeaderField(const QByteArray &name) const;
};
