#include "VLLandscapeSecondaryCellDelegate.h"

#include "VLItemsTableView.h"

QString VLLandscapeSecondaryCellDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.typeId() == QMetaType::QDateTime)
        return VLItemsTableView::datePublishedText(value.toDateTime());
    return QStyledItemDelegate::displayText(value, locale);
}

void VLLandscapeSecondaryCellDelegate::initStyleOption(QStyleOptionViewItem *option,
                                                       const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A selected row draws its text in the highlighted text colour whatever the role says.
    option->palette.setColor(QPalette::Text, option->palette.color(QPalette::PlaceholderText));
}
