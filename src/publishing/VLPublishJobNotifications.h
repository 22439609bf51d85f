#pragma once

#include <QString>

// What a publish job tells the rest of the program, always on the main thread with the job as object.
// Observers match these strings, so the two "Notitication" spellings and "DidWillRestart" stay as they are.

extern const QString VLPublishJobWillStartNotification;
extern const QString VLPublishJobDidStartNotification;
extern const QString VLPublishJobWillStartUploadingFileNotitication;
extern const QString VLPublishJobDidUpdateProgressNotification;
extern const QString VLPublishJobDidFinishUploadingFileNotitication;
extern const QString VLPublishJobWillRefreshWeblogNotification;
extern const QString VLPublishJobWillUpdateWeblogNotification;
extern const QString VLPublishJobDidUpdateWeblogEntryNotification;
extern const QString VLPublishJobDidUpdateWeblogNotification;
extern const QString VLPublishJobDidWillRestartAfterUpdatingWeblogNotification;
extern const QString VLPublishJobWillUpdateWeblogEntryNotification;
extern const QString VLPublishJobWillStartSendingAnnouncementsNotification;
extern const QString VLPublishJobDidSendAnnouncementNotification;
// The announcements stopped at a failure: the service's name and the reason, as text under VLPublishJobError.
extern const QString VLPublishJobDidFailToSendAnnouncementNotification;
extern const QString VLPublishJobWillSendPingsNotification;
extern const QString VLPublishJobDidEndNotification;
extern const QString VLPublishJobDidEncounterErrorNotification;
extern const QString VLPublishJobWillCancelNotification;
extern const QString VLPublishJobDidCancelNotification;

// Keys of the notifications' user info; each string equals its name.
extern const QString VLPublishJobFilename;
extern const QString VLPublishJobNumberOfWeblogPosts;
extern const QString VLPublishJobWeblogEntry;
extern const QString VLPublishJobAnnouncementsServiceName;
extern const QString VLPublishJobNumberOfAnnouncements;
extern const QString VLPublishJobFeedURLChange;
extern const QString VLPublishJobFeedOldURL;
extern const QString VLPublishJobError;
extern const QString VLPublishJobErrorServerName;
extern const QString VLPublishJobErrorMessage;
