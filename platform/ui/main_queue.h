#pragma once
#include <functional>

class QObject;

namespace ui {

// Queues work to run later on the GUI (main) thread, in the order queued. Callable from any thread,
// including the main thread itself (the work then runs on a later turn of the event loop). Work
// queued while no application object exists is dropped.
void dispatchToMainQueue(std::function<void()> work);

// Runs every piece of work queued so far on the main queue (tests and start-up, main thread only).
void drainMainQueue();

}  // namespace ui

namespace ui {

// As dispatchToMainQueue, but the work is dropped when `context` (an object of the main thread)
// is destroyed before the work runs.
void dispatchToMainQueue(QObject* context, std::function<void()> work);

}  // namespace ui
