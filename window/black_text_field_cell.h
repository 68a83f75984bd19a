#pragma once
#include "platform/ui/nib_object.h"

#include <QLineEdit>

// A text field drawn without bezel or border: only its interior (the text on the window's ground).
class BlackTextFieldCell : public QLineEdit, public ui::NibObject {
public:
    explicit BlackTextFieldCell(QWidget* parent = nullptr);

    // The typed number (see ui::doubleValue).
    double doubleValue() const;
};
