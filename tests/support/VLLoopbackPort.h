#pragma once

#include <QtGlobal>

#include <chrono>

// Ports on 127.0.0.1 for the servers the tests start.
namespace VLTest {

// A socket bound to the port on 127.0.0.1 (port 0: any free one), or -1.
int bindLoopback(quint16 port);
// A port that was free a moment ago (bound, then closed), for servers that cannot take port 0; 0 when none.
// It lies outside the range the kernel gives client sockets.
quint16 freeLoopbackPort();
bool loopbackPortAcceptsConnections(quint16 port);
// Waits until the port accepts connections; false after the timeout.
bool waitForLoopbackPort(quint16 port, std::chrono::milliseconds timeout);

} // namespace VLTest
