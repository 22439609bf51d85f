#pragma once

#include "VLError.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <mutex>

// The application log: one line per message, written to standard error and to "Velmor.log" in the
// user's XDG state folder. The log holds hosts, user names and paths: its folder is 0700, its file 0600.
class VLLog
{
public:
    // "Velmor" below $XDG_STATE_HOME (default ~/.local/state); made when the log file is first opened.
    static QString applicationLogDirectory();
    // "Velmor.log" in that folder.
    static QString applicationLogFile();
    // Sends what anything in the process writes to descriptor 2 (libraries, Qt's messages) into the file
    // at the path; each logged line still reaches the standard error the program started with as well. A
    // failure is said once on standard error and leaves descriptor 2 alone.
    static bool redirectStandardErrorToFileAtPath(const QString &path, VLError *error = nullptr);

    // Fills the printf-style placeholders of the format ("%@", "%ld", "%d", ...) in order with the arguments.
    static QString format(const QString &format, const QStringList &arguments);

    template <typename... Args> static void log(const char *format, const Args &...arguments)
    {
        write(VLLog::format(QString::fromUtf8(format), QStringList{toText(arguments)...}));
    }

    static void write(const QString &line);

    // Receivers of every logged line besides the log itself; for tests. Answers a token for removal.
    static int addObserver(std::function<void(const QString &)> observer);
    static void removeObserver(int token);

    static QString toText(const QString &value) { return value; }
    static QString toText(const char *value) { return QString::fromUtf8(value); }
    static QString toText(const QUrl &value)
    {
        return value.isLocalFile() ? value.toLocalFile() : value.toString();
    }
    static QString toText(const VLError &value) { return value.toString(); }
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
    static QString toText(Number value)
    {
        return QString::number(value);
    }
};

// Collects the lines logged while it lives.
class VLLogCapture
{
public:
    VLLogCapture();
    ~VLLogCapture();
    VLLogCapture(const VLLogCapture &) = delete;
    VLLogCapture &operator=(const VLLogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &line) const;

private:
    int m_token;
    mutable std::mutex m_mutex;
    QStringList m_lines;
};
