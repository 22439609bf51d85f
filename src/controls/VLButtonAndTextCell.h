#pragma once

#include <QIcon>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

// A list cell of text with a small button at its right end. A press on the button is tracked by the button
// (it shows pressed until the release) and a release on it sends buttonClicked; anywhere else the cell edits
// or selects as a text cell. The button is drawn in the row's selection colours.
class VLButtonAndTextCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit VLButtonAndTextCell(QObject *parent = nullptr);

    // No icon: no button, and a plain text cell.
    QIcon buttonImage() const { return m_buttonImage; }
    void setButtonImage(const QIcon &image) { m_buttonImage = image; }
    QSize buttonSize() const { return m_buttonSize; }
    void setButtonSize(const QSize &size) { m_buttonSize = size; }
    bool hasButton() const { return !m_buttonImage.isNull(); }

    // The button flush right and centred vertically (its y offset rounded up); the text in the rest.
    static QRect buttonFrameForCellFrame(const QRect &frame, const QSize &buttonSize);
    static QRect textFrameForCellFrame(const QRect &frame, const QSize &buttonSize);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void buttonClicked(const QModelIndex &index);

private:
    QSize effectiveButtonSize() const { return hasButton() ? m_buttonSize : QSize(); }

    QIcon m_buttonImage;
    QSize m_buttonSize{16, 16};
    // The row whose button is being pressed.
    QPersistentModelIndex m_trackedIndex;
    bool m_trackingInside = false;
};
