#pragma once

#include "VLError.h"
#include "VLURLResponse.h"

#include <QString>

// Errors of HTTP transfers, in one domain whatever ended them: the URL session's own checks, Qt's network
// errors and HTTP statuses of 400 and more. A cancelled transfer always has the code Cancelled, so callers
// can tell it from a failure.
namespace VLURLError {

inline const QString Domain = QStringLiteral("VLURLErrorDomain");

enum Code : qint64 {
    Unknown = -1,
    Cancelled = -999,
    BadURL = -1000,
    TimedOut = -1001,
    UnsupportedURL = -1002,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    HTTPTooManyRedirects = -1007,
    BadServerResponse = -1011,
    UserCancelledAuthentication = -1012,
    UserAuthenticationRequired = -1013,
    RedirectRefused = -1020,
    // The body's file ended before the size announced for it.
    RequestBodyStreamExhausted = -1021,
    DataLengthExceedsMaximum = -1103,
    SecureConnectionFailed = -1200,
    ServerCertificateUntrusted = -1202,
    CannotOpenFile = -3000,
};

VLError errorWithCode(Code code, const QString &description);
VLError cancelledError();
bool isCancellation(const VLError &error);

// The standard reason phrase of an HTTP status ("Not Found" for 404), never a server's own wording; a
// generic phrase for codes without one.
QString localizedStringForStatusCode(int statusCode);
// A status of 400 to 599 as an error whose code is the status and whose text its standard phrase.
VLError errorForStatusCode(int statusCode);
// How a transfer ended: its transport error, else the error of an HTTP status from 400 to 599, else none.
VLError errorOfTransfer(const VLURLResponse &response, const VLError &transportError);

} // namespace VLURLError
