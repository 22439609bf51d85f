/*
 * Fades itself out and signals when it loses the keyboard and when it is hidden. orderOut starts
 * an opacity animation and a single-shot timer together; the timer ends the fade by hiding the
 * window, and while it runs the window counts as fading. cancelFade stops both and restores the
 * opacity, whether a fade is complete or interrupted.
 */
#include "VLErrorMessageWindow.h"

#include <QKeyEvent>
#include <QPropertyAnimation>

namespace {
constexpr int FadeDuration = 200;
constexpr int OrderOutDelay = 250;
} // namespace

VLErrorMessageWindow::VLErrorMessageWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_fade(new QPropertyAnimation(this, "windowOpacity", this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_fade->setDuration(FadeDuration);
    m_fade->setEndValue(0.0);
    m_orderOutTimer.setSingleShot(true);
    m_orderOutTimer.setInterval(OrderOutDelay);
    connect(&m_orderOutTimer, &QTimer::timeout, this, &VLErrorMessageWindow::orderOutAfterFade);
}

void VLErrorMessageWindow::makeKeyAndOrderFront()
{
    cancelFade();
    show();
    raise();
    activateWindow();
}

void VLErrorMessageWindow::orderOut()
{
    if (!isVisible() || isFading())
        return;
    m_fade->setStartValue(windowOpacity());
    m_fade->start();
    m_orderOutTimer.start();
}

void VLErrorMessageWindow::orderOutAfterFade()
{
    // Hidden first: cancelFade restores full opacity, which would flash the window up if it were
    // still visible.
    hide();
    cancelFade();
}

void VLErrorMessageWindow::cancelFade()
{
    m_fade->stop();
    m_orderOutTimer.stop();
    setWindowOpacity(1.0);
}

void VLErrorMessageWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A hidden window has nothing left to dismiss, so its loss of activation is not reported.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        emit didResignKey();
}

void VLErrorMessageWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        orderOut();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VLErrorMessageWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit didOrderOut();
}
