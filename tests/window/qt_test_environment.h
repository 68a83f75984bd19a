#pragma once
#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

// The application object, a temporary user-defaults location and bundle folder, shared by the
// window tests. The bundle holds a generated "Refresh.png" (opaque white) and "Huevista Logo.png".
namespace testenv {

QString bundleDir();

// The widget's picture as drawn on a transparent ground.
QImage grabbed(QWidget& widget);

// The colour of one pixel as 0xRRGGBB.
unsigned rgbAt(const QImage& image, int x, int y);
int alphaAt(const QImage& image, int x, int y);

// True when every channel of the pixel is within `tolerance` of the expected 0xRRGGBB colour.
::testing::AssertionResult near(const QImage& image, int x, int y, unsigned expected, int tolerance = 3);

// The largest channel value of the pixel (how bright it is, whatever its hue).
int brightness(const QImage& image, int x, int y);

// Forgets every stored user default.
void clearUserDefaults();

}  // namespace testenv
