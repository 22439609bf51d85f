#include "VLMainQueue.h"

#include <QCoreApplication>
#include <QThread>

namespace VLMainQueue {

bool isMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void post(std::function<void()> block)
{
    // Once the application is gone (the process is ending), there is no main queue left to run the block.
    if (!QCoreApplication::instance())
        return;
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(block), Qt::QueuedConnection);
}

void addOperationWithBlockAndWaitUntilFinished(const std::function<void()> &block)
{
    if (isMainThread()) {
        block();
        return;
    }
    Q_ASSERT(QCoreApplication::instance());
    QMetaObject::invokeMethod(QCoreApplication::instance(), block, Qt::BlockingQueuedConnection);
}

} // namespace VLMainQueue
