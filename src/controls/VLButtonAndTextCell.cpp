/*
 * Splits a cell into text and a button at its right end; painting, editing and hit testing share
 * the same frame functions, so they agree on where the button lies. A left press on the button
 * stores its index, and a later release clears it whether or not it counts as a click. Events the
 * button does not take, and cells without an icon, are handled by QStyledItemDelegate.
 */
#include "VLButtonAndTextCell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

VLButtonAndTextCell::VLButtonAndTextCell(QObject *parent) : QStyledItemDelegate(parent) {}

QRect VLButtonAndTextCell::buttonFrameForCellFrame(const QRect &frame, const QSize &buttonSize)
{
    // The null frame has width 0, so the text then gets the whole cell.
    if (buttonSize.isEmpty())
        return {};
    // In a 19 pixel high cell a 16 pixel button is moved down by ceil(1.5) = 2.
    const int y = frame.y() + int(std::ceil((frame.height() - buttonSize.height()) / 2.0));
    return {frame.x() + frame.width() - buttonSize.width(), y, buttonSize.width(), buttonSize.height()};
}

QRect VLButtonAndTextCell::textFrameForCellFrame(const QRect &frame, const QSize &buttonSize)
{
    QRect text = frame;
    text.setWidth(frame.width() - buttonFrameForCellFrame(frame, buttonSize).width());
    return text;
}

void VLButtonAndTextCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    if (!hasButton()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's background under the whole cell, the text beside the button.
    QStyleOptionViewItem panel = option;
    // Fills in the item's own background from the model. The base paint() below covers just the
    // narrowed text rectangle, so without this panel the strip behind the button would show no
    // selection.
    initStyleOption(&panel, index);
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, option.widget);
    QStyleOptionViewItem text = option;
    text.rect = textFrameForCellFrame(option.rect, m_buttonSize);
    QStyledItemDelegate::paint(painter, text, index);

    const QRect button = buttonFrameForCellFrame(option.rect, m_buttonSize);
    const bool pressed = m_trackingInside && m_trackedIndex == index;
    const bool selected = option.state & QStyle::State_Selected;
    m_buttonImage.paint(painter, button, Qt::AlignCenter,
                        pressed    ? QIcon::Active
                        : selected ? QIcon::Selected
                                   : QIcon::Normal);
    if (pressed) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 60));
        painter->drawRoundedRect(QRectF(button), 3, 3);
        painter->restore();
    }
}

void VLButtonAndTextCell::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &) const
{
    // The effective size is empty without an icon, which gives the editor the full cell.
    editor->setGeometry(textFrameForCellFrame(option.rect, effectiveButtonSize()));
}

bool VLButtonAndTextCell::editorEvent(QEvent *event, QAbstractItemModel *model,
                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const bool mouse = event->type() == QEvent::MouseButtonPress ||
                       event->type() == QEvent::MouseButtonRelease ||
                       event->type() == QEvent::MouseButtonDblClick;
    if (!hasButton() || !mouse)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouseEvent = static_cast<QMouseEvent *>(event);
    const bool onButton =
        buttonFrameForCellFrame(option.rect, m_buttonSize).contains(mouseEvent->position().toPoint());
    auto *view = qobject_cast<QAbstractItemView *>(const_cast<QWidget *>(option.widget));
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a quick pair arrives as a double click; without this case it would go to
    // the text cell instead of the button.
    case QEvent::MouseButtonDblClick:
        if (!onButton || mouseEvent->button() != Qt::LeftButton)
            break;
        // A persistent index follows its row when rows are inserted or removed during the press,
        // and turns invalid when the row itself goes.
        m_trackedIndex = index;
        m_trackingInside = true;
        if (view)
            view->update(index);
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_trackedIndex.isValid())
            break;
        {
            // A click needs the release on the button of the same row that was pressed; dragging
            // off the button cancels it.
            const bool clicked = m_trackedIndex == index && onButton;
            m_trackedIndex = QPersistentModelIndex();
            m_trackingInside = false;
            if (view)
                view->update(index);
            // Sent last, so a slot that changes the model finds the press already cleared.
            if (clicked)
                emit buttonClicked(index);
        }
        return true;
    default:
        break;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
