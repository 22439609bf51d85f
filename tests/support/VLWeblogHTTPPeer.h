#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include "VLPeerSuite.h"

// A weblog's HTTP service of our own on loopback, run by Debian's Python: the Atom publishing weblog of
// atom_peer.py (with a second listener on 127.0.0.2), or Blogger's API with Google's sign-in (authorization
// page, token and user-info addresses) of blogger_peer.py. Each records every request; modes are set through
// its "/control" address. Killed by its own process id when destroyed.
class VLWeblogHTTPPeer
{
public:
    enum class Kind { Atom, Blogger };

    // The Atom weblog's log-in.
    static const QString UserName;
    static const QString Password;
    // What the Blogger peer's token address accepts, and the access token valid when it starts.
    static const QString ClientID;
    static const QString ClientSecret;
    static const QString RefreshToken;
    static const QString AccessToken;
    // The address of the account that signs in on the Blogger peer.
    static const QString Email;

    explicit VLWeblogHTTPPeer(Kind kind) : m_kind(kind) {}
    ~VLWeblogHTTPPeer();
    VLWeblogHTTPPeer(const VLWeblogHTTPPeer &) = delete;
    VLWeblogHTTPPeer &operator=(const VLWeblogHTTPPeer &) = delete;

    bool start(QString *problem);
    // http://host:port/path.
    QUrl url(const QString &path, const QString &host = QStringLiteral("127.0.0.1")) const;
    // Sends "/control?query"; false when the peer did not answer 200.
    bool control(const QString &query);
    // The requests so far, oldest first: "method", "path", "headers", "body" (and "server" for Atom).
    QList<QJsonObject> requests() const;
    QString logs();

private:
    Kind m_kind;
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
};

// A test fixture whose suite shares one peer of the kind.
template <VLWeblogHTTPPeer::Kind kind>
using VLWeblogHTTPPeerSuite = VLPeerSuite<::testing::Test, VLWeblogHTTPPeer, kind>;
