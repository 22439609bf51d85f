#pragma once

#include <QWidget>

// The enclosure strip's background: the window colour with a separator line along its top edge.
class VLEnclosurePreviewView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
