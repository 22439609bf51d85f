#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class QProcess;

// A ping service of our own on 127.0.0.1 (ping_peer.py run by Debian's Python): XML-RPC
// weblogUpdates.ping and weblogUpdates.extendedPing, and answers that refuse a ping. It records every
// request it gets. Killed when destroyed.
class VLPingPeer
{
public:
    enum class Answer { Accept, Flerror, Fault, Status500, NotXML };

    struct Request
    {
        QString path;
        QByteArray contentType;
        QByteArray body;
    };

    VLPingPeer();
    ~VLPingPeer();
    VLPingPeer(const VLPingPeer &) = delete;
    VLPingPeer &operator=(const VLPingPeer &) = delete;

    // Starts the peer and learns its port. False with the reason in problem.
    bool start(QString *problem);
    void kill();

    // The address at which the peer gives that answer.
    QUrl url(Answer answer = Answer::Accept) const;
    // An address on 127.0.0.1 that refuses connections: its port is held bound, never listened on.
    QUrl closedPortURL() const;

    // The requests recorded so far, in the order they came.
    QList<Request> requests() const;
    // The peer's own output, for printing when a test fails.
    QString logs() const;

private:
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    int m_closedSocket = -1;
    quint16 m_closedPort = 0;
    std::unique_ptr<QProcess> m_process;
    QString m_output;
};
