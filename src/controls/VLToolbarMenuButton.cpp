/*
 * Makes an action button whose clicks leave the focus widget unchanged.
 */
#include "VLToolbarMenuButton.h"

VLToolbarMenuButton::VLToolbarMenuButton(QWidget *parent)
    : VLActionButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}
