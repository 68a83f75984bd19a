#pragma once

class QWidget;

namespace ui {

// Makes the mouse wheel over a value control (a popup, a slider, a spin box) scroll what holds the
// control instead of changing its value: the control hands the wheel on to its parents, as a label
// does, and the wheel no longer gives it keyboard focus. The control still changes when clicked,
// dragged, or worked with the keys once it has focus.
void passWheelToHolder(QWidget* control);

}  // namespace ui
