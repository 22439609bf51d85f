#pragma once

#include <QStyledItemDelegate>

// Paints a landscape table column of secondary text (the date, the author) in the secondary text colour;
// dates read short, with the time.
class VLLandscapeSecondaryCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
