#pragma once

#include "platform/VLCoding.h"

#include <QString>

#include <memory>

class VLKeyedUnarchiver;

// An episode's "itunes:duration": hours, minutes and seconds as read, not normalised (75 minutes stay 75).
class VLiTunesDuration : public VLCoding
{
public:
    // "VLiTunesDuration", the class name in keyed archives.
    static const QString ClassName;

    VLiTunesDuration() = default;
    VLiTunesDuration(const VLiTunesDuration &) = delete;
    VLiTunesDuration &operator=(const VLiTunesDuration &) = delete;

    quint64 hours() const { return m_hours; }
    void setHours(quint64 hours) { m_hours = hours; }
    quint64 minutes() const { return m_minutes; }
    void setMinutes(quint64 minutes) { m_minutes = minutes; }
    quint64 seconds() const { return m_seconds; }
    void setSeconds(quint64 seconds) { m_seconds = seconds; }

    // All three are 0.
    bool isEmpty() const { return m_hours == 0 && m_minutes == 0 && m_seconds == 0; }
    std::shared_ptr<VLiTunesDuration> copy() const;

    QString className() const override { return ClassName; }
    // "hours", "minutes", "seconds" (integers).
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static std::shared_ptr<VLiTunesDuration> initWithCoder(VLKeyedUnarchiver &coder);
    static void registerCodingClass();

private:
    quint64 m_hours = 0;
    quint64 m_minutes = 0;
    quint64 m_seconds = 0;
};
