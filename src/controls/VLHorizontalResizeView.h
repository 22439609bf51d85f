#pragma once

#include <QWidget>

// The grip bar of a horizontal split: a soft gradient with the "HorizontalSplitResize" ridges in its middle
// and lines along its left and bottom edges.
class VLHorizontalResizeView : public QWidget
{
    Q_OBJECT

public:
    explicit VLHorizontalResizeView(QWidget *parent = nullptr);

    // Where the grip image is drawn: at its own size, centred, the left edge rounded up.
    QRectF gripRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
