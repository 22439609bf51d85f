#pragma once

#include "VLImageButtonCell.h"

#include <QAbstractButton>

// A borderless button that is nothing but its pictures (VLImageButtonCell): the normal one, the down one
// while pressed, the disabled one (or none) while disabled. A click sends the button's action
// (VLControlAction).
class VLImageButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit VLImageButton(QWidget *parent = nullptr);

    void setImageName(const QString &baseName);
    const VLImageButtonCell &cell() const { return m_cell; }
    // The picture shown now; empty when none is.
    QString currentImage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The cell in the button's state of the moment.
    VLImageButtonCell currentState() const;

    VLImageButtonCell m_cell;
};
