#pragma once
// Pixel probes of the control window's whole content, every section open: each reset button's
// image in its button, each colour wheel's reset image on its reset point, and the logo in the
// title. The geometry comes from the window's own nib; the picture may come from this process or
// from the program.

#include <gtest/gtest.h>

#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "window/color_balls_box.h"
#include "window/color_correction_panel.h"
#include "window/hover_button.h"
#include "window/popup_view.h"
#include "window/title_panel.h"

namespace hvtest {

constexpr int kWindowGround = 0x14;  // the window's dark ground, white 0.08

// The bounding box of the pixels of `area` clearly apart from a grey ground in some channel.
inline QRect inkBox(const QImage& picture, const QRect& area, int ground = kWindowGround) {
    const auto apart = [ground](QRgb p) {
        return std::max({std::abs(qRed(p) - ground), std::abs(qGreen(p) - ground), std::abs(qBlue(p) - ground)}) > 40;
    };
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.rect().contains(x, y) && apart(picture.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

// Whether a pixel is within a few levels of a 0xRRGGBB colour in every channel.
inline bool near(QRgb pixel, unsigned expected, int tolerance = 3) {
    return std::abs(qRed(pixel) - int((expected >> 16) & 0xFF)) <= tolerance &&
           std::abs(qGreen(pixel) - int((expected >> 8) & 0xFF)) <= tolerance &&
           std::abs(qBlue(pixel) - int(expected & 0xFF)) <= tolerance;
}

// Pixels of a rectangle that differ between two pictures of the same size by more than a few
// levels in any channel.
inline int differingPixels(const QImage& a, const QImage& b, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!near(a.pixel(x, y), b.pixel(x, y) & 0xFFFFFF, 4)) ++count;
    return count;
}

inline std::string describe(const QRect& r) {
    return QString::asprintf("(%d, %d, %d x %d)", r.x(), r.y(), r.width(), r.height()).toStdString();
}

template <class View>
std::vector<View*> viewsOf(QWidget& root) {
    std::vector<View*> views;
    for (QWidget* child : root.findChildren<QWidget*>())  // the views carry no meta-object of their own
        if (auto* view = dynamic_cast<View*>(child)) views.push_back(view);
    return views;
}

inline void openEverySection(PopupView& popup) {
    for (int i = 0; i < PopupView::sectionCount; ++i)
        if (!popup.isOpen(static_cast<PopupView::Section>(i))) popup.toggle(static_cast<PopupView::Section>(i));
}

// The whole content on the window's dark ground, as the window shows it.
inline QImage contentPicture(PopupView& popup) {
    QImage picture(popup.size(), QImage::Format_RGB32);
    picture.fill(QColor::fromRgbF(0.08f, 0.08f, 0.08f));
    popup.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

// A colour wheel's reset point (the box's y-up coordinates) in the popup view's coordinates.
inline QPoint wheelResetPoint(PopupView& popup, int wheel) {
    ColorBallsBox* box = popup.colorPanel()->colorBalls;
    const wheel_geometry::point p = box->resetPoints()[wheel];
    return box->mapTo(&popup, QPoint(int(std::lround(p.x)), int(std::lround(box->height() - p.y))));
}

// The middle of the reset image drawn around a wheel's reset point.
inline QPointF drawnWheelResetCentre(const QImage& picture, QPoint resetPoint) {
    return QRectF(inkBox(picture, QRect(resetPoint - QPoint(8, 10), QSize(17, 21)))).center();
}

inline void expectImagesInPlace(const QImage& picture, PopupView& popup) {
    ASSERT_EQ(picture.size(), popup.size()) << "the window is laid out differently";

    // The panels' reset buttons: exposure, temperature, tint, HSL, saturation, all wheels, curves,
    // levels. Each draws the image into its rectangle (2, 5, 12 x 14), nothing around it.
    const std::vector<HoverButton*> buttons = viewsOf<HoverButton>(popup);
    EXPECT_EQ(buttons.size(), 8u);
    for (HoverButton* button : buttons) {
        const QRect icon(button->mapTo(&popup, QPoint(2, 5)), QSize(12, 14));
        const QRect ink = inkBox(picture, icon.adjusted(-3, -3, 3, 3));
        EXPECT_FALSE(ink.isEmpty()) << "no reset image at " << describe(icon);
        EXPECT_TRUE(icon.adjusted(-1, -1, 1, 1).contains(ink)) << describe(ink) << " outside " << describe(icon);
        EXPECT_GE(ink.width(), 8) << describe(ink);
        EXPECT_GE(ink.height(), 8) << describe(ink);
    }

    // Each wheel's reset image centred on its reset point, the spot that a click resets.
    for (int wheel = 0; wheel < 3; ++wheel) {
        const QPoint reset = wheelResetPoint(popup, wheel);
        const QPointF centre = drawnWheelResetCentre(picture, reset);
        EXPECT_NEAR(centre.x(), reset.x(), 1.5) << "wheel " << wheel;
        EXPECT_NEAR(centre.y(), reset.y(), 1.5) << "wheel " << wheel;
    }

    // The logo, 0.8 of the title's height and four times as wide (its aspect), centred in the
    // title. The image's ring starts at its left edge; its name ends a little short of the right.
    const int width = popup.width();
    const int titleHeight = popup.titlePanel->height();
    const double logoHeight = 0.8 * titleHeight;
    const double logoWidth = 4.0 * logoHeight;
    const QRect logo = inkBox(picture, QRect(0, 0, width, titleHeight));
    EXPECT_NEAR(logo.left(), (width - logoWidth) / 2.0, 3.0) << describe(logo);
    EXPECT_NEAR(logo.top(), (titleHeight - logoHeight) / 2.0, 3.0) << describe(logo);
    EXPECT_NEAR(logo.bottom(), (titleHeight + logoHeight) / 2.0, 3.0) << describe(logo);
    EXPECT_GT(logo.right(), (width + logoWidth) / 2.0 - 0.06 * logoWidth) << describe(logo);
    EXPECT_LE(logo.right(), (width + logoWidth) / 2.0) << describe(logo);
    // The hue ring at the logo's left end: colourful on its rim, the ground in its middle.
    const int ringX = int(std::lround((width - logoWidth) / 2.0 + logoHeight / 2.0));
    const QRgb rim = picture.pixel(ringX, int((titleHeight - logoHeight) / 2.0 + 4.0));
    EXPECT_GT(std::max({qRed(rim), qGreen(rim), qBlue(rim)}) - std::min({qRed(rim), qGreen(rim), qBlue(rim)}), 100);
    EXPECT_TRUE(inkBox(picture, QRect(ringX - 1, titleHeight / 2 - 1, 3, 3)).isEmpty());
}

}  // namespace hvtest
