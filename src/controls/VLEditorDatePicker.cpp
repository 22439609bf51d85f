#include "VLEditorDatePicker.h"

#include <QLocale>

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
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
                     + QLocale().timeFormat(QLocale::ShortFormat));
}
