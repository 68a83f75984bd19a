#pragma once
// How the window command's gestures reach the windows: as the window system's input does, through
// the toolkit's own delivery (the shortcut map for keys; the wheel offered to the widget under the
// pointer and then to its parents; a click giving focus by the widget's focus policy).

#include <QKeySequence>
#include <QPointF>
#include <QString>

class QWidget;

// Raises the window and waits until the window system says it is active (at most 5 s): until then
// a key press would reach no active window, so no shortcut would take it.
void ActivateAndWait(QWidget& window);

// Presses and releases one key (with its modifiers) in the window: at the widget with focus, else
// at the window.
void PressKeys(QWidget& window, const QKeySequence& keys);

// Turns the wheel by steps notches (positive: away from the user, towards the top) with the pointer
// at a point of the widget, which receives it first.
void TurnWheel(QWidget& widget, const QPointF& at, int steps);

// Clicks into a text field (or spin box) at its middle, as a user does to give it focus, selects
// its text with the keys, deletes it and types text, key by key.
void TypeIntoField(QWidget& field, const QString& text);
