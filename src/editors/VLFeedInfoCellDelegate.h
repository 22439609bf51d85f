#pragma once

#include <QStyledItemDelegate>

// Draws the rows of a feed view's or settings view's outline: the icon (taken from the model's icon role,
// so that it stays out of the accessibility tree), the name, and on a pane row whose fields have errors
// the warning button at the right edge. The warning keeps its normal colours in a selected row. A click on
// the warning is passed on with the button's rectangle.
class VLFeedInfoCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int ErrorButtonMargin = 6;

    explicit VLFeedInfoCellDelegate(QObject *parent = nullptr);

    // Where the warning button of a row with this rectangle lies.
    static QRect errorButtonRect(const QRect &rowRect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void errorButtonClicked(const QModelIndex &index, const QRect &buttonRect);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
