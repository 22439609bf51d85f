/*
 * Paints a cached checkerboard over the whole widget, then lets QLabel draw its content on top. A
 * resize drops the cache and the next paint rebuilds it.
 */
#include "VLPreviewImageView.h"

#include <QPainter>

namespace {

// One 16 by 16 tile: grey squares at top left and bottom right, white elsewhere, so that it
// repeats without a seam.
QImage transparencyPattern()
{
    constexpr int square = 8;
    QImage pattern(2 * square, 2 * square, QImage::Format_RGB32);
    pattern.fill(Qt::white);
    QPainter painter(&pattern);
    painter.fillRect(0, 0, square, square, QColor(204, 204, 204));
    painter.fillRect(square, square, square, square, QColor(204, 204, 204));
    return pattern;
}

} // namespace

VLPreviewImageView::VLPreviewImageView(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void VLPreviewImageView::resizeEvent(QResizeEvent *event)
{
    m_background = QImage();
    QLabel::resizeEvent(event);
}

void VLPreviewImageView::paintEvent(QPaintEvent *event)
{
    if (m_background.isNull() || m_background.size() != size()) {
        static const QImage pattern = transparencyPattern();
        m_background = QImage(size(), QImage::Format_RGB32);
        QPainter(&m_background).fillRect(m_background.rect(), QBrush(pattern));
    }
    {
        // This painter must end before QLabel::paintEvent() opens its own, because a widget takes
        // only one active painter at a time.
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, m_background);
    }
    QLabel::paintEvent(event);
}
