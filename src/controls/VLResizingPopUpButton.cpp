/*
 * Fixes the combo box's width from its current text, on each index change or on a direct call.
 */
#include "VLResizingPopUpButton.h"

VLResizingPopUpButton::VLResizingPopUpButton(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, &VLResizingPopUpButton::sizeToFit);
}

void VLResizingPopUpButton::sizeToFit()
{
    setFixedWidth(fontMetrics().horizontalAdvance(currentText()) + TitleMargin);
}
