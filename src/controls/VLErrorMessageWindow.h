#pragma once

#include <QTimer>
#include <QWidget>

class QPropertyAnimation;

// The borderless window of the error callout. It takes the keyboard when shown and fades away: 0.2 s to
// transparent, then hidden 0.25 s after the fade began, its opacity restored for the next showing.
class VLErrorMessageWindow : public QWidget
{
    Q_OBJECT

public:
    explicit VLErrorMessageWindow(QWidget *parent = nullptr);

    // Shown fully opaque, raised and active; a running fade is cancelled.
    void makeKeyAndOrderFront();
    // Starts the fade; nothing when the window is hidden or already fading.
    void orderOut();

    bool isFading() const { return m_orderOutTimer.isActive(); }

signals:
    // The window lost the keyboard to another window: the user went on to something else.
    void didResignKey();
    void didOrderOut();

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void orderOutAfterFade();
    void cancelFade();

    QPropertyAnimation *m_fade;
    QTimer m_orderOutTimer;
};
