// huevista window: the rendered frame beside the control window, as a host shows a clip with the
// effect's own window open, and the host's inspector of the effect's parameters. Every change of a
// parameter, in the control window or in the inspector, and every press of "ShowWindow" renders
// the frame again.

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <ostream>

#include "app/command_session.h"
#include "app/gd_huevista.h"
#include "app/image_files.h"
#include "app/image_input.h"
#include "app/popup_controller_factory.h"
#include "app/window_command.h"
#include "platform/host/host_command_line.h"
#include "platform/host/host_frame_render.h"
#include "platform/host/host_inspector.h"
#include "platform/host/qt_remote_window.h"
#include "platform/ui/main_queue.h"
#include "plugin/parameter_ids.h"
#include "window/popup_controller.h"
#include "window/popup_view.h"

const char* const kWindowCommandHelp =
    "usage: huevista window [--in IMG] [--set NAME_OR_ID=VALUE]...\n"
    "\n"
    "Shows the rendered frame and the host's inspector of the effect's parameters beside the\n"
    "control window. Pressing \"ShowWindow\" or changing a value in the inspector or the control\n"
    "window renders the frame again.\n"
    "\n"
    "  --in IMG             the source image (default: a grey and colour ramp)\n"
    "  --set NAME_OR_ID=VALUE\n"
    "                       sets a parameter before the windows open, as render does (repeatable)\n"
    "\n"
    "For tests: --quit-after MS quits after MS milliseconds; --screenshot PNG then saves a picture\n"
    "of both windows side by side, and --panels-screenshot PNG opens every section of the control\n"
    "window and saves a picture of its whole content; --choose NAME_OR_ID=VALUE (repeatable) enters\n"
    "a value in the inspector once the windows are open, as a user does.\n";

namespace {

constexpr int kViewerSize = 640;         // the frame is shown within a square of this many pixels
constexpr int kInspectorMaxHeight = 900;  // the inspector scrolls beyond this height

// A ramp from black to white over the top half and through the hues over the bottom half.
HostFrame RampFrame() {
    constexpr int width = 512, height = 288;
    std::vector<float> rgba(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float* p = &rgba[(std::size_t(y) * width + x) * 4];
            // Dividing by width - 1 makes both ends exact: x = 0 gives 0 and x = 511 gives 1.
            const float t = float(x) / float(width - 1);
            if (y < height / 2) {
                p[0] = p[1] = p[2] = t;
            } else {
                // The factor keeps the last column's hue at 0.999, short of 1, which would be the
                // red of hue 0 again.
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

// Alpha is dropped, as the viewer shows colour alone. Each value is clamped to 0..1 and rounded by
// adding a half: 0.5 becomes 127.5 + 0.5 = 128, and 1.7 becomes 255.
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

// The control window's content view, when the window is open.
PopupView* ControlWindowContent(const HuevistaSession& session) {
    // Held here so the controller stays alive during the search; the view returned is borrowed and
    // does not keep it alive.
    const std::shared_ptr<PopupControllerInterface> controller = session.record()->controller.load();
    QWidget* window = controller ? controller->window() : nullptr;
    if (window == nullptr) return nullptr;
    for (QWidget* child : window->findChildren<QWidget*>())  // the views carry no meta-object of their own
        if (auto* content = dynamic_cast<PopupView*>(child)) return content;
    return nullptr;
}

// The whole content of the control window, every section as it stands, on the window's dark ground.
QImage ContentPicture(PopupView& content) {
    QImage picture(content.size(), QImage::Format_RGB32);
    picture.fill(QColor::fromRgbF(0.08f, 0.08f, 0.08f));
    // render paints the whole widget, also the parts not on the screen. DrawChildren without
    // DrawWindowBackground leaves the colour filled in above as the ground.
    content.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

}  // namespace

// Runs in a fixed order: options and source image, the Qt application, the controller factory, the
// session, the viewer, then the event loop. The lambdas that capture locals by reference may run
// only while this function does; the locals are destroyed in reverse order, the viewer before the
// session and the session before the application.
int RunWindowCommand(const std::vector<std::string>& arguments, const CommandContext& context) {
    ParsedOptions options;
    if (const std::optional<int> done =
            ParseCommandArguments(arguments,
                                  {{"in"}, {"set", true, true}, {"quit-after"}, {"screenshot"}, {"panels-screenshot"},
                                   {"choose", true, true}},
                                  context, &options))
        return *done;
    std::string message;
    // -1 stands for no --quit-after, as 0 is a valid time and quits as soon as the event loop
    // runs.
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
        std::optional<ImageFile> read = ReadInputImage(*files, *in, HostPixelFormat::RGBA32F, &message);
        if (!read) return context.fail(message);
        image = std::move(read->frame);
    } else {
        image = RampFrame();
    }

    // QApplication keeps references to argc and argv for its whole life, so they are static; name
    // is an array because argv needs writable characters.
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
    if (!session->assignAll(options.all("set"), &message)) return context.fail(message);
    session->host().setRemoteWindowProvider(MakeQtRemoteWindowProvider());
    // The event loop is not running yet, so the queued load of the controller is run by hand here,
    // before the press of ShowWindow below needs it.
    ui::drainMainQueue();  // the controller

    // The values to enter in the inspector, checked before any window opens.
    std::vector<std::pair<std::uint32_t, HostValue>> choices;
    // Each step runs only when the one before gave a value, so one test of value at the end covers
    // all three, and message comes from the step that failed.
    for (const std::string& text : options.all("choose")) {
        const std::optional<ParameterAssignment> assignment = ParseParameterAssignment(text, &message);
        std::optional<HostParameterInfo> parameter;
        if (assignment) parameter = FindParameter(session->instance(), assignment->nameOrID, &message);
        std::optional<HostValue> value;
        if (parameter) value = ParseParameterValue(*parameter, assignment->value, &message);
        if (!value) return context.usage("--choose: " + message);
        choices.emplace_back(parameter->parameterID, *value);
    }

    const HostFrame source = std::move(*image);

    QWidget viewer;
    viewer.setWindowTitle(QStringLiteral("Huevista viewer"));
    auto* layout = new QHBoxLayout(&viewer);
    auto* frameLabel = new QLabel(&viewer);
    frameLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(frameLabel, 1);
    auto* side = new QVBoxLayout();
    layout->addLayout(side);
    FxHostInstance& instance = session->instance();
    // Made without a parent: setWidget below hands it to the scroll area, which then deletes it.
    auto* inspector = new HostInspector(instance);
    auto* scroller = new QScrollArea(&viewer);
    scroller->setWidget(inspector);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the horizontal bar off, the width must hold the inspector and the vertical bar
    // together: hints of 300 and 14 give 318. The height is the inspector's own plus 4, up to the
    // limit: 400 gives 404, 1200 gives 900.
    scroller->setMinimumWidth(inspector->sizeHint().width() + scroller->verticalScrollBar()->sizeHint().width() + 4);
    scroller->setMinimumHeight(std::min(inspector->sizeHint().height() + 4, kInspectorMaxHeight));
    side->addWidget(scroller, 1);
    auto* status = new QLabel(&viewer);
    side->addWidget(status);
    // Returns when the whole frame is done, so the window does not respond meanwhile. A failed
    // render leaves the last picture in place and puts the error in the status line, which the
    // next good render clears.
    auto render = [&] {
        FrameRenderOptions renderOptions;
        renderOptions.time = CommandTime();
        renderOptions.threads = CommandRenderThreads();
        FxError error;
        const std::optional<HostFrame> rendered = RenderFrameInTiles(instance, source, renderOptions, &error);
        if (!rendered) {
            status->setText(QString::fromStdString("Render failed: " + error.text()));
            return;
        }
        const QImage picture = ToQImage(rendered->toRGBAFloat(), rendered->width(), rendered->height());
        // Enlarges as well as shrinks, keeping the proportions: the 512 x 288 ramp is shown at 640
        // x 360.
        const QPixmap shown = QPixmap::fromImage(
            picture.scaled(kViewerSize, kViewerSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Keeps the layout from making the label smaller than the picture, which would cut it off.
        frameLabel->setMinimumSize(shown.size());
        frameLabel->setPixmap(shown);
        status->setText(QString());
    };
    inspector->setButtonHandler([&](std::uint32_t parameterID) {
        if (parameterID == kParamShowWindow) render();
    });

    // Changes arrive on the host's service threads; the viewer looks for new ones on its own.
    std::size_t changesSeen = DeliveredChanges(instance);
    QTimer changes;
    QObject::connect(&changes, &QTimer::timeout, &viewer, [&] {
        const std::size_t now = DeliveredChanges(instance);
        if (now == changesSeen) return;
        // Noted before the render, so a change that arrives during it is seen at the next tick.
        // Several changes within one tick, say a count going from 5 to 8, cost one render.
        changesSeen = now;
        render();
    });
    changes.start(100);

    // Rendered once before the viewer is shown, so it opens with the picture and at its size.
    render();
    viewer.show();
    // As the user opens the effect's window.
    if (QWidget* showWindow = inspector->row(kParamShowWindow)) {
        if (auto* button = showWindow->findChild<QPushButton*>()) button->click();
    }
    // FindParameter may accept a parameter that the inspector has no row for, so enter can still
    // refuse it. The renders for these values come from the timer once the event loop runs.
    for (const auto& [parameterID, value] : choices) {
        if (!inspector->enter(parameterID, value))
            return context.fail("--choose: the inspector does not show parameter " + std::to_string(parameterID));
    }

    const std::optional<std::string> panelsScreenshot = options.value("panels-screenshot");
    bool pictureFailed = false;  // a picture asked for and not saved fails the command
    // Both pictures are taken in this timer, so without --quit-after none is saved.
    if (quitAfter >= 0) {
        const std::optional<std::string> screenshot = options.value("screenshot");
        // screenshot is captured by copy because its block ends before the timer fires; the rest
        // are locals of the function and outlive the event loop.
        QTimer::singleShot(quitAfter, &viewer, [&, screenshot] {
            // Done before the other picture, so when both are asked for, the windows are grabbed
            // with the sections open.
            if (panelsScreenshot) {
                PopupView* content = ControlWindowContent(*session);
                if (content != nullptr) {
                    for (int i = 0; i < PopupView::sectionCount; ++i) {
                        const auto section = static_cast<PopupView::Section>(i);
                        // toggle would close a section that is already open.
                        if (!content->isOpen(section)) content->toggle(section);
                    }
                    context.out << "Control window content: " << content->width() << "x" << content->height()
                                << std::endl;
                }
                if (content == nullptr || !ContentPicture(*content).save(QString::fromStdString(*panelsScreenshot))) {
                    context.err << "huevista window: cannot save " << *panelsScreenshot << std::endl;
                    pictureFailed = true;
                }
            }
            if (screenshot) {
                const QPixmap left = viewer.grab();
                const std::shared_ptr<PopupControllerInterface> controller = session->record()->controller.load();
                QWidget* window = controller ? controller->window() : nullptr;
                // A null pixmap has size 0 x 0, so without a control window the picture shows the
                // viewer alone.
                const QPixmap right = window ? window->grab() : QPixmap();
                // A viewer of 900 x 700 beside a control window of 400 x 800 gives 1300 x 800; the
                // black fill shows in the 100 rows under the viewer.
                QImage both(left.width() + right.width(), std::max(left.height(), right.height()),
                            QImage::Format_RGB32);
                both.fill(Qt::black);
                QPainter painter(&both);
                painter.drawPixmap(0, 0, left);
                painter.drawPixmap(left.width(), 0, right);
                painter.end();
                if (!both.save(QString::fromStdString(*screenshot))) {
                    context.err << "huevista window: cannot save " << *screenshot << std::endl;
                    pictureFailed = true;
                }
                context.out << "Windows: viewer " << left.width() << "x" << left.height() << ", control "
                            << right.width() << "x" << right.height() << std::endl;
            }
            QApplication::quit();
        });
    }
    const int status_ = QApplication::exec();
    // Pending host work is finished while the session and the windows it may use still exist.
    session->host().drain();
    // A status from Qt goes before a failed picture, which gives 1.
    return status_ != 0 ? status_ : (pictureFailed ? 1 : 0);
}
