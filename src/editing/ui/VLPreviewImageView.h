#pragma once

#include <QImage>
#include <QLabel>

// An image view that draws a transparency checkerboard behind its image. The checkerboard is made once
// per size and kept until the view's size changes.
class VLPreviewImageView : public QLabel
{
    Q_OBJECT

public:
    explicit VLPreviewImageView(QWidget *parent = nullptr);

    // The cached checkerboard; null until the view was drawn at its current size.
    const QImage &cachedBackground() const { return m_background; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_background;
};
