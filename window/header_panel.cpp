#include "window/header_panel.h"

#include "platform/ui/bundle.h"
#include "platform/ui/ns_color.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

HeaderPanel::HeaderPanel(QWidget* parent) : ui::View(parent) {}

void HeaderPanel::setButtonState(bool open) {
    if (hideText != nullptr) hideText->setText(open ? "Hide" : "Show");
    if (hideButton != nullptr)
        hideButton->setIcon(
            QIcon(QPixmap::fromImage(ui::imageNamed(open ? "NSTouchBarRemoveTemplate" : "NSTouchBarGoDownTemplate"))));
}

void HeaderPanel::paintEvent(QPaintEvent*) {
    // The bounds less their top row of one point (y up: height - 1 from the bottom edge).
    QPainter painter(this);
    painter.fillRect(toQt(QRectF(0.0, 0.0, width(), height() - 1.0)), NSColor::rgb(0x262626, 1.0f));
}
