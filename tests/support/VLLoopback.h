#pragma once

#include <QtGlobal>

#include <sys/types.h>

#include <vector>

class QProcess;

// Ports and processes of the test servers on 127.0.0.1.
namespace VLTest {

// A socket bound to the port on 127.0.0.1 (port 0: any free one), or -1.
int bindLoopback(quint16 port);
// A port on 127.0.0.1 that was free a moment ago, or 0.
quint16 freeLoopbackPort();
// Whether something listens on the port of 127.0.0.1.
bool acceptsLoopbackConnections(quint16 port);
// The processes below the given one, children before their own children, read from /proc.
std::vector<pid_t> descendantProcesses(pid_t root);
// Kills the server process and everything it forked at once (sessions that called setsid() too), and waits
// for it.
void killServerProcess(QProcess &process);

} // namespace VLTest
