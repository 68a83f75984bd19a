#pragma once
#include <QFont>
#include <QString>

namespace ui {

// Lays the string out with the font in a box of the given width and unlimited height, wrapping at
// word boundaries and without padding, and answers the height that the laid-out lines use.
float heightForStringDrawing(const QString& text, const QFont& font, float width);

}  // namespace ui
