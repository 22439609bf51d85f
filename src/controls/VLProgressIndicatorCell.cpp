/*
 * Draws a spinner as an item delegate, or in a plain widget through drawWithFrame. Each timer tick
 * advances the frame index and asks the control view to repaint, and painting then draws the frame
 * at that index. One delegate holds one timer and one index, so all the cells it paints share the
 * same state.
 */
#include "VLProgressIndicatorCell.h"

#include "VLTemplateImage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QPainter>

VLProgressIndicatorCell::VLProgressIndicatorCell(QObject *parent) : QStyledItemDelegate(parent)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The first gap ends the search: with images 0, 1 and 3 present, two frames are loaded.
    for (int number = 0;; ++number) {
        const QString name = QStringLiteral("ProgressSmall_%1").arg(number);
        if (!QFile::exists(QStringLiteral(":/images/%1.svg").arg(name)))
            break;
        m_images.append(VLTemplateImage::pixmap(name, QSizeF(cellSize()), ratio));
    }
    m_animationTimer.setInterval(FrameInterval);
    connect(&m_animationTimer, &QTimer::timeout, this, &VLProgressIndicatorCell::animate);
}

// Nothing is repainted here; the new view is updated at the next start, stop or frame. The
// persistent index follows its row when rows above it come or go.
void VLProgressIndicatorCell::setControlView(QWidget *view, const QPersistentModelIndex &row)
{
    m_controlView = view;
    m_row = row;
}

void VLProgressIndicatorCell::startAnimation()
{
    m_imageIndex = 0;
    m_animationTimer.start();
    updateControlView();
}

void VLProgressIndicatorCell::stopAnimation()
{
    // Painting checks the timer, so the repaint after stopping it clears the last frame.
    m_animationTimer.stop();
    updateControlView();
}

void VLProgressIndicatorCell::animate()
{
    // With 8 images, 7 is followed by 0. The test for an empty list avoids a remainder by zero.
    m_imageIndex = m_images.isEmpty() ? 0 : (m_imageIndex + 1) % int(m_images.size());
    updateControlView();
}

void VLProgressIndicatorCell::updateControlView()
{
    // The pointer clears itself when the view is destroyed, so a tick after that does nothing.
    if (!m_controlView)
        return;
    auto *list = qobject_cast<QAbstractItemView *>(m_controlView);
    if (list && m_row.isValid())
        list->update(m_row);
    else
        m_controlView->update();
}

void VLProgressIndicatorCell::drawWithFrame(QPainter *painter, const QRect &frame) const
{
    // The index is 0 or a remainder by the image count, so it is in range once the list is known
    // not to be empty.
    if (!isAnimating() || m_images.isEmpty())
        return;
    painter->drawPixmap(frame, m_images.at(m_imageIndex));
}

// Without a valid row, the spinner is drawn in each cell this delegate paints.
void VLProgressIndicatorCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // The row's own background and selection; the spinner itself draws nothing while stopped.
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    // The option may carry no widget, in which case the application's style draws the panel.
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, option.widget);
    // A column wider than the spinner shows it at its own size in the middle, not stretched.
    if (!m_row.isValid() || m_row == index)
        drawWithFrame(painter,
                      QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, cellSize(), option.rect));
}

QSize VLProgressIndicatorCell::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return cellSize();
}
