/*
 * Keeps one shared object per weekday and translates between those objects and the "day" elements
 * of a feed. Reading looks each element's text up in the shared list, and writing puts the English
 * name back, so the user's language never reaches the file.
 */
#include "VLFeedSkipDay.h"

#include "platform/VLLog.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QLocale>

#include <array>

namespace {

const QString DayElementName = QStringLiteral("day");

// The position in this array becomes the day's number, so Sunday has to stay first.
constexpr std::array<const char *, 7> EnglishDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                         "Thursday", "Friday", "Saturday"};

} // namespace

VLFeedSkipDay::VLFeedSkipDay(const QString &name, const QString &value, qint64 number)
    : m_name(name), m_value(value), m_number(number)
{
}

const QList<std::shared_ptr<VLFeedSkipDay>> &VLFeedSkipDay::allDays()
{
    // Built once, on the first call. The localized names are those of the default locale at that
    // moment and do not follow a later change.
    static const QList<std::shared_ptr<VLFeedSkipDay>> days = [] {
        const QLocale locale;
        QList<std::shared_ptr<VLFeedSkipDay>> list;
        for (qint64 number = 0; number < qint64(EnglishDayNames.size()); ++number) {
            // QLocale counts from Monday (1) to Sunday (7).
            const int localeDay = number == 0 ? 7 : int(number);
            // The constructor is private, which rules out std::make_shared here.
            list.append(std::shared_ptr<VLFeedSkipDay>(
                new VLFeedSkipDay(locale.standaloneDayName(localeDay, QLocale::LongFormat),
                                  QString::fromLatin1(EnglishDayNames[number]), number)));
        }
        return list;
    }();
    return days;
}

std::shared_ptr<VLFeedSkipDay> VLFeedSkipDay::dayWithValue(const QString &value)
{
    for (const auto &day : allDays()) {
        if (day->value() == value)
            return day;
    }
    return nullptr;
}

// A day named twice is returned twice, as the same object.
QList<std::shared_ptr<VLFeedSkipDay>> VLFeedSkipDay::daysWithElement(const VLXMLElement &element)
{
    QList<std::shared_ptr<VLFeedSkipDay>> days;
    for (const VLXMLElement &child : element.childElementsNamed(DayElementName)) {
        // Surrounding white space is layout (an indenting editor puts it there), not part of the name.
        const QString text = child.stringValue().trimmed();
        if (auto day = dayWithValue(text))
            days.append(std::move(day));
        else
            VLLog::log("Unknown day: %@", text);
    }
    return days;
}

void VLFeedSkipDay::writeToElement(VLXMLWriterElement &parent) const
{
    parent.addElementWithName(DayElementName, m_value);
}
