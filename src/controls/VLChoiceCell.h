#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

// A table cell that edits an index into a fixed list of titles with a pop-up; the model gives and takes
// the index under Qt::EditRole.
class VLChoiceCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit VLChoiceCell(const QStringList &titles, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QStringList m_titles;
};
