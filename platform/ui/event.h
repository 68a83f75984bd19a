#pragma once
#include <QPointF>
#include <Qt>

namespace ui {

// Event types, numbered as AppKit numbers them, so that code asking "is the current event a left
// mouse-down" reads the same.
enum EventType : int {
    noEvent = 0,
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    mouseEntered = 8,
    mouseExited = 9,
    keyDown = 10,
};

// A mouse event as a view receives it: where, in the view's own coordinates (y up unless the
// view is flipped), how many clicks (2 for the second press of a double click and its release).
struct MouseEvent {
    EventType type = noEvent;
    QPointF locationInView;
    int clickCount = 1;
    Qt::KeyboardModifiers modifiers;
};

// The type of the mouse event that views are dispatching right now, on the main thread; noEvent
// outside a dispatch (for example while a typed value or a program sets a control).
EventType currentEventType();

// Marks the event being dispatched for as long as it lives (nested dispatches restore the outer).
class CurrentEventScope {
public:
    explicit CurrentEventScope(EventType type);
    ~CurrentEventScope();
    CurrentEventScope(const CurrentEventScope&) = delete;
    CurrentEventScope& operator=(const CurrentEventScope&) = delete;

private:
    EventType outer_;
};

}  // namespace ui
