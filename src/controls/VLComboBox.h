#pragma once

#include <QComboBox>

// A combo box that brings itself, or its section, into view when it gains the keyboard focus.
class VLComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit VLComboBox(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
};
