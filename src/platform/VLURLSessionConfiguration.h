#pragma once

#include "VLXML.h"

#include <QByteArray>

// The rules every transfer of a URL session follows.
struct VLURLSessionConfiguration
{
    // Sent as the User-Agent header; Qt's own when empty.
    QByteArray userAgent;
    // Answers larger than this end the transfer with VLURLError::DataLengthExceedsMaximum. By default as
    // large as the XML reader accepts.
    qint64 maximumBodySize = VLXMLDocument::MaximumDataSize;
    // A transfer that neither sends nor receives for this long ends with VLURLError::TimedOut.
    int inactivityTimeoutMilliseconds = 60 * 1000;
    // Only https addresses, in requests and redirects.
    bool requiresHTTPS = false;
    int maximumRedirects = 16;
};
