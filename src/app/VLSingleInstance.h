#pragma once

#include "platform/VLError.h"

#include <QLocalServer>
#include <QObject>

// One running program per user: a second start reaches the first through a local socket in
// $XDG_RUNTIME_DIR and leaves; the first brings its window back.
class VLSingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit VLSingleInstance(QObject *parent = nullptr);

    // "velmor.socket" in $XDG_RUNTIME_DIR, or a per-user name in the temporary folder when it is not set.
    static QString serverPath();
    // Answers true when a running program took the request; a socket nobody listens on answers false.
    static bool askRunningInstanceToReopen();

    // Listens at serverPath(), replacing a socket that a program which ended uncleanly left behind.
    bool listen(VLError *error);

signals:
    void reopenRequested();

private:
    void answerConnection();

    QLocalServer m_server;
};
