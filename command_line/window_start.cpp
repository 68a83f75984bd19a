/*
 * Creates the toolkit's application while a temporary message handler collects what the toolkit
 * says, and checks for the window's images afterwards. The handler is a plain function with no
 * user argument, so the command's context and the collected lines pass through file-level
 * variables that are set and cleared around the construction.
 */
#include "command_line/window_start.h"

#include <QDir>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "command_line/command_session.h"
#include "platform/ui/bundle.h"

namespace {

// What the toolkit said while it started, and the command that started it.
std::vector<std::string> held;
const CommandContext* starting = nullptr;

void HoldWhileStarting(QtMsgType type, const QMessageLogContext& where, const QString& text) {
    if (type == QtFatalMsg) {
        // The toolkit found no platform to show windows on and would abort next.
        starting->err << "huevista " << starting->command << ": no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen"
                      << std::endl;
        // Ends the process without running exit handlers or static destructors; the lines held so
        // far are dropped.
        std::_Exit(1);
    }
    std::string line;
    // A message of category "qt.qpa.plugin" becomes "qt.qpa.plugin: text"; one of category
    // "default" keeps its bare text.
    if (where.category != nullptr && std::strcmp(where.category, "default") != 0)
        line = std::string(where.category) + ": ";
    held.push_back(line + text.toStdString());
}

}  // namespace

std::unique_ptr<QApplication> StartWindowToolkit(const CommandContext& context) {
    // Static because QApplication keeps references to argc and argv for its whole lifetime, which
    // outlasts this call.
    static int argc = 1;
    static char name[] = "huevista";
    static char* argv[] = {name, nullptr};
    starting = &context;
    const QtMessageHandler previous = qInstallMessageHandler(HoldWhileStarting);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    starting = nullptr;
    for (const std::string& line : held) context.err << line << std::endl;
    held.clear();
    return application;
}

void WarnOfMissingBundleImages(const CommandContext& context) {
    for (const char* image : {"Refresh.png", "Huevista Logo.png"}) {
        if (!ui::bundleImage(QString::fromLatin1(image)).isNull()) continue;
        const std::string folder = QDir::toNativeSeparators(ui::bundleResourcesDir()).toStdString();
        context.err << "huevista " << context.command << ": the window's images are not in " << folder
                    << " (HUEVISTA_BUNDLE_DIR names the folder); the window opens without them" << std::endl;
        // One missing image is enough, so at most one line is written.
        return;
    }
}
