#pragma once

#include <QList>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

// A 16-point spinner drawn from the images "ProgressSmall_0", "ProgressSmall_1"... (up to the first missing
// number), one frame every 0.2 s while it animates, nothing while it is stopped. In a list it draws in its
// own row only and repaints only that row.
class VLProgressIndicatorCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int FrameInterval = 200;

    explicit VLProgressIndicatorCell(QObject *parent = nullptr);

    static QSize cellSize() { return {16, 16}; }
    int countOfImages() const { return int(m_images.size()); }
    int imageIndex() const { return m_imageIndex; }
    bool isAnimating() const { return m_animationTimer.isActive(); }

    // The view repainted on every frame, and in a list the row the spinner belongs to.
    void setControlView(QWidget *view, const QPersistentModelIndex &row = {});

    void startAnimation();
    void stopAnimation();
    // The next frame, back to the first after the last.
    void animate();

    // The frame shown, over the whole rectangle; nothing while stopped.
    void drawWithFrame(QPainter *painter, const QRect &frame) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void updateControlView();

    QList<QPixmap> m_images;
    QTimer m_animationTimer;
    int m_imageIndex = 0;
    QPointer<QWidget> m_controlView;
    QPersistentModelIndex m_row;
};
