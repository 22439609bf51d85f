/*
 * Scales a job's 64-bit progress onto a fixed range of 10000 steps, and remembers value and
 * maximum while the bar is indeterminate.
 */
#include "VLJobProgressBar.h"

#include <algorithm>

namespace {

constexpr int JobProgressBarSteps = 10000;

} // namespace

VLJobProgressBar::VLJobProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
    setIndeterminate();
}

void VLJobProgressBar::setIndeterminate()
{
    m_indeterminate = true;
    m_value = 0;
    setRange(0, 0);
}

void VLJobProgressBar::setDeterminate(qint64 maximum, qint64 value)
{
    m_indeterminate = false;
    m_maximum = maximum;
    setRange(0, JobProgressBarSteps);
    setJobValue(value);
}

void VLJobProgressBar::setJobValue(qint64 value)
{
    m_value = value;
    if (m_indeterminate)
        return;
    // Clamping keeps an overshoot at full, and a zero maximum gives an empty bar: 250 of 1000
    // gives 0.25, so step 2500.
    const double share = m_maximum > 0 ? std::clamp(double(value) / double(m_maximum), 0.0, 1.0) : 0.0;
    setValue(int(share * JobProgressBarSteps));
}

void VLJobProgressBar::stopAnimation()
{
    if (m_indeterminate)
        setDeterminate(m_maximum, m_value);
}
