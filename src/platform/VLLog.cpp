#include "VLLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <cstdio>

namespace {

struct LogState
{
    std::mutex mutex;
    QFile file;
    bool fileTried = false;
    int nextToken = 1;
    QMap<int, std::function<void(const QString &)>> observers;
};

// Never destroyed, so that lines logged while the program exits still have somewhere to go.
LogState &state()
{
    static LogState *s = new LogState;
    return *s;
}

QString logFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Velmor");
}

} // namespace

QString VLLog::format(const QString &format, const QStringList &arguments)
{
    static const QRegularExpression placeholder(QStringLiteral("%(@|l{0,2}[dui]|%)"));
    QString result;
    result.reserve(format.size());
    qsizetype last = 0;
    qsizetype next = 0;
    auto it = placeholder.globalMatch(format);
    while (it.hasNext()) {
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
    std::fprintf(stderr, "Velmor: %s\n", bytes.constData());
    if (!s.fileTried) {
        s.fileTried = true;
        const QString folder = logFolder();
        QDir().mkpath(folder);
        s.file.setFileName(folder + QStringLiteral("/Velmor.log"));
        if (!s.file.open(QIODevice::Append | QIODevice::Text))
            std::fprintf(stderr, "Velmor: cannot open the log file %s\n", qPrintable(s.file.fileName()));
    }
    if (s.file.isOpen()) {
        s.file.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + bytes + '\n');
        s.file.flush();
    }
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
    VLLog::removeObserver(m_token);
}

QStringList VLLogCapture::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool VLLogCapture::contains(const QString &line) const
{
    return lines().contains(line);
}
