#pragma once

#include "platform/VLURLRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A token of OAuth 1.0a: a request token or an access token, with its secret.
struct VLOAuthToken
{
    QString key;
    QString secret;

    // The token of a token endpoint's form-encoded answer ("oauth_token", "oauth_token_secret"); none
    // without a key.
    static std::optional<VLOAuthToken> tokenFromFormEncodedBody(const QByteArray &body);
    // The same form, as the secret store keeps the token.
    QString formEncodedString() const;
};

// Signs requests with OAuth 1.0a (RFC 5849): HMAC-SHA1, no realm, "oauth_version" "1.0", a fresh nonce
// and timestamp per request. The query items and the form parameters take part in the signature; the form
// parameters of a POST become its form-encoded body, except protocol parameters ("oauth_verifier"), which
// go with the others into the Authorization header: a service may take protocol parameters from one place
// only. Holds no state besides the consumer.
class VLOAuthSigner
{
public:
    using Parameters = QList<std::pair<QString, QString>>;

    VLOAuthSigner(QString consumerKey, QString consumerSecret);

    // Adds the Authorization header, signed with the consumer and the token (when given), and writes the
    // parameters of a POST as its body.
    void prepareRequest(VLURLRequest &request, const std::optional<VLOAuthToken> &token,
                        const Parameters &parameters = {}) const;

    // The steps of the signature, for the tests: RFC 3986 percent-encoding, and the signature of a request
    // whose parameters (the oauth ones included) are given.
    static QByteArray percentEncode(const QString &text);
    static QByteArray signatureBaseString(const QByteArray &method, const QUrl &url, const Parameters &parameters);
    QByteArray signature(const QByteArray &baseString, const QString &tokenSecret) const;

private:
    QString m_consumerKey;
    QString m_consumerSecret;
};
