/*
 * Lets QLineEdit handle the focus gain first, then asks VLFocusScrolling to scroll.
 */
#include "VLTextField.h"

#include "VLFocusScrolling.h"

VLTextField::VLTextField(QWidget *parent)
    : QLineEdit(parent)
{
}

void VLTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    VLFocusScrolling::scrollControlIntoView(this);
}
