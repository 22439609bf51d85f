#pragma once

#include "platform/VLError.h"

#include <QByteArray>
#include <QUrl>

#include <functional>

// One request to an address taken from the user's settings. Only https: addresses are contacted; the
// server's certificate is verified as Qt does by default (never relaxed here), redirects never lead to a
// less safe scheme, and a silent server gives up after a time limit. Main thread only.
class VLHTTPSRequest
{
public:
    static const QString ErrorDomain; // "VLHTTPSRequestErrorDomain"
    enum ErrorCode : qint64 {
        NotHTTPS = 1,
        ServerRefused = 2, // an HTTP status of 400 or more
        TooLarge = 3,
    };

    // The body of the answer, or the failure; called once, later, on the main thread.
    using Completion = std::function<void(const QByteArray &body, const VLError &error)>;

    // Bodies larger than maximumSize end the request with TooLarge.
    static void get(const QUrl &url, qint64 maximumSize, Completion completion);
    static void post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                     Completion completion);

    static bool isHTTPSAddress(const QUrl &url);
};
