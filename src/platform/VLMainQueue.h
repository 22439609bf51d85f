#pragma once

#include <functional>

// The main thread's queue, where the model and the windows live. Needs the application object.
namespace VLMainQueue {

bool isMainThread();

// Runs the block on the main thread's event loop, after the events already queued.
void post(std::function<void()> block);

// Runs the block on the main thread and returns once it has run: at once on the caller's stack when
// called on the main thread (so the main thread never waits on itself), otherwise queued and awaited.
// A background caller must not be waited on by the main thread meanwhile.
void addOperationWithBlockAndWaitUntilFinished(const std::function<void()> &block);

} // namespace VLMainQueue
