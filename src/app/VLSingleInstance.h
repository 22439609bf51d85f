#pragma once

#include "platform/VLError.h"

#include <QLocalServer>
#include <QObject>
#include <QUrl>

// One running program per user: a second start reaches the first through a local socket in
// $XDG_RUNTIME_DIR and leaves; the first brings its window back, or opens the link the second was started
// with. Each request is one line of at most MaximumRequestLength bytes; only the user may connect.
class VLSingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit VLSingleInstance(QObject *parent = nullptr);

    // "velmor.socket" in $XDG_RUNTIME_DIR, or a per-user name in the temporary folder when it is not set.
    static QString serverPath();
    // Answers true when a running program took the request; a socket nobody listens on answers false.
    static bool askRunningInstanceToReopen();
    // The same for a link the running program is to open ("x-velmor-tw" links); false for a link too long
    // for one request.
    static bool askRunningInstanceToOpenURL(const QUrl &url);

    static constexpr qint64 MaximumRequestLength = 4096;

    // Listens at serverPath(), replacing a socket that a program which ended uncleanly left behind.
    bool listen(VLError *error);

signals:
    void reopenRequested();
    void openURLRequested(const QUrl &url);

private:
    void answerConnection();

    QLocalServer m_server;
};
