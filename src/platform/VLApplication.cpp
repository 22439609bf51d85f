/*
 * Keeps one process-wide termination handler behind a mutex and runs it, or queues a quit when
 * none is set.
 */
#include "VLApplication.h"

#include <QCoreApplication>

#include <mutex>

namespace VLApplication {

namespace {

std::mutex handlerMutex;
TerminationHandler handler;

} // namespace

void terminate()
{
    // Copied under the lock but called after its release, so a handler may call
    // setTerminationHandler() without deadlock.
    TerminationHandler current;
    {
        std::lock_guard lock(handlerMutex);
        current = handler;
    }
    if (current)
        current();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
}

TerminationHandler setTerminationHandler(TerminationHandler newHandler)
{
    std::lock_guard lock(handlerMutex);
    return std::exchange(handler, std::move(newHandler));
}

} // namespace VLApplication
