#include "VLiTunesDuration.h"

#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"

const QString VLiTunesDuration::ClassName = QStringLiteral("VLiTunesDuration");

namespace {

const QString HoursKey = QStringLiteral("hours");
const QString MinutesKey = QStringLiteral("minutes");
const QString SecondsKey = QStringLiteral("seconds");

} // namespace

std::shared_ptr<VLiTunesDuration> VLiTunesDuration::copy() const
{
    auto copy = std::make_shared<VLiTunesDuration>();
    copy->m_hours = m_hours;
    copy->m_minutes = m_minutes;
    copy->m_seconds = m_seconds;
    return copy;
}

void VLiTunesDuration::encodeWithCoder(VLKeyedArchiver &coder) const
{
    // Stored signed; the unsigned values come back bit for bit.
    coder.encodeInt64(HoursKey, qint64(m_hours));
    coder.encodeInt64(MinutesKey, qint64(m_minutes));
    coder.encodeInt64(SecondsKey, qint64(m_seconds));
}

std::shared_ptr<VLiTunesDuration> VLiTunesDuration::initWithCoder(VLKeyedUnarchiver &coder)
{
    auto duration = std::make_shared<VLiTunesDuration>();
    duration->m_hours = quint64(coder.decodeInt64ForKey(HoursKey));
    duration->m_minutes = quint64(coder.decodeInt64ForKey(MinutesKey));
    duration->m_seconds = quint64(coder.decodeInt64ForKey(SecondsKey));
    return duration;
}

void VLiTunesDuration::registerCodingClass()
{
    VLCodingRegistry::registerClass(ClassName, {ClassName, QStringLiteral("NSObject")},
                                    [](VLKeyedUnarchiver &coder) { return initWithCoder(coder); });
}
