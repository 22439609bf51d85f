#pragma once

#include <QLabel>
#include <QPointer>

// A row's label that puts the keyboard focus in the row's control when clicked.
class VLEditorLabelField : public QLabel
{
    Q_OBJECT

public:
    explicit VLEditorLabelField(QWidget *parent = nullptr);

    QWidget *firstReponderControl() const { return m_firstReponderControl; }
    void setFirstReponderControl(QWidget *control) { m_firstReponderControl = control; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<QWidget> m_firstReponderControl;
};
