#pragma once

#include <QObject>
#include <QSocketNotifier>

// SIGTERM and SIGINT, turned into a Qt signal on the main thread: a signal handler may do next to
// nothing, so it only writes the signal's number into a pipe that the event loop watches.
class VLTerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers; one instance per process.
    explicit VLTerminationSignals(QObject *parent = nullptr);
    ~VLTerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
