/*
 * Sets up what the window tests share for the whole run and gives them helpers to inspect drawn
 * pixels. Before the first test, an environment object creates a temporary folder with generated
 * images, points the bundle variable and the settings path into it, and only then starts the
 * application. The helpers that draw widgets need that application, and the bundle path is valid
 * only between set-up and tear-down.
 */
#include "tests/window/qt_test_environment.h"

#include "platform/ui/user_defaults.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace {

// QApplication keeps references to the argument count and array, so they must outlive it and can't
// be locals of the set-up.
int g_argc = 1;
char g_name[] = "window_tests";
char* g_argv[] = {g_name, nullptr};

std::unique_ptr<QTemporaryDir> g_dir;

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(g_dir->isValid());
        const QString bundle = g_dir->filePath("bundle");
        QDir().mkpath(bundle);
        QImage refresh(24, 28, QImage::Format_ARGB32);
        refresh.fill(Qt::white);
        ASSERT_TRUE(refresh.save(bundle + "/Refresh.png"));
        QImage logo(200, 40, QImage::Format_ARGB32);
        logo.fill(QColor(0xE0, 0x80, 0x10));
        ASSERT_TRUE(logo.save(bundle + "/Huevista Logo.png"));
        setenv("HUEVISTA_BUNDLE_DIR", bundle.toLocal8Bit().constData(), 1);
        // The path affects only settings objects created afterwards, so it is set before any test
        // can open the user defaults.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, g_dir->filePath("settings"));
        app_ = std::make_unique<QApplication>(g_argc, g_argv);
    }
    void TearDown() override {
        // The application goes first, while the folder its objects may still use exists.
        app_.reset();
        g_dir.reset();
    }

private:
    std::unique_ptr<QApplication> app_;
};

// The test framework takes ownership of the environment, so it isn't deleted here. Its set-up runs
// when the tests start, not during static initialisation.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

namespace testenv {

QString bundleDir() { return g_dir->filePath("bundle"); }

QImage grabbed(QWidget& widget) {
    // Rendered without the window background that grab() paints under a widget it takes as root.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Converting to the plain format divides the alpha back out, so a half-transparent pixel
    // reports its own colour and not a darkened one.
    return image.convertToFormat(QImage::Format_ARGB32);
}

unsigned rgbAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

::testing::AssertionResult near(const QImage& image, int x, int y, unsigned expected, int tolerance) {
    const QRgb p = image.pixel(x, y);
    const int dr = std::abs(qRed(p) - int((expected >> 16) & 0xFF));
    const int dg = std::abs(qGreen(p) - int((expected >> 8) & 0xFF));
    const int db = std::abs(qBlue(p) - int(expected & 0xFF));
    if (dr <= tolerance && dg <= tolerance && db <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << (p & 0xFFFFFF)
                                         << " alpha " << std::dec << qAlpha(p) << ", expected " << std::hex << expected;
}

int brightness(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return std::max({qRed(p), qGreen(p), qBlue(p)});
}

void clearUserDefaults() { ui::standardUserDefaults()->clear(); }

}  // namespace testenv
