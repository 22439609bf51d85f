#pragma once

#include <QStyledItemDelegate>

#include <functional>

// The error column's cell of the Standard pane's tables (categories, stylesheets): the warning button in
// a row whose object has errors, nothing in any other row.
class VLRowErrorCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using RowHasErrors = std::function<bool(int row)>;
    explicit VLRowErrorCell(RowHasErrors rowHasErrors, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    RowHasErrors m_rowHasErrors;
};
