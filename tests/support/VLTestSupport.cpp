#include "VLTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QUuid>

namespace VLTest {

QString makeTemporaryFolder()
{
    const QString root = qEnvironmentVariable("VELMOR_TEST_ROOT");
    const QString path = root + QStringLiteral("/tmp/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(path);
    return path;
}

bool waitUntil(const std::function<bool()> &predicate, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void spinEventLoop(std::chrono::milliseconds duration)
{
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString testProgramPath()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace VLTest
