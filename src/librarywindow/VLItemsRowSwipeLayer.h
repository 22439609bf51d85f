#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QPushButton>

class VLItemsArrayController;
class VLItemsTableView;

// The trailing "Remove" action of an item list's rows. A two-finger horizontal scroll over a row that
// offers the action (a wheel event whose pixel delta is mostly horizontal) reveals the button at the row's
// trailing edge when it pans toward the leading edge, and hides it when it pans back; a click on the
// button has the list's controller remove the row's item. A click elsewhere, Escape, scrolling or a change
// of the rows hides it. Rows that offer nothing (header rows, the landscape list) leave the scroll to the
// table. The touchpad's swipe gesture stays the table's: it selects the next or previous row.
class VLItemsRowSwipeLayer : public QObject
{
    Q_OBJECT

public:
    // The horizontal pan, in pixels, that reveals or hides the button.
    static constexpr int RevealDistance = 30;

    VLItemsRowSwipeLayer(VLItemsTableView *table, VLItemsArrayController *controller);

    // The row whose button shows; invalid when hidden.
    QModelIndex revealedRow() const { return m_revealedRow; }
    QPushButton *removeButton() const { return m_removeButton; }
    void reveal(const QModelIndex &row);
    void hide();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // True when the event was a row pan the layer took.
    bool handleWheel(const class QWheelEvent &event);
    void placeButton();
    void removeRevealedRow();

    QPointer<VLItemsTableView> m_table;
    QPointer<VLItemsArrayController> m_controller;
    // Compared only: events reach it while the table is destroyed.
    QObject *m_viewport;
    // Destroyed with the viewport, before the layer.
    QPointer<QPushButton> m_removeButton;
    QPersistentModelIndex m_revealedRow;
    // The pan under way: its row and how far it went.
    QPersistentModelIndex m_panRow;
    qreal m_panDistance = 0;
};
