#include "VLChoiceCell.h"

#include <QComboBox>

VLChoiceCell::VLChoiceCell(const QStringList &titles, QObject *parent)
    : QStyledItemDelegate(parent), m_titles(titles)
{
}

QWidget *VLChoiceCell::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *popUp = new QComboBox(parent);
    popUp->addItems(m_titles);
    // A choice ends the edit at once, as a pop-up cell does. The signals belong to the delegate, which
    // Qt hands out as const here.
    auto *cell = const_cast<VLChoiceCell *>(this);
    connect(popUp, &QComboBox::activated, cell, [cell, popUp] {
        emit cell->commitData(popUp);
        emit cell->closeEditor(popUp);
    });
    return popUp;
}

void VLChoiceCell::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    static_cast<QComboBox *>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt());
}

void VLChoiceCell::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const int choice = static_cast<QComboBox *>(editor)->currentIndex();
    if (choice >= 0)
        model->setData(index, choice, Qt::EditRole);
}
