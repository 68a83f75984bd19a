/*
 * Turns the text of a field into a number by testing its shape against a pattern first and
 * converting it second, so both readers accept the same notation.
 */
#include "platform/ui/text_value.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>

namespace ui {

std::optional<double> numberFromText(const QString& text) {
    static const QRegularExpression number(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)");
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);  // the C locale's reading, whatever the user's locale
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value + 0.0;  // -0 reads as 0
}

std::optional<double> doubleValue(const QLineEdit& field) { return numberFromText(field.text()); }

}  // namespace ui
