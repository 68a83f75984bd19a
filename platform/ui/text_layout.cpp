/*
 * Breaks the text into lines of the given width and stacks them, adding up their heights.
 */
#include "platform/ui/text_layout.h"

#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace ui {

float heightForStringDrawing(const QString& text, const QFont& font, float width) {
    QTextLayout layout(text, font);
    QTextOption option;
    // A word wider than the box is broken inside.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0.0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text this line takes, so it is set before the next is
        // created.
        line.setLineWidth(std::max(0.0f, width));
        line.setPosition(QPointF(0.0, height));
        height += line.height();
    }
    layout.endLayout();
    return static_cast<float>(height);
}

}  // namespace ui
