/*
 * Parses form-encoded text into a map, all or nothing: one malformed pair discards the pairs read
 * before it and reports an error. Splitting comes before decoding, so an escaped "&", "=" or line
 * feed stays part of its key or value.
 */
#include "VLStringHTTPParameters.h"

#include "platform/VLHexDigit.h"

#include <QCoreApplication>

namespace {

// "%" and two hexadecimal digits become their byte; a "%" that starts no such escape stays as it is.
QString percentDecoded(const QString &text)
{
    // Escapes stand for bytes, not characters: "%C3%A9" is two bytes that form one "é" once the
    // whole text is read as UTF-8.
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high =
            bytes[i] == '%' && i + 2 < bytes.size() ? VLHexDigitValue(QLatin1Char(bytes[i + 1])) : -1;
        const int low = high >= 0 ? VLHexDigitValue(QLatin1Char(bytes[i + 2])) : -1;
        if (low >= 0) {
            decoded.append(char(high * 16 + low));
            // Skips the two digits; the loop's own step passes the "%". "%41" gives 4 * 16 + 1 =
            // 65, an "A".
            i += 2;
        } else {
            decoded.append(bytes[i]);
        }
    }
    return QString::fromUtf8(decoded);
}

} // namespace

std::optional<QMap<QString, QString>> VLString::dictionaryWithParametersFromHTTPResponse(const QString &text,
                                                                                         VLError *error)
{
    QMap<QString, QString> parameters;
    for (const QString &line : text.split(u'\n')) {
        for (const QString &pair : line.split(u'&')) {
            const QStringList parts = pair.split(u'=');
            // "a=" has two parts and is accepted with an empty value, while "a" has one and
            // "a=b=c" three.
            if (parts.size() != 2) {
                VLError::set(error,
                             VLError::withDescription(
                                 HTTPParametersErrorDomain, 10001,
                                 QCoreApplication::translate("VLString", "Invalid HTTP Body: %1").arg(text)));
                return std::nullopt;
            }
            parameters.insert(percentDecoded(parts.at(0)), percentDecoded(parts.at(1)));
        }
    }
    return parameters;
}
