#pragma once

#include "controls/VLImageAndTextCell.h"

// A sidebar list cell: the row's icon and name, and at the right end the warning button of a row whose
// ShowErrorButtonRole is true. A click on the warning is passed on with the row.
class VLSidebarInfoCell : public VLImageAndTextCell
{
    Q_OBJECT

public:
    // A bool role: the row shows its warning button.
    static constexpr int ShowErrorButtonRole = Qt::UserRole + 40;
    static constexpr int ErrorButtonMargin = 4;

    explicit VLSidebarInfoCell(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void errorButtonClicked(const QModelIndex &index);
};
