// huevista window: the rendered frame beside the control window, as a host shows a clip with the
// effect's own window open, and the host's inspector of the effect's parameters. Every change of a
// parameter, in the control window or in the inspector, every press of "ShowWindow", and the
// arrival of a chosen camera's missing profile render the frame again. The viewer is the host's
// main window: closing it ends the program.

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>

#include "camera_profiles/plugin_reg_funcs.h"
#include "command_line/command_session.h"
#include "command_line/image_files.h"
#include "command_line/image_input.h"
#include "command_line/window_actions.h"
#include "command_line/window_command.h"
#include "command_line/window_start.h"
#include "global_record/gd_huevista.h"
#include "global_record/popup_controller_factory.h"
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
    "a value in the inspector once the windows are open, as a user does; --open-every-section opens\n"
    "every section of the control window as a user clicking each \"Show\" does; --resize-control WxH\n"
    "and --resize-viewer WxH resize a window once it is open, as a user dragging its edge does;\n"
    "--close-viewer-after MS closes the viewer after MS milliseconds, as its close button does;\n"
    "--act ACTION (repeatable) plays a user's gestures in order: open-panels,\n"
    "drag:X,Y:X,Y[:X,Y...] (in the control window's content), leave, key:viewer|control:KEYS,\n"
    "click:undo|redo, wheel:control:X,Y:STEPS, wheel:inspector:NAME_OR_ID:PART:STEPS,\n"
    "type:control:X,Y:TEXT, type:inspector:NAME_OR_ID:TEXT (edit: for no Return), print:NAME_OR_ID,\n"
    "values, history, scrolled, await-render, idle:MS, screenshot:PNG.\n";

namespace {

constexpr int kViewerSize = 640;          // the frame is shown within a square of this many pixels
constexpr int kInspectorMaxHeight = 900;  // the inspector scrolls beyond this height
constexpr int kInspectorMinHeight = 120;  // a shorter viewer scrolls the inspector
constexpr QSize kFrameMinimum(160, 90);   // a narrower viewer shrinks the frame down to this
constexpr int kArrivalCheckMs = 100;      // how often a missing profile is looked for

// The rendered frame, as large as the viewer gives room for, up to kViewerSize.
class FrameView final : public QLabel {
public:
    explicit FrameView(QWidget* parent) : QLabel(parent) {
        setAlignment(Qt::AlignCenter);
        setMinimumSize(kFrameMinimum);
    }
    void setFrame(QImage picture) {
        picture_ = std::move(picture);
        updateGeometry();
        showScaled();
    }
    QSize sizeHint() const override {
        return picture_.isNull() ? kFrameMinimum
                                 : picture_.size().scaled(kViewerSize, kViewerSize, Qt::KeepAspectRatio);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        showScaled();
    }

private:
    void showScaled() {
        if (picture_.isNull()) return;
        const QSize room = size().boundedTo(QSize(kViewerSize, kViewerSize));
        setPixmap(QPixmap::fromImage(picture_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    QImage picture_;
};

// Ends the program when the window it watches is closed, as closing a host's main window does.
class QuitOnClose final : public QObject {
public:
    explicit QuitOnClose(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close && event->isAccepted()) QApplication::quit();
        return false;
    }
};

// A size given as WxH, each from 1 to 16384.
std::optional<QSize> ParseSize(const std::string& text) {
    int width = 0, height = 0;
    char x = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x') return std::nullopt;
    if (width < 1 || height < 1 || width > 16384 || height > 16384) return std::nullopt;
    return QSize(width, height);
}

// The chosen cameras' profiles whose packs are not installed.
std::vector<int> MissingProfiles(FxHostInstance& instance, GlobalData* record) {
    std::vector<int> missing;
    if (record == nullptr) return missing;
    for (const std::uint32_t parameterID : {kParamSourceCamera, kParamTargetCamera}) {
        const std::optional<HostValue> value = instance.valueAt(parameterID, instance.host().currentTime());
        const int* profile = value ? std::get_if<int>(&*value) : nullptr;
        if (profile != nullptr && *profile >= 2 && !PluginRegFuncs::profileInFilesystem(record, *profile))
            missing.push_back(*profile);
    }
    return missing;
}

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

// Stops a host observer when the viewer goes.
struct StopDeliveries {
    FxHostInstance& instance;
    int observer;
    ~StopDeliveries() { instance.removeValueObserver(observer); }
};

// The control window, once it is open.
QWidget* ControlWindow(const HuevistaSession& session) {
    const std::shared_ptr<PopupControllerInterface> controller = session.record()->controller.load();
    return controller ? controller->window() : nullptr;
}

// The control window's content view, when the window is open.
PopupView* ControlWindowContent(const HuevistaSession& session) {
    QWidget* window = ControlWindow(session);
    if (window == nullptr) return nullptr;
    for (QWidget* child : window->findChildren<QWidget*>())  // the views carry no meta-object of their own
        if (auto* content = dynamic_cast<PopupView*>(child)) return content;
    return nullptr;
}

// The whole content of the control window, every section as it stands, on the window's dark ground.
QImage ContentPicture(PopupView& content) {
    QImage picture(content.size(), QImage::Format_RGB32);
    picture.fill(QColor::fromRgbF(0.08f, 0.08f, 0.08f));
    content.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

}  // namespace

int RunWindowCommand(const std::vector<std::string>& arguments, const CommandContext& context) {
    ParsedOptions options;
    if (const std::optional<int> done = ParseCommandArguments(arguments,
                                                              {{"in"},
                                                               {"set", true, true},
                                                               {"quit-after"},
                                                               {"screenshot"},
                                                               {"panels-screenshot"},
                                                               {"choose", true, true},
                                                               {"open-every-section", false},
                                                               {"resize-control"},
                                                               {"resize-viewer"},
                                                               {"close-viewer-after"},
                                                               {"act", true, true}},
                                                              context, &options))
        return *done;
    std::string message;
    int quitAfter = -1;
    if (const std::optional<std::string> text = options.value("quit-after")) {
        const std::optional<int> ms = ParseIntegerOption("quit-after", *text, 0, 3600000, &message);
        if (!ms) return context.usage(message);
        quitAfter = *ms;
    }
    int closeViewerAfter = -1;
    if (const std::optional<std::string> text = options.value("close-viewer-after")) {
        const std::optional<int> ms = ParseIntegerOption("close-viewer-after", *text, 0, 3600000, &message);
        if (!ms) return context.usage(message);
        closeViewerAfter = *ms;
    }
    std::optional<QSize> controlSize, viewerSize;
    for (const auto& [option, size] :
         {std::pair{"resize-control", &controlSize}, std::pair{"resize-viewer", &viewerSize}}) {
        if (const std::optional<std::string> text = options.value(option)) {
            *size = ParseSize(*text);
            if (!*size) return context.usage(std::string("--") + option + ": not a size WxH: " + *text);
        }
    }
    std::vector<WindowAction> actions;
    for (const std::string& text : options.all("act")) {
        std::optional<WindowAction> action = ParseWindowAction(text, &message);
        if (!action) return context.usage("--act: " + message);
        actions.push_back(std::move(*action));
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

    const std::unique_ptr<QApplication> application = StartWindowToolkit(context);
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
    // The values given on the command line are the project the windows open on, not edits to undo.
    session->instance().forgetHistory();
    // The values to enter in the inspector, checked before the control window is made: one made
    // and left unshown would be torn down after the toolkit, with a burst of its warnings.
    std::vector<std::pair<std::uint32_t, HostValue>> choices;
    for (const std::string& text : options.all("choose")) {
        const std::optional<ParameterAssignment> assignment = ParseParameterAssignment(text, &message);
        std::optional<HostParameterInfo> parameter;
        if (assignment) parameter = FindParameter(session->instance(), assignment->nameOrID, &message);
        std::optional<HostValue> value;
        if (parameter) value = ParseParameterValue(*parameter, assignment->value, &message);
        if (!value) return context.usage("--choose: " + message);
        choices.emplace_back(parameter->parameterID, *value);
    }
    session->host().setRemoteWindowProvider(MakeQtRemoteWindowProvider());
    ui::drainMainQueue();  // the controller

    const HostFrame source = std::move(*image);
    WarnOfMissingBundleImages(context);

    QWidget viewer;
    viewer.setWindowTitle(QStringLiteral("Huevista viewer"));
    new QuitOnClose(&viewer);
    auto* layout = new QHBoxLayout(&viewer);
    auto* frameLabel = new FrameView(&viewer);
    layout->addWidget(frameLabel, 1);
    auto* side = new QVBoxLayout();
    layout->addLayout(side);
    FxHostInstance& instance = session->instance();
    auto* inspector = new HostInspector(instance);
    auto* scroller = new QScrollArea(&viewer);
    scroller->setWidget(inspector);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setMinimumWidth(inspector->sizeHint().width() + scroller->verticalScrollBar()->sizeHint().width() + 4);
    scroller->setMinimumHeight(kInspectorMinHeight);
    side->addWidget(scroller, 1);
    auto* status = new QLabel(&viewer);
    side->addWidget(status);
    int renders = 0;  // frames rendered, for the count of what the program does while left alone
    auto render = [&] {
        ++renders;
        FrameRenderOptions renderOptions;
        renderOptions.time = CommandTime();
        renderOptions.threads = CommandRenderThreads();
        FxError error;
        const std::optional<HostFrame> rendered = RenderFrameInTiles(instance, source, renderOptions, &error);
        if (!rendered) {
            status->setText(QString::fromStdString("Render failed: " + error.text()));
            return;
        }
        frameLabel->setFrame(ToQImage(rendered->toRGBAFloat(), rendered->width(), rendered->height()));
        status->setText(QString());
    };

    // Changes arrive on the host's service threads: each one the plug-in has answered wakes the
    // viewer, which renders once for all that arrived by then. Only while a chosen camera's profile
    // is missing does the viewer look, now and then, for it to be installed (a download puts the
    // pack file in place whole, under its final name); otherwise it sleeps until a change comes.
    std::vector<int> missingAtRender;
    QTimer arrivals;
    const auto renderNoting = [&] {
        missingAtRender = MissingProfiles(instance, session->record());
        render();
        if (missingAtRender.empty())
            arrivals.stop();
        else if (!arrivals.isActive())
            arrivals.start(kArrivalCheckMs);
    };
    inspector->setButtonHandler([&](std::uint32_t parameterID) {
        if (parameterID == kParamShowWindow) renderNoting();
    });
    QObject::connect(&arrivals, &QTimer::timeout, &viewer, [&] {
        const std::vector<int> missing = MissingProfiles(instance, session->record());
        if (std::any_of(missingAtRender.begin(), missingAtRender.end(), [&](int profile) {
                return std::find(missing.begin(), missing.end(), profile) == missing.end();
            }))
            renderNoting();
    });
    std::atomic<bool> renderQueued = false;
    QObject changes;  // the context of the queued renders: none runs once the viewer has gone
    const int deliveries = instance.addDeliveryObserver([&](std::uint32_t) {
        if (renderQueued.exchange(true)) return;  // one render takes every change delivered before it
        QMetaObject::invokeMethod(
            &changes,
            [&] {
                renderQueued = false;
                renderNoting();
            },
            Qt::QueuedConnection);
    });
    const StopDeliveries stopDeliveries{instance, deliveries};

    renderNoting();
    // The frame at its full size beside the inspector at its full height, as far as kInspectorMaxHeight.
    viewer.resize(layout->sizeHint().width(),
                  std::max(layout->sizeHint().height(),
                           std::min(inspector->sizeHint().height() + 2 * scroller->frameWidth(), kInspectorMaxHeight) +
                               side->spacing() + status->sizeHint().height() + layout->contentsMargins().top() +
                               layout->contentsMargins().bottom()));
    viewer.show();
    // As the user opens the effect's window.
    if (QWidget* showWindow = inspector->row(kParamShowWindow)) {
        if (auto* button = showWindow->findChild<QPushButton*>()) button->click();
    }
    for (const auto& [parameterID, value] : choices) {
        if (!inspector->enter(parameterID, value))
            return context.fail("--choose: the inspector does not show parameter " + std::to_string(parameterID));
    }

    if (viewerSize) viewer.resize(*viewerSize);
    // The control window opens once the host answers the plug-in's request; what a user does in
    // it waits until it is there.
    const bool openEverySection = options.has("open-every-section");
    QTimer controlWindowOpened;
    bool controlWindowSeen = false;
    const auto whenControlWindowOpen = [&] {
        PopupView* content = ControlWindowContent(*session);
        if (content == nullptr || controlWindowSeen) return;
        controlWindowSeen = true;
        controlWindowOpened.stop();
        context.out << "Control window open" << std::endl;
        if (openEverySection) OpenEverySection(*content);
        if (controlSize) content->window()->resize(*controlSize);
    };
    QObject::connect(&controlWindowOpened, &QTimer::timeout, &viewer, whenControlWindowOpen);
    controlWindowOpened.start(20);
    if (closeViewerAfter >= 0) QTimer::singleShot(closeViewerAfter, &viewer, [&] { viewer.close(); });

    WindowActionScene scene{instance,
                            *inspector,
                            viewer,
                            [&] { return ControlWindow(*session); },
                            [&] { return ControlWindowContent(*session); },
                            [&] { return renders; },
                            context.out};
    if (!actions.empty()) {
        if (!WaitForControlWindow(scene)) return context.fail("--act: the control window did not open");
        for (const WindowAction& action : actions) {
            if (!PlayWindowAction(action, scene, &message)) return context.fail("--act: " + message);
        }
    }

    const std::optional<std::string> panelsScreenshot = options.value("panels-screenshot");
    bool pictureFailed = false;  // a picture asked for and not saved fails the command
    if (quitAfter >= 0) {
        const std::optional<std::string> screenshot = options.value("screenshot");
        QTimer::singleShot(quitAfter, &viewer, [&, screenshot] {
            if (panelsScreenshot || screenshot) {
                // The pictures show both windows as they stand once the control window is open and
                // every change has been rendered and drawn, however long a loaded machine took.
                WaitForControlWindow(scene);
                whenControlWindowOpen();
                SettleWindows(instance);
            }
            if (panelsScreenshot) {
                PopupView* content = ControlWindowContent(*session);
                if (content != nullptr) {
                    OpenEverySection(*content);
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
                QWidget* window = ControlWindow(*session);
                const QPixmap right = window ? window->grab() : QPixmap();
                if (!BothWindowsPicture(left, right).save(QString::fromStdString(*screenshot))) {
                    context.err << "huevista window: cannot save " << *screenshot << std::endl;
                    pictureFailed = true;
                }
                context.out << "Windows: viewer " << left.width() << "x" << left.height() << ", control "
                            << right.width() << "x" << right.height() << std::endl;
                // Whether every row of the inspector can be reached: what it shows of its rows, their
                // whole size, and how far its scroll bar moves.
                const QScrollBar* bar = scroller->verticalScrollBar();
                context.out << "Inspector: shows " << scroller->viewport()->width() << "x"
                            << scroller->viewport()->height() << " of " << inspector->width() << "x"
                            << inspector->height() << ", scroll bar " << (bar->isVisible() ? "shown" : "hidden")
                            << " to " << bar->maximum() << std::endl;
            }
            QApplication::quit();
        });
    }
    const int status_ = QApplication::exec();
    session->host().drain();
    return status_ != 0 ? status_ : (pictureFailed ? 1 : 0);
}
