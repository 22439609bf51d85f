/*
 * Supplies the common base of the service clients: operations that answer false until a subclass
 * overrides them, and two ways to reach the delegate. A queued report ends in the immediate one,
 * which looks the delegate up only then, so a delegate replaced in between gets the call.
 */
#include "VLSharingConnection.h"

#include "platform/VLMainQueue.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishLogController.h"

VLSharingConnection::VLSharingConnection(std::weak_ptr<VLSharingConnectionDelegate> delegate,
                                         std::shared_ptr<VLFeedSharingSettings> settings)
    : m_delegate(std::move(delegate)), m_settings(std::move(settings)),
      m_debugMode(VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("ServerDebug")))
{
}

bool VLSharingConnection::authenticateWithService(VLError *)
{
    return false;
}

bool VLSharingConnection::verifyAuthorizationWithService(VLError *)
{
    return false;
}

bool VLSharingConnection::shareText(const QString &, const QUrl &, const QUrl &, VLError *)
{
    return false;
}

void VLSharingConnection::writeLineToLog(const QString &line)
{
    VLPublishLogController::sharedLogController().writeLineToLog(line);
}

void VLSharingConnection::queueReport(
    std::function<void(VLSharingConnectionDelegate &, VLSharingConnection &)> call)
{
    // Only a weak reference is queued, so a waiting report does not prolong the connection's life.
    VLMainQueue::post([weakSelf = weak_from_this(), call = std::move(call)] {
        if (const auto self = weakSelf.lock())
            self->report(call);
    });
}

void VLSharingConnection::report(
    const std::function<void(VLSharingConnectionDelegate &, VLSharingConnection &)> &call)
{
    // The connection stays alive while its delegate is told, even when the delegate drops it.
    const auto keepAlive = shared_from_this();
    if (const auto delegate = m_delegate.lock())
        call(*delegate, *this);
}
