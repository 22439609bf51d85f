#pragma once

#include <sys/types.h>

#include <vector>

class QProcess;

// The processes of the test servers.
namespace VLTest {

// The processes below the given one, children before their own children, read from /proc.
std::vector<pid_t> descendantProcesses(pid_t root);
// Kills the server process and everything it forked at once (sessions that called setsid() too), and waits
// for it.
void killServerProcess(QProcess &process);

} // namespace VLTest
