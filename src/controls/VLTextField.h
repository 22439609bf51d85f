#pragma once

#include <QLineEdit>

// A single-line field that brings itself, or its section, into view when it gains the keyboard focus.
class VLTextField : public QLineEdit
{
    Q_OBJECT

public:
    explicit VLTextField(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
};
