/*
 * Signs a request in place and converts tokens to and from their form-encoded text. Signing
 * gathers the protocol parameters, the caller's parameters and the URL's query items into one base
 * string, hashes it with both secrets, and writes the result into the Authorization header. The
 * method and URL must be final before prepareRequest, because changing either afterwards
 * invalidates the signature.
 */
#include "VLOAuthSigner.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <algorithm>

namespace {

QByteArray oauthNonce()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // The 16 bytes are filled as four 32-bit words, which leaves none uninitialized and gives 32
    // hex digits.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

// The URL without query and fragment, scheme and host in lower case, the port only when not the default.
QByteArray baseStringURI(const QUrl &url)
{
    QUrl base = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    base.setScheme(base.scheme().toLower());
    base.setHost(base.host().toLower());
    // Port -1 means no explicit port in QUrl, so https with port 443 signs the same as https
    // without a port.
    if ((base.scheme() == QLatin1String("http") && base.port() == 80) ||
        (base.scheme() == QLatin1String("https") && base.port() == 443))
        base.setPort(-1);
    if (base.path().isEmpty())
        base.setPath(QStringLiteral("/"));
    return base.toEncoded();
}

} // namespace

std::optional<VLOAuthToken> VLOAuthToken::tokenFromFormEncodedBody(const QByteArray &body)
{
    QString text = QString::fromUtf8(body).trimmed();
    // QUrlQuery does not read '+' as a space, so this is done before decoding; a real plus arrives
    // as %2B and survives.
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QUrlQuery query(text);
    VLOAuthToken token{query.queryItemValue(QStringLiteral("oauth_token"), QUrl::FullyDecoded),
                       query.queryItemValue(QStringLiteral("oauth_token_secret"), QUrl::FullyDecoded)};
    if (token.key.isEmpty())
        return std::nullopt;
    return token;
}

QString VLOAuthToken::formEncodedString() const
{
    // Both values go into one arg() call: an encoded key may contain "%2B", whose "%2" a second,
    // chained arg() would take for a placeholder.
    return QStringLiteral("oauth_token=%1&oauth_token_secret=%2")
        .arg(QString::fromLatin1(VLOAuthSigner::percentEncode(key)),
             QString::fromLatin1(VLOAuthSigner::percentEncode(secret)));
}

VLOAuthSigner::VLOAuthSigner(QString consumerKey, QString consumerSecret)
    : m_consumerKey(std::move(consumerKey)), m_consumerSecret(std::move(consumerSecret))
{
}

QByteArray VLOAuthSigner::percentEncode(const QString &text)
{
    return text.toUtf8().toPercentEncoding();
}

QByteArray VLOAuthSigner::signatureBaseString(const QByteArray &method, const QUrl &url,
                                              const Parameters &parameters)
{
    QList<std::pair<QByteArray, QByteArray>> encoded;
    for (const auto &[name, value] : parameters)
        encoded.append({percentEncode(name), percentEncode(value)});
    const QUrlQuery query(url);
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
        encoded.append({percentEncode(name), percentEncode(value)});
    // The order is that of the encoded bytes, by name and then by value, so repeated names are
    // kept and still come out in a fixed order.
    std::sort(encoded.begin(), encoded.end());
    QByteArray normalized;
    for (const auto &[name, value] : std::as_const(encoded)) {
        if (!normalized.isEmpty())
            normalized += '&';
        normalized += name + '=' + value;
    }
    // The values are encoded a second time here: a space is already %20 and becomes %2520, while
    // the two '&' between the three parts stay bare.
    return method.toUpper() + '&' + QByteArray(baseStringURI(url)).toPercentEncoding() + '&' +
           normalized.toPercentEncoding();
}

QByteArray VLOAuthSigner::signature(const QByteArray &baseString, const QString &tokenSecret) const
{
    // The '&' stays even without a token secret, so a consumer secret "abc" alone gives the key
    // "abc&".
    const QByteArray key = percentEncode(m_consumerSecret) + '&' + percentEncode(tokenSecret);
    return QMessageAuthenticationCode::hash(baseString, key, QCryptographicHash::Sha1).toBase64();
}

void VLOAuthSigner::prepareRequest(VLURLRequest &request, const std::optional<VLOAuthToken> &token,
                                   const Parameters &parameters) const
{
    Parameters oauth{
        {QStringLiteral("oauth_consumer_key"), m_consumerKey},
        {QStringLiteral("oauth_nonce"), QString::fromLatin1(oauthNonce())},
        {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
        {QStringLiteral("oauth_timestamp"), QString::number(QDateTime::currentSecsSinceEpoch())},
        {QStringLiteral("oauth_version"), QStringLiteral("1.0")},
    };
    if (token)
        oauth.append({QStringLiteral("oauth_token"), token->key});
    Parameters form;
    for (const auto &parameter : parameters)
        (parameter.first.startsWith(QLatin1String("oauth_")) ? oauth : form).append(parameter);
    // The signature covers all the other parameters but not itself, so it is computed before
    // oauth_signature is appended.
    const QByteArray baseString = signatureBaseString(request.method, request.url, oauth + form);
    oauth.append({QStringLiteral("oauth_signature"),
                  QString::fromLatin1(signature(baseString, token ? token->secret : QString()))});

    QByteArray header = "OAuth ";
    for (qsizetype i = 0; i < oauth.size(); ++i) {
        if (i > 0)
            header += ", ";
        header += percentEncode(oauth.at(i).first) + "=\"" + percentEncode(oauth.at(i).second) + '"';
    }
    request.setHeader("Authorization", header);

    if (!form.isEmpty() && request.method == "POST") {
        QByteArray body;
        for (const auto &[name, value] : std::as_const(form)) {
            if (!body.isEmpty())
                body += '&';
            // The body uses the same encoding as the signature, so the service decodes exactly the
            // values that were signed.
            body += percentEncode(name) + '=' + percentEncode(value);
        }
        request.body = body;
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    }
}
