#pragma once

#include <QAbstractButton>

// The disclosure triangle of a section header: a checkable button drawn as the style's branch indicator,
// pointing down while checked.
class VLDisclosureButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit VLDisclosureButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
