/*
 * Draws a button from a set of pictures and reports its clicks. The stored cell keeps the picture
 * names, while the pressed and enabled states stay with QAbstractButton and are merged into a copy
 * of the cell whenever a picture is needed, so the two cannot drift apart. Presses, releases and
 * enabled changes therefore only have to schedule a repaint.
 */
#include "VLImageButton.h"

#include "VLControlAction.h"

#include <QEvent>
#include <QPainter>

VLImageButton::VLImageButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { VLControlAction::sendActionOfControl(this); });
    // Pressing and releasing show the down picture and take it away again.
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

void VLImageButton::setImageName(const QString &baseName)
{
    m_cell.setImageName(baseName);
    // The size hint comes from the normal picture, so the layout has to ask for it again.
    updateGeometry();
    update();
}

VLImageButtonCell VLImageButton::currentState() const
{
    VLImageButtonCell state = m_cell;
    state.setHighlighted(isDown());
    state.setEnabled(isEnabled());
    return state;
}

QString VLImageButton::currentImage() const
{
    return currentState().image();
}

QSize VLImageButton::sizeHint() const
{
    return m_cell.cellSize();
}

void VLImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    currentState().drawWithFrame(painter, rect(), devicePixelRatioF());
}

void VLImageButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}
