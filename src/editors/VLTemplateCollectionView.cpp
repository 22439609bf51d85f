/*
 * Shows templates as a fixed, wrapping icon grid and reports a choice to the delegate. Without a
 * delegate, a double click or key release is still handled but nobody is told.
 */
#include "VLTemplateCollectionView.h"

#include "VLTemplateCollectionViewDelegate.h"

#include <QKeyEvent>

namespace {

bool choosesTemplate(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

VLTemplateCollectionView::VLTemplateCollectionView(QWidget *parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setWrapping(true);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void VLTemplateCollectionView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListView::mouseDoubleClickEvent(event);
    if (m_chooseDelegate)
        m_chooseDelegate->templateCollectionViewDidChooseTemplate(*this);
}

void VLTemplateCollectionView::keyPressEvent(QKeyEvent *event)
{
    // The choice is made when the key comes up.
    if (choosesTemplate(event)) {
        // The press is swallowed, so QListView does not act on the key before its release makes
        // the choice.
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void VLTemplateCollectionView::keyReleaseEvent(QKeyEvent *event)
{
    // A held key can send repeated releases; skipping those flagged as auto-repeat makes one
    // keystroke choose once.
    if (choosesTemplate(event) && !event->isAutoRepeat()) {
        event->accept();
        if (m_chooseDelegate)
            m_chooseDelegate->templateCollectionViewDidChooseTemplate(*this);
        return;
    }
    QListView::keyReleaseEvent(event);
}
