#pragma once
#include "platform/ui/nib_object.h"

#include <QLineEdit>
#include <optional>

// A text field drawn without bezel or border: only its interior (the text on the window's ground).
class BlackTextFieldCell : public QLineEdit, public ui::NibObject {
public:
    explicit BlackTextFieldCell(QWidget* parent = nullptr);

    // The typed number; nullopt when the text is no number (see ui::numberFromText).
    std::optional<double> doubleValue() const;
};
