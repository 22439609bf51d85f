#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The Blogger account's OAuth 2 authorisation as the sign-in keeps it in the secret store: the generic item
// "Velmor: Google Blogger", account "Velmor", whose value is the JSON object {"access_token",
// "refresh_token", "expires_at" (ISO 8601, UTC), "email", "scope"}. The weblog page's Google sign-in writes
// it and its sign-out deletes it; the Blogger connection reads it before every operation and stores it again
// after a refresh.
class VLBloggerAuthorization
{
public:
    static const QString KeychainService;
    static const QString KeychainAccount;

    QString accessToken;
    QString refreshToken;
    // When the access token stops being accepted; null when unknown.
    QDateTime expiresAt;
    QString email;
    QString scope;

    // The stored authorisation; none (signed out) when there is no item or its value is not the JSON above.
    static std::optional<VLBloggerAuthorization> authorizationFromKeychain();
    static std::optional<VLBloggerAuthorization> authorizationWithJSONData(const QByteArray &data);
    QByteArray JSONData() const;
    // Stores it under the item above; NO when the secret store refused.
    bool storeInKeychain() const;
    // Deletes the item: the account is signed out.
    static void removeFromKeychain();

    // Whether requests can be authorised: a refresh token, or an access token not yet expired.
    bool canAuthorize(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    // Whether the access token must be refreshed before a request: none, or expired.
    bool accessTokenHasExpired(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
};
