#pragma once

#include <QString>

// What the desktop's notification shows at the end of publishing and sharing work: a title, a body, and the
// name of the program's notification that caused it.
struct VLUserNotificationText
{
    QString title;
    QString subtitle;
    QString notificationName;

    static VLUserNotificationText fileUploaded(const QString &feedTitle, const QString &filename, qint64 remaining);
    static VLUserNotificationText publishingComplete(const QString &feedTitle);
    static VLUserNotificationText publishingFailed(const QString &feedTitle, const QString &errorDescription);
    // Publishing went on, but its announcements on the service stopped at the reason.
    static VLUserNotificationText announcementFailed(const QString &feedTitle, const QString &serviceName,
                                                     const QString &reason);
    // itemCount is the number of items a batch job posted; -1 for a job that is no batch.
    static VLUserNotificationText updateSent(const QString &serviceName, qint64 itemCount,
                                             const QString &firstItemTitle);
};
