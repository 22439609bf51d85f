/*
 * Remembers the modifiers and kind of the latest mouse button or key event, through one
 * application-wide filter that the first call to either function installs. The application object
 * must exist by then, and events before that call go unseen.
 */
#include "VLCurrentEvent.h"

#include <QCoreApplication>
#include <QInputEvent>
#include <QMouseEvent>

namespace {

class VLCurrentEventFilter : public QObject
{
public:
    VLCurrentEvent::Event last;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto *input = static_cast<QInputEvent *>(event);
            last.modifiers = input->modifiers();
            // The type is tested first because the cast holds only for mouse events. Every other
            // press or release handled here clears the flag, so a key pressed after a click reads
            // false.
            last.leftMouseUp = event->type() == QEvent::MouseButtonRelease &&
                               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

VLCurrentEventFilter *currentEventFilter()
{
    static VLCurrentEventFilter *filter = [] {
        auto *made = new VLCurrentEventFilter;
        made->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(made);
        return made;
    }();
    return filter;
}

} // namespace

namespace VLCurrentEvent {

Event currentEvent()
{
    return currentEventFilter()->last;
}

void follow()
{
    currentEventFilter();
}

} // namespace VLCurrentEvent
