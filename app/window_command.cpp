// huevista window: the rendered frame beside the control window, as a host shows a clip with the
// effect's own window open. Every change of a parameter, in the control window or in the
// viewer's inspector, and every press of "ShowWindow" renders the frame again.

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <ostream>

#include "app/command_session.h"
#include "app/gd_huevista.h"
#include "app/image_files.h"
#include "app/popup_controller_factory.h"
#include "app/window_command.h"
#include "platform/host/host_frame_render.h"
#include "platform/host/qt_remote_window.h"
#include "platform/ui/main_queue.h"
#include "plugin/parameter_ids.h"
#include "window/popup_controller.h"

const char* const kWindowCommandHelp =
    "usage: huevista window [--in IMG]\n"
    "\n"
    "Shows the rendered frame beside the control window. Pressing \"ShowWindow\" or changing a\n"
    "value in the control window renders the frame again.\n"
    "\n"
    "  --in IMG             the source image (default: a grey and colour ramp)\n"
    "\n"
    "For tests: --quit-after MS quits after MS milliseconds; --screenshot PNG then saves a picture\n"
    "of both windows side by side.\n";

namespace {

constexpr int kViewerSize = 640;  // the frame is shown within a square of this many pixels

// A ramp from black to white over the top half and through the hues over the bottom half.
HostFrame RampFrame() {
    constexpr int width = 512, height = 288;
    std::vector<float> rgba(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float* p = &rgba[(std::size_t(y) * width + x) * 4];
            const float t = float(x) / float(width - 1);
            if (y < height / 2) {
                p[0] = p[1] = p[2] = t;
            } else {
                const QColor hue = QColor::fromHsvF(t * 0.999f, 0.8f, 0.8f);
                p[0] = float(hue.redF());
                p[1] = float(hue.greenF());
                p[2] = float(hue.blueF());
            }
            p[3] = 1.0f;
        }
    }
    return HostFrame::fromRGBAFloat(width, height, HostPixelFormat::RGBA32F, rgba.data());
}

QImage ToQImage(const std::vector<float>& rgba, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float* p = &rgba[(std::size_t(y) * width + x) * 4];
            auto code = [](float v) { return int(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
            line[x] = qRgb(code(p[0]), code(p[1]), code(p[2]));
        }
    }
    return image;
}

std::size_t DeliveredChanges(const FxHostInstance& instance) {
    const std::vector<HostEvent> events = instance.events();
    return std::size_t(std::count_if(events.begin(), events.end(), [](const HostEvent& e) {
        return e.kind == HostEvent::Kind::ChangeDelivered;
    }));
}

}  // namespace

int RunWindowCommand(const std::vector<std::string>& arguments, const CommandContext& context) {
    ParsedOptions options;
    if (const std::optional<int> done =
            ParseCommandArguments(arguments, {{"in"}, {"quit-after"}, {"screenshot"}}, context, &options))
        return *done;
    std::string message;
    int quitAfter = -1;
    if (const std::optional<std::string> text = options.value("quit-after")) {
        const std::optional<int> ms = ParseIntegerOption("quit-after", *text, 0, 3600000, &message);
        if (!ms) return context.usage(message);
        quitAfter = *ms;
    }
    std::optional<HostFrame> image;
    if (const std::optional<std::string> in = options.value("in")) {
        ImageFiles* files = LoadImageFiles(&message);
        if (files == nullptr) return context.fail(message);
        std::optional<ImageFile> read = files->read(*in, HostPixelFormat::RGBA32F, &message);
        if (!read) return context.fail(message);
        image = std::move(read->frame);
    } else {
        image = RampFrame();
    }

    static int argc = 1;
    static char name[] = "huevista";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    // The start-up loads the control window on the main thread through this factory.
    RegisterPopupControllerFactory(
        [] {
            const std::shared_ptr<PopupController> controller =
                PopupController::initWithNibName(GDHuevista::sharedInstance());
            return PopupControllerLoad{controller, controller && controller->view() != nullptr};
        },
        [](std::function<void()> work) { ui::dispatchToMainQueue(std::move(work)); });

    std::unique_ptr<HuevistaSession> session = HuevistaSession::open(&message);
    if (!session) return context.fail(message);
    session->host().setRemoteWindowProvider(MakeQtRemoteWindowProvider());
    ui::drainMainQueue();  // the controller

    const HostFrame source = std::move(*image);

    QWidget viewer;
    viewer.setWindowTitle(QStringLiteral("Huevista viewer"));
    auto* layout = new QHBoxLayout(&viewer);
    auto* frameLabel = new QLabel(&viewer);
    frameLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(frameLabel, 1);
    auto* inspector = new QVBoxLayout();
    layout->addLayout(inspector);
    for (QWidget* view : session->instance().openInspector()) {
        view->setFixedSize(view->size());  // the inspector views come at their own size
        inspector->addWidget(view);
    }
    auto* showWindow = new QPushButton(QStringLiteral("ShowWindow"), &viewer);
    inspector->addWidget(showWindow);
    auto* status = new QLabel(&viewer);
    inspector->addWidget(status);
    inspector->addStretch(1);

    FxHostInstance& instance = session->instance();
    auto render = [&] {
        FrameRenderOptions renderOptions;
        renderOptions.time = CommandTime();
        FxError error;
        const std::optional<HostFrame> rendered = RenderFrameInTiles(instance, source, renderOptions, &error);
        if (!rendered) {
            status->setText(QString::fromStdString("Render failed: " + error.text()));
            return;
        }
        const QImage picture = ToQImage(rendered->toRGBAFloat(), rendered->width(), rendered->height());
        const QPixmap shown = QPixmap::fromImage(
            picture.scaled(kViewerSize, kViewerSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        frameLabel->setMinimumSize(shown.size());
        frameLabel->setPixmap(shown);
        status->setText(QString());
    };
    QObject::connect(showWindow, &QPushButton::clicked, &viewer, [&] {
        instance.pressButton(kParamShowWindow);
        render();
    });

    // Changes arrive on the host's service threads; the viewer looks for new ones on its own.
    std::size_t changesSeen = DeliveredChanges(instance);
    QTimer changes;
    QObject::connect(&changes, &QTimer::timeout, &viewer, [&] {
        const std::size_t now = DeliveredChanges(instance);
        if (now == changesSeen) return;
        changesSeen = now;
        render();
    });
    changes.start(100);

    render();
    viewer.show();
    showWindow->click();  // as the user opens the effect's window

    if (quitAfter >= 0) {
        const std::optional<std::string> screenshot = options.value("screenshot");
        QTimer::singleShot(quitAfter, &viewer, [&, screenshot] {
            if (screenshot) {
                const QPixmap left = viewer.grab();
                const std::shared_ptr<PopupControllerInterface> controller = session->record()->controller.load();
                QWidget* window = controller ? controller->window() : nullptr;
                const QPixmap right = window ? window->grab() : QPixmap();
                QImage both(left.width() + right.width(), std::max(left.height(), right.height()),
                            QImage::Format_RGB32);
                both.fill(Qt::black);
                QPainter painter(&both);
                painter.drawPixmap(0, 0, left);
                painter.drawPixmap(left.width(), 0, right);
                painter.end();
                if (!both.save(QString::fromStdString(*screenshot))) context.err << "huevista window: cannot save " << *screenshot << std::endl;
                context.out << "Windows: viewer " << left.width() << "x" << left.height() << ", control "
                            << right.width() << "x" << right.height() << std::endl;
            }
            QApplication::quit();
        });
    }
    const int status_ = QApplication::exec();
    session->host().drain();
    return status_;
}
