/*
 * Paints a background and a message at its natural size in the middle of the widget. The setters
 * store a value and schedule a repaint, while the message's place is worked out from the current
 * size and font each time, so nothing has to be kept up to date on a resize.
 */
#include "VLBlankView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

VLBlankView::VLBlankView(QWidget *parent)
    : QWidget(parent)
    , m_backgroundColor(palette().color(QPalette::Base))
    , m_textColor(palette().color(QPalette::Disabled, QPalette::Text))
{
    setFont(QApplication::font());
}

void VLBlankView::setMessageString(const QString &messageString)
{
    m_messageString = messageString;
    update();
}

void VLBlankView::setBackgroundColor(const QColor &backgroundColor)
{
    m_backgroundColor = backgroundColor;
    update();
}

void VLBlankView::setTextColor(const QColor &textColor)
{
    m_textColor = textColor;
    update();
}

QRect VLBlankView::messageRect() const
{
    const QSize size = fontMetrics().size(0, m_messageString);
    // Halves of odd differences are rounded down, towards the top left, also for a message wider than the
    // view.
    const auto half = [](int difference) { return difference >= 0 ? difference / 2 : (difference - 1) / 2; };
    // A 50 pixel message in a 101 pixel view starts at 51 / 2 = 25. The other way round the
    // difference is -51 and gives -52 / 2 = -26, where plain integer division would give -25.
    return QRect(QPoint(half(width() - size.width()), half(height() - size.height())), size);
}

void VLBlankView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_backgroundColor.isValid())
        painter.fillRect(rect(), m_backgroundColor);
    if (m_messageString.isEmpty())
        return;
    painter.setPen(m_textColor);
    painter.drawText(messageRect(), Qt::AlignCenter, m_messageString);
}
