/*
 * Turns a stored address into readable text and typed text into an address. Typed text is trimmed,
 * parsed strictly, percent-encoded and parsed again if that failed, and then given a usable
 * scheme; text that still does not parse gives an empty QVariant.
 */
#include "VLStringToURLTransformer.h"

#include "model/VLStringFileNames.h"
#include "model/VLStringText.h"

#include <QUrl>

namespace {

// Strict parsing refuses what a URL may not hold (spaces, among others), as a URL parser of the system does.
QUrl parsed(const QString &text)
{
    return QUrl(text, QUrl::StrictMode);
}

} // namespace

QVariant VLStringToURLTransformer::transformedValue(const QVariant &value)
{
    const QUrl url = value.toUrl();
    if (url.isEmpty())
        return {};
    return QUrl::fromPercentEncoding(url.toEncoded());
}

QVariant VLStringToURLTransformer::reverseTransformedValue(const QVariant &value)
{
    QString text = value.toString();
    VLString::trimWhitespace(text);
    if (text.isEmpty())
        return {};
    QUrl url = parsed(text);
    if (!url.isValid()) {
        text = VLString::stringByPercentEncodingURLString(text);
        url = parsed(text);
    }
    if (!url.isValid())
        return {};
    if (!url.scheme().isEmpty()) {
        if (url.scheme() == u"feed" || url.scheme() == u"itpc")
            url.setScheme(QStringLiteral("http"));
    } else {
        const QString prefix =
            VLString::containsEmailAddress(text) ? QStringLiteral("mailto:") : QStringLiteral("http://");
        url = parsed(prefix + text);
    }
    if (!url.isValid())
        return {};
    return url;
}
