#pragma once

#include <QWidget>

// The strip along the bottom of a window that holds status text and small controls: a separator line along
// its top edge.
class VLStatusBarView : public QWidget
{
    Q_OBJECT

public:
    explicit VLStatusBarView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
