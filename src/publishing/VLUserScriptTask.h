#pragma once

#include "platform/VLError.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// A program of the user's own that runs after publishing. The feed names it by an address that other
// computers sync and imported feed documents bring along, so only a file the user put into the user scripts
// folder, and that no one else can change, is run; and it is started directly, never through a shell.
class VLUserScriptTask
{
public:
    static const QString ErrorDomain;
    enum ErrorCode : qint64 {
        NotInScriptsFolder = 1,
        NotARegularFile = 2,
        NotOwnedByUser = 3,
        WritableByOthers = 4,
        NotExecutable = 5,
        FailedToStart = 6,
        Crashed = 7,
        ExitedWithFailure = 8,
    };
    // Called once the program has ended: a null error when it exited with status 0.
    using CompletionHandler = std::function<void(const VLError &error)>;

    // The task for the file at the URL when it is a regular file (a link is not) directly inside the user
    // scripts folder, owned by this user, executable by them and writable by neither group nor others.
    // Otherwise none, with the reason.
    static std::optional<VLUserScriptTask> initWithURL(const QUrl &url, VLError *error);

    const QString &scriptPath() const { return m_scriptPath; }

    // Starts the program with exactly these arguments, each handed over as it is; it reads nothing and its
    // output is discarded. Returns at once: the application object keeps the process until it ends, then
    // calls the handler on the main thread. A program still running when the application object goes is
    // stopped with it. Main thread.
    void executeWithArguments(const QStringList &arguments, CompletionHandler handler) const;

private:
    explicit VLUserScriptTask(QString scriptPath) : m_scriptPath(std::move(scriptPath)) {}

    QString m_scriptPath;
};
