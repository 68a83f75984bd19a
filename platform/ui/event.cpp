/*
 * Keeps the current event type in one variable; nested scopes each save the previous value and
 * restore it.
 */
#include "platform/ui/event.h"

namespace ui {

namespace {
EventType g_currentEvent = noEvent;  // main thread only
}

EventType currentEventType() { return g_currentEvent; }

CurrentEventScope::CurrentEventScope(EventType type) : outer_(g_currentEvent) { g_currentEvent = type; }

CurrentEventScope::~CurrentEventScope() { g_currentEvent = outer_; }

}  // namespace ui
