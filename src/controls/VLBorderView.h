#pragma once

#include <QWidget>

// A separator line along the bottom edge, placed by layouts between a header and what lies below it.
class VLBorderView : public QWidget
{
    Q_OBJECT

public:
    explicit VLBorderView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
