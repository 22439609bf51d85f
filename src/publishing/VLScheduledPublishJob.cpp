#include "VLScheduledPublishJob.h"

#include "model/VLFeed.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLPropertyKeyTable.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"

#include <QTimer>

#include <algorithm>

const QString VLScheduledPublishJob::ItemGUIDKey = QStringLiteral("itemGUID");
const QString VLScheduledPublishJob::LibraryObjectIdentifierKey = QStringLiteral("libraryObjectIdentifier");
const QString VLScheduledPublishJob::FireDateKey = QStringLiteral("fireDate");
const QString VLScheduledPublishJob::FeedKey = QStringLiteral("feed");

namespace {

// A job whose fire date has passed runs this long after it is armed.
constexpr qint64 MissedDateDelaySeconds = 5;
// A QTimer counts at most about 24 days, and counts elapsed time rather than following the clock: armed in
// steps of at most an hour, the timer reaches far fire dates and follows changes of the clock.
constexpr qint64 MaximumTimerStepMilliseconds = 60 * 60 * 1000;

} // namespace

VLScheduledPublishJob::VLScheduledPublishJob() = default;

VLScheduledPublishJob::~VLScheduledPublishJob() = default;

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
    m_fireDate =
        VLPropertyKeyTable::acceptedValue(VLValueType::Date, dictionary.value(FireDateKey)).toDateTime();
}

void VLScheduledPublishJob::schedule()
{
    const QString feedName = m_feed ? m_feed->name() : QString();
    if (!m_fireDate.isValid()) {
        VLLog::log("Invalidated timer for publish job for %@", feedName);
        unschedule();
        return;
    }

    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_fireDate > now) {
        m_firingMoment = m_fireDate;
    } else {
        m_firingMoment = now.addSecs(MissedDateDelaySeconds);
        m_rescheduledForMissedDate = true;
    }
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { armTimer(); });
    armTimer();
    VLLog::log("Scheduled publish job for %@: %@", feedName, m_firingMoment.toString(Qt::ISODate));
}

void VLScheduledPublishJob::unschedule()
{
    m_timer.reset();
}

void VLScheduledPublishJob::armTimer()
{
    // Once the firing moment has come the timer stays stopped: the job is due.
    const qint64 remaining = QDateTime::currentDateTimeUtc().msecsTo(m_firingMoment);
    if (remaining > 0)
        m_timer->start(int(std::min(remaining, MaximumTimerStepMilliseconds)));
}
