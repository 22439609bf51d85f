/*
 * Tracks the front-to-back order of top-level widgets by watching the application's events. The
 * constructor seeds the list with the windows already visible and then installs the event filter,
 * which updates the list from there on. Entries are QPointers: a destroyed window's entry turns
 * null, is skipped when read and is dropped at the next change.
 */
#include "VLWindowActivationOrder.h"

#include <QApplication>
#include <QEvent>

VLWindowActivationOrder &VLWindowActivationOrder::shared()
{
    // A child of the application, which outlives every window it watches.
    static VLWindowActivationOrder *order = new VLWindowActivationOrder;
    return *order;
}

VLWindowActivationOrder::VLWindowActivationOrder()
    : QObject(qApp)
{
    // Windows shown before the first use come behind the active one, in no known order.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            m_order.append(window);
    }
    // Must follow the loop, which would otherwise append the active window behind others.
    if (QWidget *active = QApplication::activeWindow())
        moveToFront(active);
    qApp->installEventFilter(this);
}

QList<QWidget *> VLWindowActivationOrder::windows() const
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &window : m_order) {
        if (window)
            windows.append(window);
    }
    return windows;
}

bool VLWindowActivationOrder::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::WindowActivate && type != QEvent::Show && type != QEvent::Hide)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow())
        return false;
    if (type == QEvent::Hide)
        remove(widget);
    else
        moveToFront(widget);
    // The filter only observes; returning true would keep the event from its receiver.
    return false;
}

void VLWindowActivationOrder::moveToFront(QWidget *window)
{
    // Removing first keeps a window from being listed twice.
    remove(window);
    m_order.prepend(window);
}

void VLWindowActivationOrder::remove(QWidget *window)
{
    m_order.removeIf([window](const QPointer<QWidget> &entry) { return !entry || entry == window; });
}
