#pragma once

#include "controls/VLImageAndTextCell.h"

// A pane list cell: the row's icon and name, and at the right end the warning button of a row whose
// ShowErrorButtonRole is true, when the row is wide enough for it. A click on the warning is passed on with
// the row; a click anywhere else is the row's.
class VLSidebarInfoCell : public VLImageAndTextCell
{
    Q_OBJECT

public:
    // A bool role: the row shows its warning button.
    static constexpr int ShowErrorButtonRole = Qt::UserRole + 40;
    static constexpr int ErrorButtonMargin = 4;
    // The button is drawn only when it starts further than this past the end of the icon.
    static constexpr int MinimumGapAfterImage = 20;

    explicit VLSidebarInfoCell(QObject *parent = nullptr);

    // The warning button's natural size.
    static QSizeF errorButtonSize();
    // The button's rectangle: its natural size, ErrorButtonMargin before the right edge, centred vertically
    // (the odd point below).
    static QRectF errorRectForBounds(const QRectF &bounds, const QSizeF &buttonSize = errorButtonSize());
    // Whether the button fits after the image, whose rectangle ends at imageEnd (the row's left edge for a
    // row without one).
    static bool hasRoomForErrorButton(const QRectF &errorRect, double imageEnd);
    // The image of the button: the template form in a highlighted row, else the active or inactive form as
    // the row's window is the active one or not.
    static QString errorImageName(bool highlighted, bool activeWindow);

    // The button's rectangle in the row when it shows; empty otherwise.
    QRectF shownErrorRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void errorButtonClicked(const QModelIndex &index);
};
