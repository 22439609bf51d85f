#include "VLExceptionHandler.h"

#include "model/VLApplicationInfo.h"
#include "platform/VLLog.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Everything the signal handler touches is prepared by install(): in the handler only async-signal-safe
// calls are allowed (open, write, close, time, raise), so no allocation, no Qt, no stdio.
constexpr std::size_t PathCapacity = 4096;
char recordPath[PathCapacity];
char buildText[256];
volatile std::sig_atomic_t recordWritten = 0;
// Lets the handler run when the crash is a stack overflow.
alignas(16) char alternateStack[64 * 1024];

std::terminate_handler previousTerminateHandler = nullptr;
QtMessageHandler previousMessageHandler = nullptr;

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

const char *signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// A fixed-size text built without allocating; what does not fit is cut off.
class RecordText
{
public:
    void append(const char *text)
    {
        while (*text && m_length < sizeof m_data)
            m_data[m_length++] = *text++;
    }
    void append(const RecordText &text)
    {
        for (std::size_t i = 0; i < text.m_length && m_length < sizeof m_data; ++i)
            m_data[m_length++] = text.m_data[i];
    }
    void appendNumber(unsigned long long value, int minimumDigits = 1)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0 || count < minimumDigits);
        while (count > 0) {
            const char digit[2] = {digits[--count], '\0'};
            append(digit);
        }
    }
    // ISO 8601 in UTC; gmtime is not async-signal-safe, so the calendar date is computed here.
    void appendUTCTime(std::time_t now)
    {
        const auto seconds = static_cast<unsigned long long>(now);
        const unsigned long long days = seconds / 86400;
        const unsigned long long secondOfDay = seconds % 86400;
        // Days since 1970-01-01 to a Gregorian date (H. Hinnant's civil_from_days, for dates after 1970).
        const unsigned long long z = days + 719468;
        const unsigned long long era = z / 146097;
        const unsigned long long dayOfEra = z - era * 146097;
        const unsigned long long yearOfEra =
            (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const unsigned long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const unsigned long long monthIndex = (5 * dayOfYear + 2) / 153;
        const unsigned long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
        const unsigned long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
        const unsigned long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
        appendNumber(year, 4);
        append("-");
        appendNumber(month, 2);
        append("-");
        appendNumber(day, 2);
        append("T");
        appendNumber(secondOfDay / 3600, 2);
        append(":");
        appendNumber(secondOfDay / 60 % 60, 2);
        append(":");
        appendNumber(secondOfDay % 60, 2);
        append("Z");
    }
    const char *data() const { return m_data; }
    std::size_t length() const { return m_length; }

private:
    char m_data[2048];
    std::size_t m_length = 0;
};

// Async-signal-safe. The first record of a dying process wins: an uncaught exception ends in abort(),
// whose SIGABRT must not replace the record that names the exception.
void writeRecord(const RecordText &cause)
{
    if (recordWritten || recordPath[0] == '\0')
        return;
    recordWritten = 1;
    RecordText text;
    text.append("Cause: ");
    text.append(cause);
    text.append("\nTime: ");
    text.appendUTCTime(std::time(nullptr));
    text.append("\nBuild: ");
    text.append(buildText);
    text.append("\n");

    const int fd = ::open(recordPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::size_t written = 0;
    while (written < text.length()) {
        const ssize_t count = ::write(fd, text.data() + written, text.length() - written);
        if (count <= 0)
            break;
        written += std::size_t(count);
    }
    ::close(fd);
}

void handleFatalSignal(int signalNumber)
{
    RecordText cause;
    cause.append("signal ");
    cause.appendNumber(static_cast<unsigned long long>(signalNumber));
    cause.append(" (");
    cause.append(signalName(signalNumber));
    cause.append(")");
    writeRecord(cause);
    // SA_RESETHAND has put the default action back: the process ends of this signal, with its exit
    // status and core dump, as soon as the handler returns.
    std::raise(signalNumber);
}

void handleTerminate()
{
    QString description = QStringLiteral("std::terminate without an exception");
    if (const std::exception_ptr exception = std::current_exception()) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception &e) {
            description = QString::fromUtf8(e.what());
        } catch (...) {
            description = QStringLiteral("an exception of unknown type");
        }
    }
    VLLog::log("Uncaught exception: %@", description);
    RecordText cause;
    cause.append("uncaught exception: ");
    cause.append(description.toUtf8().constData());
    writeRecord(cause);
    if (previousTerminateHandler)
        previousTerminateHandler();
    std::abort();
}

void handleQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        VLLog::log("Fatal error: %@", message);
        RecordText cause;
        cause.append("Qt fatal message: ");
        cause.append(message.toUtf8().constData());
        writeRecord(cause);
    }
    previousMessageHandler(type, context, message);
}

void copyInto(char *target, std::size_t capacity, const QByteArray &text)
{
    const std::size_t length = std::min(std::size_t(text.size()), capacity - 1);
    std::memcpy(target, text.constData(), length);
    target[length] = '\0';
}

} // namespace

QString VLExceptionHandler::crashRecordPath()
{
    return VLLog::applicationLogDirectory() + QStringLiteral("/Velmor Crash Record.txt");
}

void VLExceptionHandler::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    // The log makes its folder when it first writes; a crash may come before that.
    const QString folder = VLLog::applicationLogDirectory();
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    copyInto(recordPath, PathCapacity, QFile::encodeName(crashRecordPath()));
    copyInto(buildText, sizeof buildText, VLApplicationInfo::versionString().toUtf8());

    stack_t stack = {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_handler = handleFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : FatalSignals)
        sigaction(signalNumber, &action, nullptr);

    previousTerminateHandler = std::set_terminate(handleTerminate);
    previousMessageHandler = qInstallMessageHandler(handleQtMessage);
}
