#include "platform/ui/nib_object.h"

#include <QWidget>

namespace ui {

void awakeFromNib(QWidget* root) {
    if (root == nullptr) return;
    if (auto* object = dynamic_cast<NibObject*>(root)) object->awakeFromNib();
    const QObjectList children = root->children();  // a copy: awaking may add views
    for (QObject* child : children)
        if (auto* widget = qobject_cast<QWidget*>(child)) awakeFromNib(widget);
}

}  // namespace ui
