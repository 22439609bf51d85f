#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// A TCP relay on 127.0.0.1 that holds every chunk it carries for a fixed delay, as a distant server's link
// would: each accepted connection is joined to the target port by a pair of threads per direction (one
// reads and stamps chunks, the other sends each when its delay is over). Stops and joins everything when
// destroyed.
class VLDelayRelay
{
public:
    VLDelayRelay(quint16 targetPort, std::chrono::milliseconds delay);
    ~VLDelayRelay();
    VLDelayRelay(const VLDelayRelay &) = delete;
    VLDelayRelay &operator=(const VLDelayRelay &) = delete;

    // Listens on a free port; false with the reason.
    bool start(QString *problem);
    quint16 port() const { return m_port; }

private:
    struct Direction;
    struct Link;

    void acceptConnections();
    void relay(Direction &direction);
    void send(Direction &direction);

    quint16 m_targetPort;
    std::chrono::milliseconds m_delay;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_acceptor;
    std::mutex m_mutex;
    bool m_stopping = false;
    std::list<std::unique_ptr<Link>> m_links;
};
