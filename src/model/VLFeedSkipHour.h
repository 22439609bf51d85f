#pragma once

#include <QList>

#include <memory>

class VLXMLElement;
class VLXMLWriterElement;

// An hour of the day (0 to 23) a channel asks readers not to poll, from its "skipHours" element. The
// objects are shared: every feed that skips hour 3 holds the same object, taken from the process-wide list
// of the 24 hours, so two hours are the same hour exactly when they are the same object.
class VLFeedSkipHour
{
public:
    VLFeedSkipHour(const VLFeedSkipHour &) = delete;
    VLFeedSkipHour &operator=(const VLFeedSkipHour &) = delete;

    qint64 hour() const { return m_hour; }

    // The 24 shared hours, 0 to 23 in order.
    static const QList<std::shared_ptr<VLFeedSkipHour>> &allHours();
    // The shared hour; none outside 0 to 23.
    static std::shared_ptr<VLFeedSkipHour> hourWithHourNumber(qint64 hour);
    // The hours of a "skipHours" element's "hour" children, in document order and repeats kept; a value
    // that is no hour of the day is logged and left out. Empty when the element has no children.
    static QList<std::shared_ptr<VLFeedSkipHour>> hoursWithElement(const VLXMLElement &element);

    // Appends "hour" with the hour in decimal.
    void writeToElement(VLXMLWriterElement &parent) const;

private:
    explicit VLFeedSkipHour(qint64 hour) : m_hour(hour) {}

    qint64 m_hour;
};
