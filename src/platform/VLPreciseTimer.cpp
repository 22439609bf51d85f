#include "VLPreciseTimer.h"

#include "VLClock.h"

#include <algorithm>

namespace {

constexpr qint64 MaximumStepMilliseconds = 60 * 60 * 1000;

} // namespace

VLPreciseTimer::VLPreciseTimer(QObject *parent) : QObject(parent)
{
    m_step.setSingleShot(true);
    m_step.setTimerType(Qt::PreciseTimer);
    connect(&m_step, &QTimer::timeout, this, &VLPreciseTimer::stepDidEnd);
    // A driven clock jumps: the step under way no longer measures the time that is left.
    connect(&VLClock::sharedClock(), &VLClock::timeDidChange, this, [this] {
        if (isActive())
            takeStep();
    });
}

void VLPreciseTimer::start(const QDateTime &fireDate)
{
    m_fireDate = fireDate.toUTC();
    takeStep();
}

void VLPreciseTimer::stop()
{
    m_fireDate = QDateTime();
    m_step.stop();
}

void VLPreciseTimer::takeStep()
{
    const qint64 remaining = VLClock::now().msecsTo(m_fireDate);
    m_step.start(int(std::clamp<qint64>(remaining, 0, MaximumStepMilliseconds)));
}

void VLPreciseTimer::stepDidEnd()
{
    if (VLClock::now() < m_fireDate) {
        takeStep();
        return;
    }
    m_fireDate = QDateTime();
    // Nothing of this object is touched after the signal: its receiver may have deleted it.
    emit timeout();
}
