#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// The preview's error view: the error's text in a box that keeps its height, is 40 points narrower than
// the view and sits in its centre, on white.
class VLPreviewErrorView : public QWidget
{
    Q_OBJECT

public:
    explicit VLPreviewErrorView(QWidget *parent = nullptr);

    void setErrorText(const QString &text);
    QString errorText() const;
    QFrame *errorBox() const { return m_errorBox; }

    static QRect errorBoxGeometry(const QSize &viewSize, int boxHeight);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layOutErrorBox();

    QFrame *m_errorBox = nullptr;
    QLabel *m_errorTextField = nullptr;
};
