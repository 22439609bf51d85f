/*
 * Lets the combo box handle its focus event first, then asks for the scroll into view.
 */
#include "VLComboBox.h"

#include "VLFocusScrolling.h"

VLComboBox::VLComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

void VLComboBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    VLFocusScrolling::scrollControlIntoView(this);
}
