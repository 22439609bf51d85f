#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The Google OAuth 2 authorisation of the Blogger account the user signed in with. It lives only in the
// secret store, as one generic item (service "Velmor: Google Blogger", account "Velmor") whose value is a
// JSON object: "access_token", "refresh_token", "token_type", "scope", "expires_at" (ISO 8601, UTC) and
// "email". The weblog page writes it when the user signs in; the Blogger connection reads it.
struct VLBloggerAuthorization
{
    static const QString KeychainService;
    static const QString KeychainAccount;

    QString accessToken;
    QString refreshToken;
    QString tokenType;
    QString scope;
    QDateTime expirationDate;
    // The signed-in account's address, from the user-info endpoint.
    QString email;

    QByteArray JSONData() const;
    // None unless the data is a JSON object with an access token.
    static std::optional<VLBloggerAuthorization> fromJSONData(const QByteArray &data);

    // The stored authorisation; none when nothing (readable) is stored.
    static std::optional<VLBloggerAuthorization> storedAuthorization();
    // Replaces the stored one; NO when the secret store refused it.
    bool store() const;
    static void removeStoredAuthorization();
};
