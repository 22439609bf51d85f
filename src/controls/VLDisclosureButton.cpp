/*
 * Paints the style's branch indicator from the button's checked state, which is the only state it
 * has.
 */
#include "VLDisclosureButton.h"

#include <QPainter>
#include <QStyleOption>

VLDisclosureButton::VLDisclosureButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    // Focus comes by Tab only, so a click leaves the focus in the field being edited.
    setFocusPolicy(Qt::TabFocus);
}

QSize VLDisclosureButton::sizeHint() const
{
    return QSize(13, 13);
}

void VLDisclosureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // Styles draw the triangle only for a branch that has children.
    option.state |= QStyle::State_Children;
    if (isChecked())
        option.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, this);
}
