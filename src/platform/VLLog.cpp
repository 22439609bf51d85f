/*
 * Writes log lines to the console and to a private file, then hands them to the registered
 * observers. One process-wide state, guarded by a mutex, holds both descriptors, the current path
 * and the observers. Logging opens the default file on first use unless a redirect has already
 * chosen another. A redirect first keeps a duplicate of the original standard error, so console
 * output survives the switch. The capture class is itself an observer that stores lines until it
 * is destroyed.
 */
#include "VLLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct LogState
{
    // Guards the fields below. It is not recursive, so code running with it held must not call
    // back into the log.
    std::mutex mutex;
    int fileDescriptor = -1;
    QString filePath;
    // The standard error the program started with; a duplicate once descriptor 2 goes to the log file.
    int consoleDescriptor = STDERR_FILENO;
    // Set by the first failed open and not cleared: write() then stops trying the default file,
    // while a redirect still tries its own path.
    bool failureReported = false;
    int nextToken = 1;
    QMap<int, std::function<void(const QString &)>> observers;
};

// Never destroyed, so that lines logged while the program exits still have somewhere to go.
LogState &state()
{
    static LogState *s = new LogState;
    return *s;
}

// A write may take fewer bytes than asked, so the loop resumes where it stopped. An interrupted
// call is retried; another failure drops the rest.
void writeAll(int descriptor, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += n;
    }
}

// Opens (or keeps) the log file at the path; the folder holding it is made private to the user. Called
// with the state locked.
bool openLogFile(LogState &s, const QString &path, VLError *error)
{
    if (s.fileDescriptor >= 0 && s.filePath == path)
        return true;
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray folderBytes = QFile::encodeName(folder);
    const QByteArray pathBytes = QFile::encodeName(path);
    int descriptor = -1;
    // O_APPEND sends each write to the current end of the file, so separate writers do not
    // overwrite one another.
    if (QDir().mkpath(folder) && ::chmod(folderBytes.constData(), 0700) == 0)
        descriptor = ::open(pathBytes.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // A file left by an older build may be readable by others.
    if (descriptor < 0 || ::fchmod(descriptor, 0600) != 0) {
        // Saved first, because close() may change errno.
        const int errnum = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        VLError::set(error,
                     VLError::fromErrno(errnum, QStringLiteral("Cannot open the log file %1.").arg(path)));
        if (!s.failureReported) {
            s.failureReported = true;
            writeAll(s.consoleDescriptor, "Velmor: cannot open the log file " + pathBytes + ": " +
                                              QByteArray(std::strerror(errnum)) + '\n');
        }
        return false;
    }
    // The old file is closed only once the new one is ready, so a failed open leaves logging where
    // it was.
    if (s.fileDescriptor >= 0)
        ::close(s.fileDescriptor);
    s.fileDescriptor = descriptor;
    s.filePath = path;
    return true;
}

} // namespace

QString VLLog::applicationLogDirectory()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Velmor");
}

QString VLLog::applicationLogFile()
{
    return applicationLogDirectory() + QStringLiteral("/Velmor.log");
}

bool VLLog::redirectStandardErrorToFileAtPath(const QString &path, VLError *error)
{
    LogState &s = state();
    std::lock_guard lock(s.mutex);
    if (!openLogFile(s, path, error))
        return false;
    // Only the first redirect duplicates descriptor 2; by the next one it is the log file, and the
    // console would be lost. The minimum of 3 keeps the duplicate off the standard descriptors.
    if (s.consoleDescriptor == STDERR_FILENO) {
        const int console = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (console < 0) {
            VLError::set(error, VLError::fromErrno(errno, QStringLiteral("Cannot keep the standard error.")));
            return false;
        }
        s.consoleDescriptor = console;
    }
    // Buffered text must leave while descriptor 2 still leads to its old destination.
    std::fflush(stderr);
    if (::dup2(s.fileDescriptor, STDERR_FILENO) < 0) {
        VLError::set(error, VLError::fromErrno(errno, QStringLiteral("Cannot redirect the standard error.")));
        return false;
    }
    return true;
}

QString VLLog::format(const QString &format, const QStringList &arguments)
{
    // Other forms, such as "%s" or "%5d", do not match and are copied unchanged.
    static const QRegularExpression placeholder(QStringLiteral("%(@|l{0,2}[dui]|%)"));
    QString result;
    result.reserve(format.size());
    qsizetype last = 0;
    qsizetype next = 0;
    auto it = placeholder.globalMatch(format);
    while (it.hasNext()) {
        // "Read %d%%" with "40" matches at 5 to 7 and 7 to 9, giving "Read 40%". "%%" uses up no
        // argument, missing arguments become "(null)" and surplus ones are ignored.
        const auto match = it.next();
        result += QStringView(format).mid(last, match.capturedStart() - last);
        if (match.captured(1) == QLatin1String("%"))
            result += QLatin1Char('%');
        else
            result += next < arguments.size() ? arguments.at(next++) : QStringLiteral("(null)");
        last = match.capturedEnd();
    }
    result += QStringView(format).mid(last);
    return result;
}

void VLLog::write(const QString &line)
{
    LogState &s = state();
    std::lock_guard lock(s.mutex);
    const QByteArray bytes = line.toUtf8();
    writeAll(s.consoleDescriptor, "Velmor: " + bytes + '\n');
    if (s.fileDescriptor < 0 && !s.failureReported)
        openLogFile(s, applicationLogFile(), nullptr);
    if (s.fileDescriptor >= 0)
        writeAll(s.fileDescriptor,
                 QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + bytes + '\n');
    // Runs in token order, which is the order of adding, with the mutex still held.
    for (const auto &observer : std::as_const(s.observers))
        observer(line);
}

int VLLog::addObserver(std::function<void(const QString &)> observer)
{
    LogState &s = state();
    std::lock_guard lock(s.mutex);
    const int token = s.nextToken++;
    s.observers.insert(token, std::move(observer));
    return token;
}

void VLLog::removeObserver(int token)
{
    LogState &s = state();
    std::lock_guard lock(s.mutex);
    // Waits for a write() in progress, so the observer is not running once this returns.
    s.observers.remove(token);
}

VLLogCapture::VLLogCapture()
    : m_token(VLLog::addObserver([this](const QString &line) {
          std::lock_guard lock(m_mutex);
          m_lines.append(line);
      }))
{
}

VLLogCapture::~VLLogCapture()
{
    // Must come before the members go, since the observer writes to them.
    VLLog::removeObserver(m_token);
}

QStringList VLLogCapture::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool VLLogCapture::contains(const QString &line) const
{
    // Matches a whole line exactly, not a part of one.
    return lines().contains(line);
}
