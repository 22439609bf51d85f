/*
 * Builds the errors of HTTP transfers in one domain and turns status codes into translated
 * phrases. A status error carries the positive status as its code, while the codes declared for
 * transfers are negative, so the two do not collide. When a transfer ends, its transport error is
 * considered first and its status second.
 */
#include "VLURLError.h"

#include <QCoreApplication>

namespace VLURLError {

VLError errorWithCode(Code code, const QString &description)
{
    return VLError::withDescription(Domain, code, description);
}

VLError cancelledError()
{
    return errorWithCode(Cancelled, QCoreApplication::translate("VLURLError", "cancelled"));
}

// The domain is compared as well, since another domain may use the same number for something else.
bool isCancellation(const VLError &error)
{
    return error.domain() == Domain && error.code() == Cancelled;
}

// Looks for the exact code first and then falls back on its class: 404 gives "Not Found", 418 is
// not in the table and gives "Client Error", 599 gives "Server Error", and 299 or 0 gives "Unknown
// Status".
QString localizedStringForStatusCode(int statusCode)
{
    struct StatusPhrase
    {
        int code;
        const char *phrase;
    };
    // Holds the source texts, which lets the table be constexpr. They are translated at each
    // lookup, and translate gives the source text back when it has no translation.
    static constexpr StatusPhrase phrases[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {207, "Multi-Status"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Content"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {507, "Insufficient Storage"},
        {511, "Network Authentication Required"},
    };
    for (const StatusPhrase &entry : phrases) {
        if (entry.code == statusCode)
            return QCoreApplication::translate("VLURLError", entry.phrase);
    }
    if (statusCode >= 400 && statusCode <= 499)
        return QCoreApplication::translate("VLURLError", "Client Error");
    if (statusCode >= 500 && statusCode <= 599)
        return QCoreApplication::translate("VLURLError", "Server Error");
    return QCoreApplication::translate("VLURLError", "Unknown Status");
}

// The range is not checked here: 200 would give an error reading "OK". Callers test the status
// first, as errorOfTransfer does.
VLError errorForStatusCode(int statusCode)
{
    return VLError::withDescription(Domain, statusCode, localizedStringForStatusCode(statusCode));
}

VLError errorOfTransfer(const VLURLResponse &response, const VLError &transportError)
{
    // The transport error wins even when a status has arrived, so a transfer cancelled during a
    // 500 response still counts as a cancellation for isCancellation.
    if (!transportError.isNull())
        return transportError;
    if (response.statusCode >= 400 && response.statusCode <= 599)
        return errorForStatusCode(response.statusCode);
    // Statuses below 400 end without an error, 304 and other 3xx codes included.
    return {};
}

} // namespace VLURLError
