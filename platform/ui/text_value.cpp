#include "platform/ui/text_value.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace ui {

double doubleValue(const QLineEdit& field) {
    static const QRegularExpression leadingNumber(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
    const QRegularExpressionMatch match = leadingNumber.match(field.text());
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

}  // namespace ui
