#pragma once

#include "platform/VLError.h"

#include <QLocalServer>
#include <QObject>
#include <QStringList>

// One running program per user: a second start reaches the first through a local socket in
// $XDG_RUNTIME_DIR, hands it its files and links and leaves; the first brings its window back when there
// are none. A request is a JSON object {"files": [...], "links": [...]} after its length as four bytes in
// network order, at most MaximumRequestLength bytes; only the user may connect.
class VLSingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit VLSingleInstance(QObject *parent = nullptr);

    // "velmor.socket" in $XDG_RUNTIME_DIR, or a per-user name in the temporary folder when it is not set.
    static QString serverPath();

    enum Answer { Taken, NotRunning, TooLong };
    // Hands the files (made absolute here) and the links to a running program; with neither it is asked
    // to come to the front. A socket nobody listens on answers NotRunning.
    static Answer askRunningInstanceToOpen(const QStringList &filePaths, const QStringList &links);

    static constexpr qint64 MaximumRequestLength = 256 * 1024;

    // Listens at serverPath(), replacing a socket that a program which ended uncleanly left behind.
    bool listen(VLError *error);

signals:
    void reopenRequested();
    void openRequested(const QStringList &filePaths, const QStringList &links);

private:
    void answerConnection();

    QLocalServer m_server;
};
