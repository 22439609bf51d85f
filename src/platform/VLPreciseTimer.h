#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

// A one-shot timer for a moment of the wall clock (VLClock), never early. A QTimer counts elapsed time and
// cannot count beyond about 24 days; this one waits in steps of at most an hour and measures each step
// again from the wall clock, so it reaches far dates and follows a clock that was changed or a computer
// that slept. It fires on the event loop of its thread; the receiver may delete it from its slot.
class VLPreciseTimer : public QObject
{
    Q_OBJECT

public:
    explicit VLPreciseTimer(QObject *parent = nullptr);

    // Arms the timer for the moment (a passed moment fires as soon as the event loop runs), replacing
    // any earlier one.
    void start(const QDateTime &fireDate);
    void stop();
    bool isActive() const { return m_fireDate.isValid(); }
    // The moment armed for; none while stopped.
    const QDateTime &fireDate() const { return m_fireDate; }

signals:
    void timeout();

private:
    void takeStep();
    void stepDidEnd();

    QTimer m_step;
    QDateTime m_fireDate;
};
