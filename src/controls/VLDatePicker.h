#pragma once

#include <QDateTimeEdit>

// A date and time field that brings itself, or its section, into view when it gains the keyboard focus.
class VLDatePicker : public QDateTimeEdit
{
    Q_OBJECT

public:
    explicit VLDatePicker(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
};
