#pragma once

#include <QLabel>

// A label that acts on a click, so that the text beside a check box can work like the check box: a release
// of the left button over it emits clicked().
class VLDisclosureLabelTextField : public QLabel
{
    Q_OBJECT

public:
    explicit VLDisclosureLabelTextField(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
