/*
 * Turns a feed and a date into one timer whose firing hands the job to the shared publish manager.
 * schedule() and reschedule() both go through arm() and differ in the moment and in the manager
 * method called: runScheduledJob for the date itself, rerunScheduledJob for a retry. The run is a
 * separate publish job set from outside through setPublishJob(), so being armed and being in
 * progress are independent states. Reading a property list or an old archive fills the fields but
 * arms nothing; schedule() has to follow.
 */
#include "VLScheduledPublishJob.h"

#include "VLPublishJob.h"
#include "VLPublishManager.h"

#include "model/VLArchivedLibraryRecord.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLPropertyKeyTable.h"
#include "platform/VLClock.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLPreciseTimer.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUserDefaults.h"

#include <algorithm>

const QString VLScheduledPublishJob::ItemGUIDKey = QStringLiteral("itemGUID");
const QString VLScheduledPublishJob::LibraryObjectIdentifierKey = QStringLiteral("libraryObjectIdentifier");
const QString VLScheduledPublishJob::FireDateKey = QStringLiteral("fireDate");
const QString VLScheduledPublishJob::FeedKey = QStringLiteral("feed");
const QString VLScheduledPublishJob::ArchivedClassName = QStringLiteral("VLScheduledPublishJob");
const QString VLScheduledPublishJob::RetryAfterErrorKey = QStringLiteral("VLScheduledPublishRetryAfterError");
const QString VLScheduledPublishJob::RetryCountKey = QStringLiteral("VLScheduledPublishRetryCount");
const QString VLScheduledPublishJob::RetryMinutesIntervalKey =
    QStringLiteral("VLScheduledPublishRetryMinutesInterval");

namespace {

// A job whose fire date has passed runs this long after it is armed.
constexpr qint64 MissedDateDelaySeconds = 5;
// What the first launch writes for the retry settings; used while they are absent.
constexpr qint64 DefaultRetryCount = 3;
constexpr qint64 DefaultRetryMinutesInterval = 5;

// A stored value wins even when it is 0, so a retry count of 0 means no retries; the fallback
// applies only when nothing is stored.
qint64 integerDefault(const QString &key, qint64 fallback)
{
    const VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    return defaults.objectForKey(key).isValid() ? defaults.integerForKey(key) : fallback;
}

QString logText(const QDateTime &date)
{
    return date.toString(Qt::ISODate);
}

} // namespace

VLScheduledPublishJob::VLScheduledPublishJob() = default;

VLScheduledPublishJob::~VLScheduledPublishJob() = default;

std::shared_ptr<VLScheduledPublishJob> VLScheduledPublishJob::scheduledJobWithItem(const VLFeedItem &item)
{
    // Owned by a shared pointer from the start, which arm() relies on: without one
    // weak_from_this() is empty and the firing timer would do nothing.
    auto job = std::make_shared<VLScheduledPublishJob>();
    job->setFeed(item.feed());
    job->setItemGUID(item.guid());
    // The exact date: a job that ran before it would write the feed without its item.
    job->setFireDate(item.pubDate());
    return job;
}

// A stopped timer object is kept for the next arming, so one that exists but is not active is
// reported as none. The job keeps ownership of the returned timer.
const VLPreciseTimer *VLScheduledPublishJob::timer() const
{
    return m_timer && m_timer->isActive() ? m_timer.get() : nullptr;
}

// A finished publish job stays in m_publishJob but no longer counts, which is what lets schedule()
// arm the same job again.
bool VLScheduledPublishJob::isInProgress() const
{
    return m_publishJob && !m_publishJob->isFinished();
}

// Only a stored false turns retrying off; an absent setting counts as on. With the default of 3,
// retry counts 0, 1 and 2 pass and 3 is refused. Nothing in this class raises the count, so the
// caller has to do it through setRetryCount().
bool VLScheduledPublishJob::canRetry() const
{
    const VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    if (defaults.objectForKey(RetryAfterErrorKey).isValid() && !defaults.boolForKey(RetryAfterErrorKey))
        return false;
    return m_retryCount < integerDefault(RetryCountKey, DefaultRetryCount);
}

QVariantMap VLScheduledPublishJob::propertyListRepresentation() const
{
    return {
        {ItemGUIDKey, VLPropertyKeyDetail::storedValue(m_itemGUID)},
        {LibraryObjectIdentifierKey, VLPropertyKeyDetail::storedValue(m_libraryObjectIdentifier)},
        {FireDateKey, VLPropertyKeyDetail::storedValue(m_fireDate)},
        {FeedKey, m_feed ? QVariant(m_feed->libraryObjectIdentifier()) : VLPropertyList::null()},
    };
}

void VLScheduledPublishJob::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    // Cleared first, so that a dictionary without a usable identifier leaves no feed rather than
    // the previous one. The lookup happens only now: if the library is not yet set or does not
    // hold the feed, the job stays without one until it is set again.
    m_feed.reset();
    const QVariant feedIdentifier = dictionary.value(FeedKey);
    const auto &library = VLLibraryManager::sharedManager().library();
    if (feedIdentifier.typeId() == QMetaType::QString && library)
        m_feed = library->feedWithIdentifier(feedIdentifier.toString());

    m_itemGUID =
        VLPropertyKeyTable::acceptedValue(VLValueType::String, dictionary.value(ItemGUIDKey)).toString();
    m_libraryObjectIdentifier =
        VLPropertyKeyTable::acceptedValue(VLValueType::String, dictionary.value(LibraryObjectIdentifierKey))
            .toString();
    // A date of the wrong kind ends up invalid, and schedule() then disarms the job instead of
    // arming it.
    m_fireDate =
        VLPropertyKeyTable::acceptedValue(VLValueType::Date, dictionary.value(FireDateKey)).toDateTime();
}

bool VLScheduledPublishJob::hasValuesOfTheirKinds(const QVariantMap &dictionary)
{
    const std::pair<const QString &, VLValueType> kinds[] = {
        {FeedKey, VLValueType::String},
        {ItemGUIDKey, VLValueType::String},
        {LibraryObjectIdentifierKey, VLValueType::String},
        {FireDateKey, VLValueType::Date},
    };
    return std::all_of(std::begin(kinds), std::end(kinds), [&dictionary](const auto &kind) {
        const auto found = dictionary.constFind(kind.first);
        return found == dictionary.constEnd() ||
               VLPropertyKeyTable::acceptedValue(kind.second, found.value()).isValid();
    });
}

void VLScheduledPublishJob::schedule()
{
    if (isInProgress())
        return;
    // Without a date the timer of an earlier arming must not fire either, so it is stopped, not
    // just left alone.
    if (!m_fireDate.isValid()) {
        VLLog::log("Invalidated timer for publish job for %@", feedName());
        unschedule();
        return;
    }
    QDateTime moment = m_fireDate;
    const QDateTime now = VLClock::now();
    // Only the timer gets the later moment; m_fireDate keeps the original date. A date of 10:00:00
    // armed at 10:30:00 fires at 10:30:05, and a date equal to now counts as passed.
    if (moment <= now) {
        moment = now.addSecs(MissedDateDelaySeconds);
        m_rescheduledForMissedDate = true;
    }
    arm(moment, &VLPublishManager::runScheduledJob);
    VLLog::log("Scheduled publish job for %@: %@", feedName(), logText(moment));
}

// Leaves a run under way alone, and nextRetryDate() keeps its last value; cancel() is the one that
// also stops the run.
void VLScheduledPublishJob::unschedule()
{
    if (m_timer)
        m_timer->stop();
}

// Checks neither canRetry() nor isInProgress(), so the caller decides beforehand whether another
// try is due.
void VLScheduledPublishJob::reschedule()
{
    // A negative interval counts as 0, which makes the retry due at once; the default of 5 minutes
    // gives 300 seconds.
    const qint64 minutes =
        std::max<qint64>(0, integerDefault(RetryMinutesIntervalKey, DefaultRetryMinutesInterval));
    m_nextRetryDate = VLClock::now().addSecs(minutes * 60);
    arm(m_nextRetryDate, &VLPublishManager::rerunScheduledJob);
    VLLog::log("Rescheduled publish job for %@", logText(m_nextRetryDate));
    // Posted last, so that observers already find the new nextRetryDate() and the armed timer.
    VLNotificationCenter::defaultCenter().postNotification(VLScheduledPublishJobRescheduledNotification,
                                                           this);
}

void VLScheduledPublishJob::cancel()
{
    // The timer goes first, so that no new run follows the one being cancelled.
    unschedule();
    if (m_publishJob)
        m_publishJob->cancel();
}

void VLScheduledPublishJob::arm(const QDateTime &moment, ManagerAction action)
{
    if (!m_timer)
        m_timer = std::make_unique<VLPreciseTimer>();
    // One connection per arming: a retry timer must not also run the job as if its date had come.
    m_timer->disconnect();
    // The job owns the timer, so the connection holds the job weakly; a shared pointer here would
    // keep the job alive through its own timer. The lock gives the manager a shared pointer that
    // lasts for the whole call.
    QObject::connect(m_timer.get(), &VLPreciseTimer::timeout, m_timer.get(),
                     [job = weak_from_this(), action] {
                         if (const std::shared_ptr<VLScheduledPublishJob> scheduledJob = job.lock())
                             (VLPublishManager::sharedManager().*action)(scheduledJob);
                     });
    m_timer->start(moment);
}

QString VLScheduledPublishJob::feedName() const
{
    return m_feed ? m_feed->name() : QString();
}

// The archive holds the feed as an object, so unlike the property list this needs no lookup in the
// current library. The libraryObjectIdentifier stays empty.
VLCodingRegistry::Factory VLScheduledPublishJob::archivedLibraryFactory()
{
    return VLArchivedObject<VLScheduledPublishJob>::factoryWithMaker(
        ArchivedClassName, [](VLKeyedUnarchiver &coder) {
            auto job = std::make_shared<VLScheduledPublishJob>();
            job->m_feed = VLArchivedLibraryRecord::decodeRecordForKey<VLFeed>(coder, FeedKey,
                                                                              VLLibrary::archivedClasses());
            job->m_itemGUID = coder.decodeStringForKey(ItemGUIDKey);
            job->m_fireDate = coder.decodeDateForKey(FireDateKey);
            return job;
        });
}
