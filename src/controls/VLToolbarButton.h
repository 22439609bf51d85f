#pragma once

#include <QToolButton>

// A toolbar button showing a Template image, redrawn in the new colours when the palette changes.
class VLToolbarButton : public QToolButton
{
    Q_OBJECT

public:
    explicit VLToolbarButton(const QString &templateImageName, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    QString m_templateImageName;
};
