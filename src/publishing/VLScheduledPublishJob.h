#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <memory>

class QTimer;
class VLFeed;

// Publishes a feed when one of its items' date comes. The library keeps the jobs in its "scheduledJobs"
// list, stored inside the library data file; only the computer that runs the library's scheduled feeds
// arms them. Main thread only.
class VLScheduledPublishJob
{
public:
    static const QString ItemGUIDKey;
    static const QString LibraryObjectIdentifierKey;
    static const QString FireDateKey;
    static const QString FeedKey;

    VLScheduledPublishJob();
    ~VLScheduledPublishJob();
    VLScheduledPublishJob(const VLScheduledPublishJob &) = delete;
    VLScheduledPublishJob &operator=(const VLScheduledPublishJob &) = delete;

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
    // Set when the job was armed for a fire date that had already passed.
    bool isRescheduledForMissedDate() const { return m_rescheduledForMissedDate; }
    // The armed timer; none while the job is not armed.
    QTimer *timer() const { return m_timer.get(); }

    // The four keys "itemGUID", "libraryObjectIdentifier", "fireDate" and "feed" (the feed's
    // libraryObjectIdentifier), each null when absent.
    QVariantMap propertyListRepresentation() const;
    // Finds the feed named by "feed" in the library manager's current library (none when it is not
    // there), then takes the other keys; a value of the wrong kind counts as none.
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary);

    // Arms the job for its fire date, or for 5 seconds from now when that date has passed; without a
    // fire date it only disarms.
    void schedule();
    void unschedule();

private:
    void armTimer();

    std::shared_ptr<VLFeed> m_feed;
    QString m_itemGUID;
    QDateTime m_fireDate;
    QString m_libraryObjectIdentifier;
    bool m_rescheduledForMissedDate = false;
    // The moment the armed timer is for; the timer itself runs in steps, see armTimer().
    QDateTime m_firingMoment;
    std::unique_ptr<QTimer> m_timer;
};
