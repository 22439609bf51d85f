/*
 * Turns the notifications that publish and sharing jobs post into desktop notifications sent over
 * D-Bus. observeJobs registers one observer for each kind of event; each reads the job and the
 * notification's user info, has VLUserNotificationText word the message and passes it to deliver.
 * deliver drops what should not interrupt the user and sends the rest without waiting for the
 * answer. The tokens of the observers are kept so that the destructor can remove them.
 */
#include "VLUserNotifier.h"

#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "platform/VLLog.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "weblogs/VLBatchSharingJob.h"
#include "weblogs/VLSharingJob.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

namespace {

// A notification without a publish job, or a job without a feed, gives an empty title instead of a
// crash.
QString feedTitleOfJob(const VLNotification &notification)
{
    const auto *job = notification.objectAs<VLPublishJob>();
    return job && job->feed() ? job->feed()->title() : QString();
}

} // namespace

VLUserNotifier::VLUserNotifier(QDBusConnection connection, QObject *parent)
    : QObject(parent), m_connection(std::move(connection))
{
}

VLUserNotifier::~VLUserNotifier()
{
    // The observers capture this, so they must be gone before the object is.
    for (const VLNotificationCenter::Token token : std::as_const(m_tokens))
        VLNotificationCenter::defaultCenter().removeObserver(token);
}

void VLUserNotifier::observeJobs()
{
    // Call this once per notifier: a second call would add a second set of observers.
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    m_tokens.append(center.addObserver(VLPublishJobDidFinishUploadingFileNotitication, nullptr,
                                       [this](const VLNotification &notification) {
                                           const auto *job = notification.objectAs<VLPublishJob>();
                                           // Both counts become qint64 before the subtraction, so
                                           // the difference is signed whatever type they have.
                                           // With 5 files to write and 4 written the remainder is
                                           // 1, which selects the singular text.
                                           deliver(VLUserNotificationText::fileUploaded(
                                               feedTitleOfJob(notification),
                                               notification.userInfo.value(VLPublishJobFilename).toString(),
                                               qint64(job->numFilesToWrite()) - qint64(job->numFilesWritten())));
                                       }));
    m_tokens.append(center.addObserver(VLPublishJobDidEndNotification, nullptr, [this](const VLNotification &n) {
        deliver(VLUserNotificationText::publishingComplete(feedTitleOfJob(n)));
    }));
    m_tokens.append(
        center.addObserver(VLPublishJobDidEncounterErrorNotification, nullptr, [this](const VLNotification &n) {
            deliver(VLUserNotificationText::publishingFailed(feedTitleOfJob(n),
                                                            n.objectAs<VLPublishJob>()->error().localizedDescription()));
        }));
    m_tokens.append(center.addObserver(
        VLPublishJobDidFailToSendAnnouncementNotification, nullptr, [this](const VLNotification &n) {
            deliver(VLUserNotificationText::announcementFailed(
                feedTitleOfJob(n), n.userInfo.value(VLPublishJobAnnouncementsServiceName).toString(),
                n.userInfo.value(VLPublishJobError).toString()));
        }));
    m_tokens.append(center.addObserver(VLSharingJobDidEndNotification, nullptr, [this](const VLNotification &n) {
        auto *job = n.objectAs<VLSharingJob>();
        const auto *batch = dynamic_cast<const VLBatchSharingJob *>(job);
        // A job that is no batch passes -1, which updateSent words without a number. The item
        // title is fetched only for a count of 1, so first() is not called on an empty list.
        const qint64 count = batch ? batch->itemsToPost().size() : -1;
        deliver(VLUserNotificationText::updateSent(
            job->localizedServiceName(), count,
            batch && count == 1 ? batch->itemsToPost().first()->title() : QString()));
    }));
}

void VLUserNotifier::deliver(const VLUserNotificationText &text)
{
    // While the user works in the program only the completion notice is worth an interruption.
    if (text.notificationName != VLPublishJobDidEndNotification &&
        QGuiApplication::applicationState() == Qt::ApplicationActive)
        return;
    // A notice held back above is dropped, not kept for when the program goes to the background.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints = {{QStringLiteral("desktop-entry"), QStringLiteral("com.kestrevane.Velmor")},
                               {QStringLiteral("x-velmor-notification"), text.notificationName}};
    // The argument types must match the signature of Notify, hence the explicit uint and int. The
    // 0 asks for a new notification instead of replacing one, and -1 leaves the display time to
    // the server.
    call << QStringLiteral("Velmor") << uint(0) << QString() << text.title << text.subtitle << QStringList()
         << hints << int(-1);
    // The call returns at once. The watcher belongs to the notifier, so a reply still pending at
    // destruction is not handled; otherwise the watcher deletes itself once finished.
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        // The flag is set at the first error of whatever kind and is not reset, so the log gets at
        // most one line per notifier.
        if (reply.isError() && !m_loggedMissingServer) {
            m_loggedMissingServer = true;
            VLLog::log("Notifications cannot be shown: %@", reply.error().message());
        }
    });
}
