#pragma once

#include <QStyledItemDelegate>

// Paints the sidebar's rows from what the model keeps for them: the Template icon, the name as plain text
// elided at the right, and at the right edge the row kind's accessory: the progress of a publish job
// ("ProgressCell"), a warning button ("ErrorCell") or a button with the unpublished count and, when items
// are scheduled, the scheduled image ("StatusCell"). Template images take the row's text colour.
class VLSidebarCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit VLSidebarCellDelegate(QObject *parent = nullptr);

    // Where the status button or the progress indicator lies in the row's cell; empty for a row without.
    static QRect accessoryRect(const QRect &cellRect, const QModelIndex &index, const QFont &font);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
