/*
 * Turns the account's tokens into one JSON object and back, keeps that object as a single keychain
 * item, and judges whether the tokens can still be used. Reading is all or nothing: a member of
 * the wrong type or an unreadable date voids the whole value, while a missing member is merely
 * empty.
 */
#include "VLBloggerAuthorization.h"

#include "servers/VLKeychainHelpers.h"

#include <QJsonDocument>
#include <QJsonObject>

const QString VLBloggerAuthorization::KeychainService = QStringLiteral("Velmor: Google Blogger");
const QString VLBloggerAuthorization::KeychainAccount = QStringLiteral("Velmor");

namespace {

// A member that must be a string when present; none when it has another type.
std::optional<QString> optionalJSONString(const QJsonObject &object, const char *key)
{
    // Missing and null members become an empty string, so the caller can tell "not given" from
    // "wrong type".
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return QString();
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<VLBloggerAuthorization> VLBloggerAuthorization::authorizationFromKeychain()
{
    const QString stored = VLKeychainGenericPassword(KeychainService, KeychainAccount);
    if (stored.isEmpty())
        return std::nullopt;
    return authorizationWithJSONData(stored.toUtf8());
}

std::optional<VLBloggerAuthorization>
VLBloggerAuthorization::authorizationWithJSONData(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto access = optionalJSONString(object, "access_token");
    const auto refresh = optionalJSONString(object, "refresh_token");
    const auto expires = optionalJSONString(object, "expires_at");
    const auto email = optionalJSONString(object, "email");
    const auto scope = optionalJSONString(object, "scope");
    if (!access || !refresh || !expires || !email || !scope)
        return std::nullopt;
    VLBloggerAuthorization authorization;
    authorization.accessToken = *access;
    authorization.refreshToken = *refresh;
    // An empty date leaves expiresAt invalid, which accessTokenHasExpired takes as no known end.
    if (!expires->isEmpty()) {
        authorization.expiresAt = QDateTime::fromString(*expires, Qt::ISODate);
        if (!authorization.expiresAt.isValid())
            return std::nullopt;
    }
    authorization.email = *email;
    authorization.scope = *scope;
    return authorization;
}

QByteArray VLBloggerAuthorization::JSONData() const
{
    // The expiry is converted to UTC so that the text names the same moment wherever it is read
    // back. Qt::ISODate writes whole seconds; milliseconds are dropped.
    const QJsonObject object{
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("expires_at"),
         expiresAt.isValid() ? expiresAt.toUTC().toString(Qt::ISODate) : QString()},
        {QStringLiteral("email"), email},
        {QStringLiteral("scope"), scope},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool VLBloggerAuthorization::storeInKeychain() const
{
    return VLKeychainSetGenericPassword(KeychainService, KeychainAccount, QString::fromUtf8(JSONData()));
}

void VLBloggerAuthorization::removeFromKeychain()
{
    VLKeychainRemoveGenericPassword(KeychainService, KeychainAccount);
}

bool VLBloggerAuthorization::canAuthorize(const QDateTime &now) const
{
    // A refresh token is enough even when the access token has expired, since it can fetch a new
    // one. Without it, the access token must still be valid.
    return !refreshToken.isEmpty() || (!accessToken.isEmpty() && !accessTokenHasExpired(now));
}

bool VLBloggerAuthorization::accessTokenHasExpired(const QDateTime &now) const
{
    // The end itself counts as expired: a token with expiresAt 12:00:00 is refused at 12:00:00. A
    // token without a known end counts as valid.
    return accessToken.isEmpty() || (expiresAt.isValid() && expiresAt <= now);
}
