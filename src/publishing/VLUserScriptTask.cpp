/*
 * Checks a script file before it may become a task, then runs it as a separate process and reports
 * how it ended. initWithURL() is the only way to a task: it tests the folder first and the file's
 * type, owner and permissions next, and stops at the first problem. executeWithArguments() does
 * not repeat these checks; it starts the process and returns, and the result arrives later through
 * the handler, either as a failed start or as an exit translated by endError().
 */
#include "VLUserScriptTask.h"

#include "model/VLLibraryManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

const QString VLUserScriptTask::ErrorDomain = QStringLiteral("VLUserScriptTask");

namespace {

QString userScriptTaskTr(const char *text)
{
    return QCoreApplication::translate("VLUserScriptTask", text);
}

QString refusedDescription(const QString &path)
{
    return userScriptTaskTr("The script \"%1\" cannot be run.").arg(QFileInfo(path).fileName());
}

VLError refused(VLUserScriptTask::ErrorCode code, const QString &path, const char *reason)
{
    return VLError::withDescription(VLUserScriptTask::ErrorDomain, code, refusedDescription(path),
                                    userScriptTaskTr(reason));
}

// The user scripts folder with every link resolved; empty when it cannot be had.
QString canonicalScriptsFolder()
{
    const QUrl folder = VLLibraryManager::sharedManager().userScriptsFolderURL();
    return folder.isEmpty() ? QString() : QDir(folder.toLocalFile()).canonicalPath();
}

// Why the file at the path may not be run, or a null error.
VLError problemWithScriptAtPath(const QString &path)
{
    struct stat status
    {
    };
    // lstat looks at a link itself and not at its target, so a link in the scripts folder fails
    // the regular file test below.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return VLError::fromErrno(errno, refusedDescription(path));
    if (!S_ISREG(status.st_mode))
        return refused(VLUserScriptTask::NotARegularFile, path, "It is not a regular file.");
    if (status.st_uid != ::geteuid())
        return refused(VLUserScriptTask::NotOwnedByUser, path, "It does not belong to you.");
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return refused(VLUserScriptTask::WritableByOthers, path, "Other users can change it.");
    // The owner's bit is the one that counts, since the file is known by now to belong to this
    // user.
    if ((status.st_mode & S_IXUSR) == 0)
        return refused(VLUserScriptTask::NotExecutable, path, "It is not executable.");
    return {};
}

// A crash is tested first because the exit code means nothing after one. A script that exits with
// 2 gives ExitedWithFailure with the 2 in its text; 0 gives the null error.
VLError endError(const QString &path, int exitCode, QProcess::ExitStatus exitStatus)
{
    const QString name = QFileInfo(path).fileName();
    if (exitStatus == QProcess::CrashExit)
        return VLError::withDescription(VLUserScriptTask::ErrorDomain, VLUserScriptTask::Crashed,
                                        userScriptTaskTr("The script \"%1\" crashed.").arg(name));
    if (exitCode != 0)
        return VLError::withDescription(
            VLUserScriptTask::ErrorDomain, VLUserScriptTask::ExitedWithFailure,
            userScriptTaskTr("The script \"%1\" ended with exit status %2.").arg(name).arg(exitCode));
    return {};
}

} // namespace

std::optional<VLUserScriptTask> VLUserScriptTask::initWithURL(const QUrl &url, VLError *error)
{
    const QString path = url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
    // The folder holding the file is compared with every link resolved, so neither ".." nor a linked
    // folder leads out of the scripts folder.
    const QString folder = canonicalScriptsFolder();
    // Both sides are canonical, and a folder that does not exist has an empty canonical path; the
    // empty test keeps two missing folders from matching. Equality, not a prefix, is asked for, so
    // a script in a subfolder is refused.
    if (path.isEmpty() || folder.isEmpty() ||
        QDir(QFileInfo(path).absolutePath()).canonicalPath() != folder) {
        VLError::set(error, refused(NotInScriptsFolder, path.isEmpty() ? url.toString() : path,
                                    "It is not in the scripts folder."));
        return std::nullopt;
    }
    const VLError problem = problemWithScriptAtPath(path);
    if (!problem.isNull()) {
        VLError::set(error, problem);
        return std::nullopt;
    }
    return VLUserScriptTask(path);
}

void VLUserScriptTask::executeWithArguments(const QStringList &arguments, CompletionHandler handler) const
{
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(m_scriptPath);
    process->setArguments(arguments);
    // A script that reads its input meets the end of file at once instead of waiting.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The handlers run after this call has returned, when the task may be gone, so they take
    // copies of the path and the handler.
    const QString path = m_scriptPath;
    // A process ends either by failing to start or by finishing, never both; each end releases it.
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, handler, path](QProcess::ProcessError failure) {
                         // A crash is reported here as well as through finished; passing it on
                         // would call the handler twice.
                         if (failure != QProcess::FailedToStart)
                             return;
                         handler(VLError::withDescription(
                             ErrorDomain, FailedToStart,
                             userScriptTaskTr("The script \"%1\" could not be started.")
                                 .arg(QFileInfo(path).fileName()),
                             process->errorString()));
                         // Deleted later because this code runs inside a signal of the process
                         // itself.
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, handler, path](int exitCode, QProcess::ExitStatus exitStatus) {
                         handler(endError(path, exitCode, exitStatus));
                         process->deleteLater();
                     });
    process->start();
}
