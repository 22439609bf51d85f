/*
 * Builds the translated title and body for each kind of event and pairs them with the name of the
 * notification behind it. The functions keep no state and only fill in what the caller passes. The
 * name matters later: VLUserNotifier::deliver decides by it whether the text is shown while the
 * program is active.
 */
#include "VLUserNotificationText.h"

#include "publishing/VLPublishJobNotifications.h"
#include "weblogs/VLSharingJob.h"

#include <QCoreApplication>

namespace {

QString userNotificationText(const char *text)
{
    // Translations are looked up under this context; if it changes, existing ones are no longer
    // found and the source text is shown.
    return QCoreApplication::translate("VLUserNotificationText", text);
}

} // namespace

VLUserNotificationText VLUserNotificationText::fileUploaded(const QString &feedTitle, const QString &filename,
                                                            qint64 remaining)
{
    // Only a remainder of exactly 1 gets the singular wording; 0 reads "0 files remaining", like
    // any other count.
    return {userNotificationText("Publishing %1").arg(feedTitle),
            remaining == 1 ? userNotificationText("\"%1\" uploaded - one file remaining").arg(filename)
                           : userNotificationText("\"%1\" uploaded - %2 files remaining").arg(filename).arg(remaining),
            VLPublishJobDidFinishUploadingFileNotitication};
}

VLUserNotificationText VLUserNotificationText::publishingComplete(const QString &feedTitle)
{
    return {userNotificationText("Publishing Complete"),
            userNotificationText("Publishing \"%1\" complete").arg(feedTitle), VLPublishJobDidEndNotification};
}

VLUserNotificationText VLUserNotificationText::publishingFailed(const QString &feedTitle,
                                                                const QString &errorDescription)
{
    return {userNotificationText("Publishing \"%1\" failed:").arg(feedTitle), errorDescription,
            VLPublishJobDidEncounterErrorNotification};
}

VLUserNotificationText VLUserNotificationText::announcementFailed(const QString &feedTitle,
                                                                  const QString &serviceName,
                                                                  const QString &reason)
{
    return {userNotificationText("Announcing \"%1\" on %2 failed:").arg(feedTitle, serviceName), reason,
            VLPublishJobDidFailToSendAnnouncementNotification};
}

VLUserNotificationText VLUserNotificationText::updateSent(const QString &serviceName, qint64 itemCount,
                                                          const QString &firstItemTitle)
{
    QString subtitle;
    // A count of 1 names the item, 0 or 3 gives "0 items posted." or "3 items posted.", and a
    // negative count leaves the number out. firstItemTitle is used only for 1.
    if (itemCount == 1)
        subtitle = userNotificationText("Update for \"%1\" posted.").arg(firstItemTitle);
    else if (itemCount >= 0)
        subtitle = userNotificationText("%1 items posted.").arg(itemCount);
    else
        subtitle = userNotificationText("Update posted.");
    return {userNotificationText("Sent Update to %1").arg(serviceName), subtitle, VLSharingJobDidEndNotification};
}
