#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// Fades a window in or out in steps of 0.2 opacity every 0.05 seconds. A window has at most one fade: a
// fade asked while another runs takes over from the opacity reached, so the window ends as the last request
// says. Where the platform ignores opacity, the same steps run and end in the same visible state.
class VLWindowFade : public QObject
{
    Q_OBJECT

public:
    // Shows a hidden window from opacity 0 up to 1; a visible window that is not fading out is left alone.
    static void fadeIn(QWidget *window);
    // Lowers a visible window's opacity to 0, then hides it and sets its opacity back to 1; a hidden window
    // is left alone.
    static void fadeOut(QWidget *window);

    // Whether a fade of the window is under way.
    static bool isFading(const QWidget *window);

private:
    enum class Direction { In, Out };

    explicit VLWindowFade(QWidget *window);

    static VLWindowFade *runningFade(const QWidget *window);
    void start(Direction direction);
    void step();
    void finish(qreal opacity);

    QWidget *m_window;
    QTimer m_timer;
    Direction m_direction = Direction::In;
    qreal m_opacity = 1;
};
