#pragma once

#include <QStyledItemDelegate>

#include <functional>

// The error column's cell of the channel categories table: the warning button in a row whose category has
// errors, nothing in any other row.
class VLCategoryErrorCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using RowHasErrors = std::function<bool(int row)>;
    explicit VLCategoryErrorCell(RowHasErrors rowHasErrors, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    RowHasErrors m_rowHasErrors;
};
