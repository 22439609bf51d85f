#include "VLEditorDatePicker.h"

#include <QLocale>
#include <QRegularExpression>

VLEditorDatePicker::VLEditorDatePicker(QWidget *parent)
    : VLDatePicker(parent)
{
    showDateAndTime();
}

void VLEditorDatePicker::setEmpty()
{
    m_empty = true;
    // The least value stands for "no date" and shows as a blank.
    setSpecialValueText(QStringLiteral(" "));
    setDateTime(minimumDateTime());
}

void VLEditorDatePicker::setDateTimeValue(const QDateTime &dateTime)
{
    if (!dateTime.isValid()) {
        setEmpty();
        return;
    }
    showDateAndTime();
    setDateTime(dateTime);
}

void VLEditorDatePicker::focusInEvent(QFocusEvent *event)
{
    if (m_empty) {
        showDateAndTime();
        setDateTime(QDateTime::currentDateTime());
        adjustSize();
    }
    VLDatePicker::focusInEvent(event);
}

void VLEditorDatePicker::showDateAndTime()
{
    m_empty = false;
    setSpecialValueText(QString());
    // To the minute: some locales' short time has seconds or a time zone.
    static const QRegularExpression secondsAndZone(QStringLiteral("[:.]?s+|\\s*t+"));
    const QString time = QLocale().timeFormat(QLocale::ShortFormat).remove(secondsAndZone).trimmed();
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time);
}
