#pragma once

#include <functional>

// The running program as the engine sees it.
namespace VLApplication {

// Asks the program to end once control returns to the event loop; the engine never exits by itself.
void terminate();

using TerminationHandler = std::function<void()>;
// Installs what terminate() does (quitting the event loop unless told otherwise); answers the previous one.
TerminationHandler setTerminationHandler(TerminationHandler handler);

} // namespace VLApplication
