#pragma once

class QLineEdit;

namespace ui {

// A text field's number as the toolkit reads it: the leading number of the text (C locale,
// whatever the user's locale says about decimal commas), 0 when the text does not start with one.
double doubleValue(const QLineEdit& field);

}  // namespace ui
