/*
 * Percent-encodes strings for S3 signing through one shared routine, whose flag decides whether
 * "/" survives.
 */
#include "VLAmazonS3Encoding.h"

#include <QByteArray>

namespace {

QString amazonS3PercentEncoded(const QString &string, bool keepSlash)
{
    static constexpr char HexDigits[] = "0123456789ABCDEF";
    const QByteArray bytes = string.toUtf8();
    QString encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Unsigned, because a negative char would make the shift below index outside HexDigits.
        // The letter é is the bytes C3 A9: 0xC3 >> 4 is 12, giving "C", and 0xC3 & 0xF is 3, so
        // the result is "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        const bool allowed = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                             (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                             byte == '~' || (keepSlash && byte == '/');
        if (allowed) {
            encoded += QChar(byte);
        } else {
            encoded += u'%';
            encoded += QChar(HexDigits[byte >> 4]);
            encoded += QChar(HexDigits[byte & 0xF]);
        }
    }
    return encoded;
}

} // namespace

QString VLAmazonS3Encoding::amazonS3QueryEncodedString(const QString &string)
{
    return amazonS3PercentEncoded(string, false);
}

QString VLAmazonS3Encoding::amazonS3PathEncodedString(const QString &string)
{
    return amazonS3PercentEncoded(string, true);
}
