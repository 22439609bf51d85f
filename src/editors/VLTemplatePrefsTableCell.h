#pragma once

#include <QStyledItemDelegate>

// A row of the Templates preferences list: the template's icon, its name on the upper line and its
// description on the lower one, in the small font.
class VLTemplatePrefsTableCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The role of the row's description text.
    static constexpr int DescriptionRole = Qt::UserRole + 41;
    static constexpr int IconSize = 32;
    static constexpr int LineHeight = 16;
    static constexpr int Margin = 3;

    explicit VLTemplatePrefsTableCell(QObject *parent = nullptr);

    // The rectangles for a cell frame.
    static QRectF imageRectForBounds(const QRectF &bounds);
    static QRectF titleRectForBounds(const QRectF &bounds);
    static QRectF descriptionRectForBounds(const QRectF &bounds);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
