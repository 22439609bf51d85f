/*
 * Counts paint events through an event filter on the widget; the filter returns false, so the
 * widget still paints as usual.
 */
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the paint events of a widget.
class VLPaintCounter : public QObject
{
public:
    explicit VLPaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
