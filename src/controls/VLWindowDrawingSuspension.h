#pragma once

class QWidget;

// Turns off the painting of a widget's window for the scope's lifetime, so that a rebuilt view repaints once
// when it ends.
class VLWindowDrawingSuspension
{
public:
    explicit VLWindowDrawingSuspension(QWidget *widget);
    ~VLWindowDrawingSuspension();
    VLWindowDrawingSuspension(const VLWindowDrawingSuspension &) = delete;
    VLWindowDrawingSuspension &operator=(const VLWindowDrawingSuspension &) = delete;

private:
    QWidget *m_window;
    bool m_wasEnabled;
};
