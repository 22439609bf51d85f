/*
 * Holds the strings by which a publish job's notifications, and the keys of their user info, are
 * known to the rest of the program. Each string repeats the name of its constant, and posting and
 * observing code meet only through these values. The include is required: a const object is local
 * to its source file unless declared extern before, so without the header the other files would
 * not link.
 */
#include "VLPublishJobNotifications.h"

const QString VLPublishJobWillStartNotification = QStringLiteral("VLPublishJobWillStartNotification");
const QString VLPublishJobDidStartNotification = QStringLiteral("VLPublishJobDidStartNotification");
const QString VLPublishJobWillStartUploadingFileNotitication =
    QStringLiteral("VLPublishJobWillStartUploadingFileNotitication");
const QString VLPublishJobDidUpdateProgressNotification =
    QStringLiteral("VLPublishJobDidUpdateProgressNotification");
const QString VLPublishJobDidFinishUploadingFileNotitication =
    QStringLiteral("VLPublishJobDidFinishUploadingFileNotitication");
const QString VLPublishJobWillRefreshWeblogNotification =
    QStringLiteral("VLPublishJobWillRefreshWeblogNotification");
const QString VLPublishJobWillUpdateWeblogNotification =
    QStringLiteral("VLPublishJobWillUpdateWeblogNotification");
const QString VLPublishJobDidUpdateWeblogEntryNotification =
    QStringLiteral("VLPublishJobDidUpdateWeblogEntryNotification");
const QString VLPublishJobDidUpdateWeblogNotification =
    QStringLiteral("VLPublishJobDidUpdateWeblogNotification");
const QString VLPublishJobDidWillRestartAfterUpdatingWeblogNotification =
    QStringLiteral("VLPublishJobDidWillRestartAfterUpdatingWeblogNotification");
const QString VLPublishJobWillUpdateWeblogEntryNotification =
    QStringLiteral("VLPublishJobWillUpdateWeblogEntryNotification");
// Posted once, before the first update, and only when there is an item to announce. One sent
// notification follows for each update that succeeds, and a failure notification ends the series.
const QString VLPublishJobWillStartSendingAnnouncementsNotification =
    QStringLiteral("VLPublishJobWillStartSendingAnnouncementsNotification");
const QString VLPublishJobDidSendAnnouncementNotification =
    QStringLiteral("VLPublishJobDidSendAnnouncementNotification");
const QString VLPublishJobDidFailToSendAnnouncementNotification =
    QStringLiteral("VLPublishJobDidFailToSendAnnouncementNotification");
const QString VLPublishJobWillSendPingsNotification = QStringLiteral("VLPublishJobWillSendPingsNotification");
// Posted after the pings and the publish dates, but before the user's script is started.
const QString VLPublishJobDidEndNotification = QStringLiteral("VLPublishJobDidEndNotification");
const QString VLPublishJobDidEncounterErrorNotification =
    QStringLiteral("VLPublishJobDidEncounterErrorNotification");
const QString VLPublishJobWillCancelNotification = QStringLiteral("VLPublishJobWillCancelNotification");
const QString VLPublishJobDidCancelNotification = QStringLiteral("VLPublishJobDidCancelNotification");
const QString VLPublishJobFilename = QStringLiteral("VLPublishJobFilename");
const QString VLPublishJobNumberOfWeblogPosts = QStringLiteral("VLPublishJobNumberOfWeblogPosts");
const QString VLPublishJobWeblogEntry = QStringLiteral("VLPublishJobWeblogEntry");
const QString VLPublishJobAnnouncementsServiceName = QStringLiteral("VLPublishJobAnnouncementsServiceName");
const QString VLPublishJobNumberOfAnnouncements = QStringLiteral("VLPublishJobNumberOfAnnouncements");
// Present, as true, only when the publish replaced the feed's address. The old address comes with
// it only if there was one.
const QString VLPublishJobFeedURLChange = QStringLiteral("VLPublishJobFeedURLChange");
const QString VLPublishJobFeedOldURL = QStringLiteral("VLPublishJobFeedOldURL");
// The value's type depends on the notification: a weblog failure carries a VLError, an
// announcement failure plain text.
const QString VLPublishJobError = QStringLiteral("VLPublishJobError");
const QString VLPublishJobErrorServerName = QStringLiteral("VLPublishJobErrorServerName");
const QString VLPublishJobErrorMessage = QStringLiteral("VLPublishJobErrorMessage");
