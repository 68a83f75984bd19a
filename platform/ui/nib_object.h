#pragma once

class QWidget;

namespace ui {

// An object made by a nib builder: once every object of the nib exists and every outlet and action
// is connected, the builder sends awakeFromNib to each.
class NibObject {
public:
    virtual ~NibObject() = default;
    virtual void awakeFromNib() {}
};

// Sends awakeFromNib to the root and to every descendant widget that is a NibObject, parents
// before their children.
void awakeFromNib(QWidget* root);

}  // namespace ui
