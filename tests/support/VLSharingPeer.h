#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class QProcess;

// A Twitter and bit.ly service of our own on 127.0.0.1 (sharing_peer.py run by Debian's Python) that checks
// every OAuth 1.0a signature with oauthlib, refuses repeated nonces and records every request. Killed when
// destroyed.
class VLSharingPeer
{
public:
    static constexpr const char *ConsumerKey = "testConsumerKey0123456789";
    static constexpr const char *ConsumerSecret = "testConsumerSecret0123456789012345678901234";
    static constexpr const char *RequestTokenKey = "requestTokenKey0123456789";
    static constexpr const char *Verifier = "verifier0123";

    VLSharingPeer() = default;
    ~VLSharingPeer();
    VLSharingPeer(const VLSharingPeer &) = delete;
    VLSharingPeer &operator=(const VLSharingPeer &) = delete;

    // Starts the peer; false with the reason in problem.
    bool start(QString *problem);
    QUrl url() const;
    // The answers of the next requests (see the script).
    void setMode(const QJsonObject &mode);
    QList<QJsonObject> requests() const;
    // The "status" of every update posted, in order.
    QStringList postedStatuses() const;

private:
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
};
