#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// Google's sign-in and Blogger's blog list of our own on 127.0.0.1 (google_peer.py run by Debian's Python):
// an authorization page that redirects to the redirect address with a code and the state, a token endpoint
// that checks the PKCE verifier against the challenge, a user-info endpoint and "/users/self/blogs". It
// records every request. Killed by its own process id when destroyed.
class VLGooglePeer
{
public:
    static const QString ClientID;
    static const QString Email;

    VLGooglePeer() = default;
    ~VLGooglePeer();
    VLGooglePeer(const VLGooglePeer &) = delete;
    VLGooglePeer &operator=(const VLGooglePeer &) = delete;

    bool start(QString *problem);
    // The address of the path on the peer ("/auth", "/auth-wrongstate", "/token", "/token-notjson",
    // "/userinfo", "/blogger/v3").
    QUrl url(const QString &path) const;
    // The requests so far, oldest first: "method", "path" and "query" or "form".
    QList<QJsonObject> requests() const;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
};
