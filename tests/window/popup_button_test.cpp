// The black popup button: its fill, its double chevron and where its title goes (by geometry; the
// glyphs themselves depend on the fonts).
#include "tests/window/qt_test_environment.h"
#include "window/black_popup_button_cell.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <functional>
#include <map>

namespace {

using testenv::brightness;
using testenv::grabbed;
using testenv::rgbAt;

constexpr int kWidth = 120;
constexpr int kHeight = 22;

// The brightest pixel in a rectangle of the picture.
int brightest(const QImage& picture, const QRect& area) {
    int best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) best = std::max(best, brightness(picture, x, y));
    return best;
}

TEST(BlackPopupButtonCell, DrawsANearBlackBoxWithAnUpAndADownChevron) {
    QWidget parent;
    BlackPopupButtonCell popup(&parent);
    popup.resize(kWidth, kHeight);
    const QImage picture = grabbed(popup);

    // The fill starts one point in from the left and top.
    EXPECT_EQ(testenv::alphaAt(picture, 0, 10), 0);
    EXPECT_EQ(testenv::alphaAt(picture, 10, 0), 0);
    EXPECT_EQ(rgbAt(picture, 10, 10), 0x111111u);
    EXPECT_EQ(rgbAt(picture, kWidth - 1, kHeight - 1), 0x111111u);

    // a = width - 18: the up chevron's apex is at (a + 3.5, 5), its arms end at (a, 9) and (a + 7, 9);
    // the down chevron mirrors it with its apex at (a + 3.5, 17).
    const int a = kWidth - 18;
    EXPECT_GT(brightest(picture, QRect(a + 2, 4, 3, 2)), 0x80);   // up apex
    EXPECT_GT(brightest(picture, QRect(a + 2, 16, 3, 2)), 0x80);  // down apex
    EXPECT_GT(brightest(picture, QRect(a, 8, 2, 2)), 0x60);       // arm ends
    EXPECT_GT(brightest(picture, QRect(a + 6, 12, 2, 2)), 0x60);
    // Between the two chevrons, and left and right of them, only the fill.
    EXPECT_EQ(brightest(picture, QRect(a + 2, 10, 3, 2)), 0x11);
    EXPECT_EQ(brightest(picture, QRect(a - 10, 1, 8, kHeight - 1)), 0x11);
    EXPECT_EQ(brightest(picture, QRect(a + 9, 1, kWidth - a - 9, kHeight - 1)), 0x11);
    // The up chevron's apex is above its arm ends: the pixels just below the apex are dark.
    EXPECT_EQ(brightest(picture, QRect(a + 3, 8, 1, 1)), 0x11);
}

TEST(BlackPopupButtonCell, TitleIsRightAlignedBeforeTheChevronsAndDimWhenDisabled) {
    QWidget parent;
    BlackPopupButtonCell popup(&parent);
    popup.resize(kWidth, kHeight);
    popup.addItems({"Temp", "Tint"});
    QFont font = popup.font();
    font.setPixelSize(13);
    popup.setFont(font);

    const int a = kWidth - 18;
    const int titleRight = a - 8;  // the title's rectangle ends 8 points before the chevrons' start
    QImage picture = grabbed(popup);
    EXPECT_GE(brightest(picture, QRect(1, 1, titleRight, kHeight - 1)), 0xA0);
    EXPECT_EQ(brightest(picture, QRect(titleRight + 1, 1, a - titleRight - 2, kHeight - 1)), 0x11);
    // Right-aligned: the glyphs reach the last few points of the title's rectangle, and the left
    // end stays empty.
    EXPECT_GE(brightest(picture, QRect(titleRight - 6, 1, 6, kHeight - 1)), 0x60);
    EXPECT_EQ(brightest(picture, QRect(1, 1, 30, kHeight - 1)), 0x11);

    popup.setEnabled(false);
    picture = grabbed(popup);
    const int disabledTitle = brightest(picture, QRect(1, 1, titleRight, kHeight - 1));
    EXPECT_LE(disabledTitle, 0x40);
    EXPECT_GT(disabledTitle, 0x11);
    EXPECT_GE(brightest(picture, QRect(a, 4, 8, 14)), 0x80);  // the chevrons stay light
}

// The first row of the picture holding ink (pixels brighter than the dark ground); -1 for none.
int firstInkRow(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (brightness(picture, x, y) > 0x60) return y;
    return -1;
}

TEST(BlackPopupButtonCell, ATitleLaidOutExactlySeventeenHighIsRaisedOnePoint) {
    // Fonts whose titles lay out 16, 17 and 18 high: only 17 moves the title off the centre.
    const QString title = "Middle Grey";
    std::map<int, QFont> fontsByHeight;
    for (int pixels = 6; pixels <= 40; ++pixels) {
        QFont font;
        font.setPixelSize(pixels);
        const float h = BlackPopupButtonCell::heightForStringDrawing(title, font, 10000.0f);
        if (h == std::floor(h) && h >= 16.0f && h <= 18.0f) fontsByHeight.emplace(int(h), font);
    }
    ASSERT_EQ(fontsByHeight.count(17), 1u) << "no font lays the title out 17 high";
    ASSERT_FALSE(fontsByHeight.size() < 2) << "no font lays the title out 16 or 18 high";

    constexpr int kTop = 10;
    constexpr int kRectHeight = 31;
    for (const auto& [height, font] : fontsByHeight) {
        QWidget parent;
        BlackPopupButtonCell popup(&parent);
        popup.setFont(font);
        const auto draw = [&](const std::function<void(QPainter&)>& paint) {
            QImage picture(200, 60, QImage::Format_RGB32);
            picture.fill(Qt::black);
            QPainter painter(&picture);
            paint(painter);
            painter.end();
            return picture;
        };
        // The same glyphs drawn from the top of a rectangle give the ink's offset below that top.
        const int inkBelowTop = firstInkRow(draw([&](QPainter& painter) {
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QRectF(0, 0, 192, 40), Qt::AlignRight | Qt::AlignTop, title);
        }));
        const int drawn = firstInkRow(
            draw([&](QPainter& painter) { popup.drawTitle(painter, title, QRectF(0, kTop, 200, kRectHeight)); }));
        ASSERT_GE(inkBelowTop, 0);
        const double centredTop = kTop + (kRectHeight - height) / 2.0;
        const int raise = height == 17 ? 1 : 0;
        EXPECT_NEAR(drawn, centredTop - raise + inkBelowTop, 0.5) << "laid out " << height << " high";
    }
}

}  // namespace
