#pragma once

#include <QStyledItemDelegate>

#include <memory>

class QAbstractItemView;
class VLPortraitItemThumbnails;
class VLPortraitRowTexts;

// Paints the portrait list's rows: the status or warning mark, the title, and, while the feed shows
// previews in the list, the date and the preview text; without previews the long date in the preview's
// place. With previews and thumbnails on, the item's thumbnail sits at the row's trailing edge once it has
// arrived. The mark follows the feed's status setting; warnings always show, and a click on one opens the
// item's errors.
class VLPortraitItemCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit VLPortraitItemCellDelegate(QAbstractItemView *view);
    ~VLPortraitItemCellDelegate() override;

    VLPortraitItemThumbnails &thumbnails() const { return *m_thumbnails; }
    VLPortraitRowTexts &rowTexts() const { return *m_rowTexts; }

    // Where the mark lies in the row's rectangle.
    static QRect markRect(const QRect &cellRect);
    // Where the thumbnail lies in the row's rectangle.
    static QRect thumbnailRect(const QRect &cellRect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The mark's tooltip over the mark.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    VLPortraitItemThumbnails *m_thumbnails;
    // Painting keeps what it laid out.
    std::unique_ptr<VLPortraitRowTexts> m_rowTexts;
};
