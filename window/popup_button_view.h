#pragma once
#include "platform/ui/view.h"

#include <QRectF>

class QLabel;

// The view the host's inspector shows for the effect's first custom parameter: the product logo
// with the version label beside it. Not flipped.
class PopupButtonView : public ui::View {
public:
    // The plug-in passes (0, 0, 380, 85).
    explicit PopupButtonView(const QRectF& frame, QWidget* parent = nullptr);

    // The version label's text: "ver. 1.22".
    static QString versionText();

    // The subviews' frames as laid out (y up), before rounding to whole pixels.
    QRectF logoFrame() const { return logoFrame_; }
    QRectF labelFrame() const { return labelFrame_; }
    QLabel* logoView() const { return logo_; }
    QLabel* versionLabel() const { return label_; }

    bool acceptsFirstMouse() const { return true; }
    bool acceptsFirstResponder() const { return true; }

private:
    QLabel* logo_ = nullptr;
    QLabel* label_ = nullptr;
    QRectF logoFrame_;
    QRectF labelFrame_;
};
