#pragma once

#include <QPushButton>

// A button over an item's row that lets clicks through to the row while it has no action
// (VLControlAction); with one, a click sends it.
class VLItemIndicatorButton : public QPushButton
{
    Q_OBJECT

public:
    explicit VLItemIndicatorButton(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    void actionDidChange();
};
