/*
 * Sets up a line edit with no frame and a transparent base, so that its light grey text stands on
 * whatever lies behind it.
 */
#include "window/black_text_field_cell.h"

#include "platform/ui/text_value.h"

#include <QPalette>

BlackTextFieldCell::BlackTextFieldCell(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, QColor(0xD6, 0xD6, 0xD6));
    setPalette(palette);
}

std::optional<double> BlackTextFieldCell::doubleValue() const { return ui::doubleValue(*this); }
