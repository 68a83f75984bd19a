#pragma once
#include <optional>

class QLineEdit;
class QString;

namespace ui {

// A typed number: the whole text, spaces around it aside, is one number in the C locale (a point
// for the decimals, whatever the user's locale says: "1,5" is no number), with an optional sign
// and exponent, and finite. nullopt for anything else ("abc", "", "1.5x", "nan", "1e400"). -0 is 0.
std::optional<double> numberFromText(const QString& text);

// The number typed in a text field (see numberFromText).
std::optional<double> doubleValue(const QLineEdit& field);

}  // namespace ui
