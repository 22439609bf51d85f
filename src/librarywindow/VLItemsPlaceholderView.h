#pragma once

#include <QWidget>

// The backdrop of the message over an empty feed's item list: a rounded, translucent grey rectangle.
class VLItemsPlaceholderView : public QWidget
{
    Q_OBJECT

public:
    explicit VLItemsPlaceholderView(const QString &message, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
