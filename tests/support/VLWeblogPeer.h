#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include "VLPeerSuite.h"

#include <gtest/gtest.h>

// A MetaWeblog weblog of our own on 127.0.0.1 (weblog_peer.py run by Debian's Python): the seven methods
// of the weblog connection over an in-memory blog, with answers chosen by the address's path (see
// Mode). It records every call as Python's xmlrpc.client.loads read it, types included. Killed by its
// own process id when destroyed.
class VLWeblogPeer
{
public:
    enum class Mode { Blog, Fault, Status404, Status500, HTML, Empty, Delay, RedirectAway };

    static const QString UserName;
    static const QString Password;

    VLWeblogPeer() = default;
    ~VLWeblogPeer();
    VLWeblogPeer(const VLWeblogPeer &) = delete;
    VLWeblogPeer &operator=(const VLWeblogPeer &) = delete;

    bool start(QString *problem);
    // The endpoint giving that answer.
    QUrl endpointURL(Mode mode = Mode::Blog) const;
    // The blog's home page address, with its trailing "/".
    QUrl siteURL() const;
    // Adds posts to the blog directly, titled as given (an empty title too) or, without one, "Filler N";
    // answers their post IDs, none when the peer did not take them. The blog refuses to delete a post titled "Protected".
    QStringList seedPosts(int count, const QString &title = {});

    // The calls so far, oldest first: "path", "headers", "method" and "params" (each {"type", "value"}).
    QList<QJsonObject> requests() const;
    QString logs();

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
};

// A test fixture whose suite shares one MetaWeblog peer.
template <typename Base = ::testing::Test> using VLWeblogPeerSuite = VLPeerSuite<Base, VLWeblogPeer>;
