#pragma once

#include <QStyledItemDelegate>

// One template of the template grid: its image above its name; the selected one on a rounded plate in the
// palette's highlight, the others on nothing of their own.
class VLTemplateCollectionItemView : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int MinimumWidth = 120;
    static constexpr int MinimumHeight = 134;
    static constexpr int SelectionInset = 5;
    static constexpr double SelectionRadiusX = 5.0;
    static constexpr double SelectionRadiusY = 4.0;
    static constexpr int ImageSize = 64;

    explicit VLTemplateCollectionItemView(QObject *parent = nullptr);

    // The plate of a selected item with that rectangle.
    static QRectF selectionRect(const QRectF &itemRect);
    // Where the image and the name go in an item's rectangle.
    static QRect imageRect(const QRect &itemRect);
    static QRect titleRect(const QRect &itemRect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
