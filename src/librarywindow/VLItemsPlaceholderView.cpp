/*
 * Shows a centred, word-wrapped message on a rounded grey backdrop it paints itself, starting at
 * 260 by 80 pixels.
 */
#include "VLItemsPlaceholderView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

VLItemsPlaceholderView::VLItemsPlaceholderView(const QString &message, QWidget *parent) : QWidget(parent)
{
    auto *label = new QLabel(message, this);
    // Keeps markup characters in the message from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(label);
    resize(260, 80);
}

void VLItemsPlaceholderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a pen the rectangle has no outline.
    painter.setPen(Qt::NoPen);
    QColor grey = QColor::fromRgbF(0.75f, 0.75f, 0.75f);
    grey.setAlphaF(0.85f);
    painter.setBrush(grey);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}
