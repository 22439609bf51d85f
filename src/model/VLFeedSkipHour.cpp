/*
 * Keeps one shared object per hour of the day and converts between those objects and the "hour"
 * elements of a feed, so parsed hours always come from the shared list.
 */
#include "VLFeedSkipHour.h"

#include "platform/VLLog.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

namespace {

const QString HourElementName = QStringLiteral("hour");

} // namespace

const QList<std::shared_ptr<VLFeedSkipHour>> &VLFeedSkipHour::allHours()
{
    static const QList<std::shared_ptr<VLFeedSkipHour>> hours = [] {
        QList<std::shared_ptr<VLFeedSkipHour>> list;
        for (qint64 hour = 0; hour < 24; ++hour)
            list.append(std::shared_ptr<VLFeedSkipHour>(new VLFeedSkipHour(hour)));
        return list;
    }();
    return hours;
}

std::shared_ptr<VLFeedSkipHour> VLFeedSkipHour::hourWithHourNumber(qint64 hour)
{
    // The list is built in order from 0, so the hour is also its index. The range check has to
    // come first, because QList::at requires a valid index.
    return hour >= 0 && hour < 24 ? allHours().at(hour) : nullptr;
}

QList<std::shared_ptr<VLFeedSkipHour>> VLFeedSkipHour::hoursWithElement(const VLXMLElement &element)
{
    QList<std::shared_ptr<VLFeedSkipHour>> hours;
    for (const VLXMLElement &child : element.childElementsNamed(HourElementName)) {
        const QString text = child.stringValue().trimmed();
        // Text that is no number is left out like an hour out of range, rather than read as hour 0.
        bool isNumber = false;
        // " 07 " is trimmed and gives hour 7, "24" is a number but finds no hour, and "3am" is no
        // number; the last two are logged and left out.
        const qint64 number = text.toLongLong(&isNumber);
        if (auto hour = isNumber ? hourWithHourNumber(number) : nullptr)
            hours.append(std::move(hour));
        else
            VLLog::log("Unknown hour = %ld", isNumber ? QString::number(number) : text);
    }
    return hours;
}

void VLFeedSkipHour::writeToElement(VLXMLWriterElement &parent) const
{
    parent.addElementWithName(HourElementName, QString::number(m_hour));
}
