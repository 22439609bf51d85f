/*
 * Lets the date field handle its focus event first, then asks for the scroll into view.
 */
#include "VLDatePicker.h"

#include "VLFocusScrolling.h"

VLDatePicker::VLDatePicker(QWidget *parent)
    : QDateTimeEdit(parent)
{
}

void VLDatePicker::focusInEvent(QFocusEvent *event)
{
    QDateTimeEdit::focusInEvent(event);
    VLFocusScrolling::scrollControlIntoView(this);
}
