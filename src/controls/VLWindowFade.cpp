/*
 * Animates a window's opacity with a timer-driven object that is the window's child and so dies
 * with it. A request reuses the fade whose timer is active or creates one, then start() sets the
 * direction and step() runs on each timeout until finish(). An active timer, not the object's
 * existence, marks a fade as running.
 */
#include "VLWindowFade.h"

#include <QWidget>

namespace {

constexpr int windowFadeInterval = 50;
constexpr qreal windowFadeStep = 0.2;
// Sums of 0.2 miss 1 and 0 by a rounding error.
constexpr qreal windowFadeTolerance = 1e-6;

} // namespace

VLWindowFade::VLWindowFade(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    m_timer.setInterval(windowFadeInterval);
    connect(&m_timer, &QTimer::timeout, this, &VLWindowFade::step);
}

VLWindowFade *VLWindowFade::runningFade(const QWidget *window)
{
    // A finished fade stays a child until its deletion comes round.
    const auto fades = window->findChildren<VLWindowFade *>(QString(), Qt::FindDirectChildrenOnly);
    for (VLWindowFade *fade : fades) {
        if (fade->m_timer.isActive())
            return fade;
    }
    return nullptr;
}

bool VLWindowFade::isFading(const QWidget *window)
{
    return runningFade(window->window()) != nullptr;
}

void VLWindowFade::fadeIn(QWidget *window)
{
    window = window->window();
    VLWindowFade *fade = runningFade(window);
    if (!fade) {
        if (window->isVisible())
            return;
        // Set before show(), or the window would flash at its full opacity.
        window->setWindowOpacity(0);
        fade = new VLWindowFade(window);
    }
    window->show();
    window->raise();
    fade->start(Direction::In);
}

void VLWindowFade::fadeOut(QWidget *window)
{
    window = window->window();
    VLWindowFade *fade = runningFade(window);
    if (!fade) {
        if (!window->isVisible())
            return;
        fade = new VLWindowFade(window);
    }
    fade->start(Direction::Out);
}

void VLWindowFade::start(Direction direction)
{
    m_direction = direction;
    m_opacity = m_window->windowOpacity();
    m_timer.start();
}

void VLWindowFade::step()
{
    if (m_direction == Direction::In) {
        // Something else hid the window, so the fade stops rather than going on unseen.
        if (!m_window->isVisible())
            return finish(m_window->windowOpacity());
        // The sum is kept in m_opacity, so it advances whatever opacity the window reports back.
        m_opacity += windowFadeStep;
        if (m_opacity >= 1 - windowFadeTolerance)
            return finish(1);
    } else {
        m_opacity -= windowFadeStep;
        if (m_opacity <= windowFadeTolerance) {
            // Hidden before finish() restores opacity 1, which would otherwise flash.
            m_window->hide();
            return finish(1);
        }
    }
    m_window->setWindowOpacity(m_opacity);
}

void VLWindowFade::finish(qreal opacity)
{
    m_timer.stop();
    m_window->setWindowOpacity(opacity);
    // Deletion is deferred because this runs inside the timer's own timeout signal.
    deleteLater();
}
