#pragma once

#include "VLDatePicker.h"

// A date picker that may start empty, showing nothing; the first time it gains the focus it shows the date
// with hours and minutes, set to now. A picker that shows a date is left alone.
class VLEditorDatePicker : public VLDatePicker
{
    Q_OBJECT

public:
    explicit VLEditorDatePicker(QWidget *parent = nullptr);

    bool isEmpty() const { return m_empty; }
    // Shows nothing until the picker is focused or given a date.
    void setEmpty();
    void setDateTimeValue(const QDateTime &dateTime);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void showDateAndTime();

    bool m_empty = false;
};
