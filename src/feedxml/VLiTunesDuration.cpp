/*
 * Holds an episode's length as hours, minutes and seconds, and handles parsing, editing, display,
 * XML and archiving. Parsing fills a new object directly and falls back to a zero duration when
 * the text can't be used. Later edits go through changeField(), which registers the undo step and
 * then tells the item attributes, held weakly, about the change. The parts are kept as given and
 * not carried over, so 90 minutes can stay 90 minutes with zero hours.
 */
#include "VLiTunesDuration.h"

#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLStringText.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QCoreApplication>

#include <limits>

const QString VLiTunesDuration::ClassName = QStringLiteral("VLiTunesDuration");

namespace {

const QString HoursKey = QStringLiteral("hours");
const QString MinutesKey = QStringLiteral("minutes");
const QString SecondsKey = QStringLiteral("seconds");

QString durationTr(const char *text)
{
    return QCoreApplication::translate("VLiTunesDuration", text);
}

} // namespace

VLiTunesDuration::VLiTunesDuration() : m_identifier(VLString::UUIDString()) {}

// Reading

std::optional<quint64> VLiTunesDuration::leadingDecimalInteger(QStringView text)
{
    // Reads leniently: leading spaces and tabs and one plus sign are skipped, and reading stops at
    // the first character that is not a digit. " +12abc" gives 12, and "abc" or empty text gives
    // 0. Only a number too large for 64 bits gives no value.
    qsizetype index = 0;
    while (index < text.size() && (text[index] == u' ' || text[index] == u'\t'))
        ++index;
    // A negative number counts as 0, since the unsigned result could not hold it.
    if (index < text.size() && text[index] == u'-')
        return 0;
    if (index < text.size() && text[index] == u'+')
        ++index;
    quint64 value = 0;
    for (; index < text.size() && text[index] >= u'0' && text[index] <= u'9'; ++index) {
        const quint64 digit = quint64(text[index].unicode() - u'0');
        // Tested before multiplying, because unsigned overflow would wrap silently. The largest
        // value is 18446744073709551615: after 1844674407370955161 a final 5 still fits, while a 6
        // lowers the limit to 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::shared_ptr<VLiTunesDuration> VLiTunesDuration::durationWithValueString(const QString &value)
{
    // Returned unchanged, as a zero duration, on each failure below, so callers never receive
    // null.
    auto duration = std::make_shared<VLiTunesDuration>();
    const QList<QStringView> parts = QStringView(value).split(u':');
    std::optional<quint64> hours = 0, minutes = 0, seconds = 0;
    if (parts.size() == 3) {
        hours = leadingDecimalInteger(parts.at(0));
        minutes = leadingDecimalInteger(parts.at(1));
        seconds = leadingDecimalInteger(parts.at(2));
    } else if (parts.size() == 2) {
        minutes = leadingDecimalInteger(parts.at(0));
        seconds = leadingDecimalInteger(parts.at(1));
    } else {
        // Text that does not split into two or three parts is read as a total in seconds. For
        // example, 3725 gives 3725 / 3600 = 1 hour, 62 % 60 = 2 minutes and 3725 % 60 = 5 seconds.
        const std::optional<quint64> total = leadingDecimalInteger(value);
        if (!total || *total > MaximumTotalSeconds)
            return duration;
        hours = *total / 3600;
        minutes = *total / 60 % 60;
        seconds = *total % 60;
    }
    // Each part below the maximum keeps the total from wrapping.
    for (const std::optional<quint64> &part : {hours, minutes, seconds}) {
        if (!part || *part > MaximumTotalSeconds)
            return duration;
    }
    // Parts that each pass the limit can still exceed it together, so the sum is checked as well.
    if (*hours * 3600 + *minutes * 60 + *seconds > MaximumTotalSeconds)
        return duration;
    duration->m_hours = *hours;
    duration->m_minutes = *minutes;
    duration->m_seconds = *seconds;
    return duration;
}

// Undoable fields

void VLiTunesDuration::changeField(quint64 &field, quint64 value, void (VLiTunesDuration::*setter)(quint64))
{
    // Setting the value already held leaves no undo step and reports no change.
    if (value == field)
        return;
    if (m_undoManager) {
        // Has to run before the assignment below, since it captures the old value. The weak
        // pointer keeps the undo stack from holding the duration alive: once the object is gone,
        // the step does nothing. Undoing calls the public setter, which registers the reverse step
        // for redo.
        m_undoManager->registerUndo([weakSelf = weak_from_this(), setter, old = field] {
            if (const auto self = weakSelf.lock())
                ((*self).*setter)(old);
        });
        m_undoManager->setActionName(
            durationTr(QT_TRANSLATE_NOOP("VLiTunesDuration", "Set Podcast Duration")));
    }
    field = value;
    // Reported after the field is written, so whatever the attributes do in response sees the new
    // value.
    if (const VLiTunesItemAttributes *attributes = iTunesAttributes())
        attributes->itemValueDidChange();
}

void VLiTunesDuration::setHours(quint64 hours)
{
    changeField(m_hours, hours, &VLiTunesDuration::setHours);
}

void VLiTunesDuration::setMinutes(quint64 minutes)
{
    changeField(m_minutes, minutes, &VLiTunesDuration::setMinutes);
}

void VLiTunesDuration::setSeconds(quint64 seconds)
{
    changeField(m_seconds, seconds, &VLiTunesDuration::setSeconds);
}

// A nil value for one of the three keys becomes 0 through the normal setter and is therefore
// undoable. Other keys are ignored.
void VLiTunesDuration::setNilValueForKey(const QString &key)
{
    if (key == HoursKey)
        setHours(0);
    else if (key == MinutesKey)
        setMinutes(0);
    else if (key == SecondsKey)
        setSeconds(0);
}

VLiTunesItemAttributes *VLiTunesDuration::iTunesAttributes() const
{
    // The shared pointer from lock() is released on return, so the raw pointer is valid only while
    // something else owns the attributes. It is null once they are gone. The cast relies on
    // setITunesAttributes() accepting nothing but item attributes.
    return static_cast<VLiTunesItemAttributes *>(m_iTunesAttributes.lock().get());
}

void VLiTunesDuration::setITunesAttributes(VLiTunesItemAttributes *attributes)
{
    m_iTunesAttributes = attributes ? attributes->weak_from_this() : std::weak_ptr<VLLibraryObject>();
}

// Showing and writing

QString VLiTunesDuration::storeDisplayString() const
{
    if (isEmpty())
        return {};
    // Hours drop the seconds; minutes round them to the nearest minute.
    if (m_hours >= 2)
        return durationTr(QT_TRANSLATE_NOOP("VLiTunesDuration", "%1 hrs %2 mins"))
            .arg(m_hours)
            .arg(m_minutes);
    if (m_hours == 1)
        return durationTr(QT_TRANSLATE_NOOP("VLiTunesDuration", "%1 hr %2 mins")).arg(m_hours).arg(m_minutes);
    if (m_minutes > 0) {
        // 5 min 30 s shows as 6 mins and 1 min 29 s as 1 min. The singular depends on the rounded
        // number, so 1 min 30 s takes the plural form. Rounding does not carry into hours: 59 min
        // 30 s shows as 60 mins.
        const quint64 rounded = m_minutes + (m_seconds >= 30 ? 1 : 0);
        return (rounded == 1 ? durationTr(QT_TRANSLATE_NOOP("VLiTunesDuration", "%1 min"))
                             : durationTr(QT_TRANSLATE_NOOP("VLiTunesDuration", "%1 mins")))
            .arg(rounded);
    }
    return durationTr(QT_TRANSLATE_NOOP("VLiTunesDuration", "%1 secs")).arg(m_seconds);
}

void VLiTunesDuration::writeToElement(VLXMLWriterElement &item) const
{
    // Added even for an empty duration, so a caller that wants the element left out has to check
    // first.
    item.addElementWithPrefix(VLFeedNamespaces::iTunesPrefix, QStringLiteral("duration"), valueString());
}

// Copying and archiving

std::shared_ptr<VLiTunesDuration> VLiTunesDuration::copy() const
{
    // Only the three numbers are carried over. The constructor gives the copy an identifier of its
    // own, and it is not linked to the source's attributes.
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
    // The archive holds only the three numbers, so the identifier made by the constructor is
    // dropped and a decoded duration starts with an empty one.
    duration->m_identifier.clear();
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
