#pragma once

#include "platform/VLCodingRegistry.h"
#include "platform/VLPreciseTimer.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <memory>

class VLFeed;
class VLFeedItem;
class VLPublishJob;
class VLPublishManager;

// Posted with the job as object when a failed job has been armed for a retry; nextRetryDate says when.
inline const QString VLScheduledPublishJobRescheduledNotification =
    QStringLiteral("VLScheduledPublishJobRescheduledNotification");

// Publishes a feed when one of its items' date comes. The library keeps the jobs in its "scheduledJobs"
// list, stored inside the library data file; only the computer that runs the library's scheduled feeds
// arms them, and the publish manager queues a publish job for the feed when a job's timer fires. Each run
// is a publish job of its own, so a job that failed can run again. Main thread only.
class VLScheduledPublishJob : public std::enable_shared_from_this<VLScheduledPublishJob>
{
public:
    static const QString ItemGUIDKey;
    static const QString LibraryObjectIdentifierKey;
    static const QString FireDateKey;
    static const QString FeedKey;
    // User defaults of the retries after a failed run.
    static const QString RetryAfterErrorKey;
    static const QString RetryCountKey;
    static const QString RetryMinutesIntervalKey;

    VLScheduledPublishJob();
    ~VLScheduledPublishJob();
    VLScheduledPublishJob(const VLScheduledPublishJob &) = delete;
    VLScheduledPublishJob &operator=(const VLScheduledPublishJob &) = delete;

    // A job for the item's feed that fires at the item's date; not armed.
    static std::shared_ptr<VLScheduledPublishJob> scheduledJobWithItem(const VLFeedItem &item);

    // The feed to publish; none when the job's feed was not found in the library.
    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    void setFeed(std::shared_ptr<VLFeed> feed) { m_feed = std::move(feed); }
    const QString &itemGUID() const { return m_itemGUID; }
    void setItemGUID(const QString &itemGUID) { m_itemGUID = itemGUID; }
    const QDateTime &fireDate() const { return m_fireDate; }
    void setFireDate(const QDateTime &fireDate) { m_fireDate = fireDate; }
    // Carried in the property list only: a job made here has none.
    const QString &libraryObjectIdentifier() const { return m_libraryObjectIdentifier; }
    void setLibraryObjectIdentifier(const QString &identifier) { m_libraryObjectIdentifier = identifier; }
    // Retries already made for this publication; neither is stored, so a relaunch starts again from none.
    qint64 retryCount() const { return m_retryCount; }
    void setRetryCount(qint64 retryCount) { m_retryCount = retryCount; }
    const QDateTime &nextRetryDate() const { return m_nextRetryDate; }
    // Set when the job was armed for a fire date that had already passed.
    bool isRescheduledForMissedDate() const { return m_rescheduledForMissedDate; }
    // The armed timer; none while the job is not armed.
    const VLPreciseTimer *timer() const;

    // The publish job of the current or the last run; none before the first.
    const std::shared_ptr<VLPublishJob> &publishJob() const { return m_publishJob; }
    void setPublishJob(std::shared_ptr<VLPublishJob> job) { m_publishJob = std::move(job); }
    // Its run is queued or under way.
    bool isInProgress() const;

    // Whether a failed run is armed again: while the retries made are fewer than the user allows, and not
    // at all when the user turned retrying off.
    bool canRetry() const;

    // The four keys "itemGUID", "libraryObjectIdentifier", "fireDate" and "feed" (the feed's
    // libraryObjectIdentifier), each null when absent.
    QVariantMap propertyListRepresentation() const;
    // Finds the feed named by "feed" in the library manager's current library (none when it is not
    // there), then takes the other keys; a value of the wrong kind counts as none.
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary);
    // Whether each of the four keys is absent, null or of its kind (a string, or a date for "fireDate").
    static bool hasValuesOfTheirKinds(const QVariantMap &dictionary);

    // "VLScheduledPublishJob": a job of an old library's archive, "feed" (the tree's feed object),
    // "itemGUID" and "fireDate". The factory yields VLArchivedObject<VLScheduledPublishJob>.
    static const QString ArchivedClassName;
    static VLCodingRegistry::Factory archivedLibraryFactory();

    // Arms the job for its fire date, or for 5 seconds from now when that date has passed; without a
    // fire date it only disarms. A job whose run is queued or under way is left as it is, so that it
    // never runs twice.
    void schedule();
    void unschedule();
    // Arms a failed job for its next try, the user's retry interval from now.
    void reschedule();
    // Disarms the job and stops its run.
    void cancel();

private:
    // What the shared publish manager does when the timer fires.
    using ManagerAction = void (VLPublishManager::*)(const std::shared_ptr<VLScheduledPublishJob> &);
    void arm(const QDateTime &moment, ManagerAction action);
    QString feedName() const;

    std::shared_ptr<VLFeed> m_feed;
    QString m_itemGUID;
    QDateTime m_fireDate;
    QString m_libraryObjectIdentifier;
    qint64 m_retryCount = 0;
    QDateTime m_nextRetryDate;
    bool m_rescheduledForMissedDate = false;
    std::unique_ptr<VLPreciseTimer> m_timer;
    std::shared_ptr<VLPublishJob> m_publishJob;
};
