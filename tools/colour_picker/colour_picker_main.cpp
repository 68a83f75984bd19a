// The companion colour picker. The window starts it with "-source" or "-target" and polls the
// kind's pick file; the picker writes the picked colour there with the uptime of the pick, in one
// step, and ends. Cancelling the dialog writes nothing.

#include <QApplication>
#include <QColorDialog>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/standard_streams.h"
#include "platform/system/tick_count.h"
#include "tools/colour_picker/picker_arguments.h"
#include "window/geometry/pick_file.h"

namespace {

int writePick(pick_file::Kind kind, const math::vector3<float>& colour) {
    // The plug-in's uptime clock, in seconds.
    const pick_file::Pick pick{static_cast<double>(GetTickCount()) / 1000.0, colour};
    const std::string path = pick_file::pickFilePath(kind);
    std::string message;
    if (!pick_file::writePickFile(path, pick, message)) {
        std::fprintf(stderr, "Could not write %s: %s\n", path.c_str(), message.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!OpenClosedStandardStreams()) return 1;
    const std::vector<std::string> words(argv + 1, argv + argc);
    std::string error;
    const auto arguments = colour_picker::parseArguments(words, error);
    if (!arguments) {
        std::fprintf(stderr, "Huevista: %s (%s)\n", error.c_str(), colour_picker::kUsage);
        return 2;
    }
    if (arguments->help) {
        std::printf("%s\n%s", colour_picker::kUsage, colour_picker::kHelp);
        return 0;
    }
    if (arguments->colour) return writePick(arguments->kind, *arguments->colour);

    QApplication application(argc, argv);
    const bool source = arguments->kind == pick_file::Kind::source;
    // The dialog's own screen picker takes a colour from anywhere on the screen.
    const QColor colour =
        QColorDialog::getColor(Qt::gray, nullptr, source ? "Pick the source colour" : "Pick the target colour");
    if (!colour.isValid()) return 1;
    const QColor rgb = colour.toRgb();
    return writePick(arguments->kind, {static_cast<float>(rgb.redF()), static_cast<float>(rgb.greenF()),
                                       static_cast<float>(rgb.blueF())});
}
