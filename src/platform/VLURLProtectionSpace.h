#pragma once

#include <QString>
#include <QUrl>

// Where a log-in is asked for: scheme, host, port and realm. A credential answers its own protection space
// only, so a password given to one host, port or realm (or over https) is never sent to another.
struct VLURLProtectionSpace
{
    enum class AuthenticationMethod {
        HTTPBasic,   // a user name and a password asked for by an HTTP server
        ServerTrust, // whether to trust the server's certificate
    };

    QString scheme; // "http" or "https", lower case
    QString host;   // ASCII form, lower case
    int port = 0;   // the effective port: the scheme's default when the address names none
    QString realm;
    AuthenticationMethod authenticationMethod = AuthenticationMethod::HTTPBasic;

    // The space of an HTTP log-in at the address, for the realm.
    static VLURLProtectionSpace forURL(const QUrl &url, const QString &realm);

    bool receivesSecretsEncrypted() const { return scheme == QLatin1String("https"); }
    bool operator==(const VLURLProtectionSpace &other) const = default;
};
