/*
 * Holds the table of commands with their help texts, and runs the command that the first word
 * names. Program help and dispatch walk the same table, so an entry added there is both listed and
 * runnable. Help that was asked for goes to the output stream with status 0, while missing or
 * unknown commands write to the error stream and return 2. Otherwise the chosen command gets the
 * remaining words and a context, and its status is returned unchanged.
 */
#include "command_line/host_commands.h"

#include <ostream>

#include "command_line/command_session.h"
#include "command_line/resource_failures.h"
#include "command_line/window_command.h"

namespace {

// Plain text that enforces nothing: a limit or name changed in the command has to be changed here
// too. In the example the profile part itself holds a slash ("LogC3 / Wide Gamut 3"), so the whole
// setting is quoted for the shell.
constexpr const char* kRenderHelp =
    "usage: huevista render --in IMG --out IMG [--set NAME_OR_ID=VALUE]... [--tile N]\n"
    "                       [--pixel-format bgra8|rgba16f|rgba32f] [-d TYPE] [--compression NAME]\n"
    "\n"
    "Renders an image through the effect, as a host renders a frame: cut into tiles of N x N pixels\n"
    "(default 512) rendered on several threads, in the host pixel format given (default rgba32f).\n"
    "Images are read and written with OpenImageIO (EXR, DPX, TIFF, PNG, ...); the output's format\n"
    "follows its file name. The output keeps the input's data type, compression, data and display\n"
    "windows and metadata where its format can hold them, else takes the format's own. It holds red,\n"
    "green, blue and the alpha the input marks; other channels are left out, and a line says so.\n"
    "\n"
    "  --in IMG             the source image\n"
    "  --out IMG            the rendered image\n"
    "  --set NAME_OR_ID=V   sets a parameter before the render, by name or id (repeatable);\n"
    "                       see huevista params. Cameras take a profile id or \"Make/Model/Profile\";\n"
    "                       see huevista cameras\n"
    "  --tile N             tile size in pixels, 16 to 8192\n"
    "  --pixel-format F     bgra8, rgba16f or rgba32f\n"
    "  -d TYPE              the output's data type: uint8, uint16, half or float, as its format\n"
    "                       holds them (EXR half or float; PNG uint8 or uint16; TIFF, DPX no half)\n"
    "  --compression NAME   the output's compression, as NAME or NAME:QUALITY: for TIFF none, lzw,\n"
    "                       zip, packbits, jpeg (writes uint8); for EXR none, rle, zip, zips, piz,\n"
    "                       pxr24, b44, b44a, dwaa, dwab; for PNG none, zip; for DPX none; for JPEG\n"
    "                       jpeg. zip takes a level of 1 to 9, jpeg a quality of 1 to 100, dwaa and\n"
    "                       dwab a level\n"
    "\n"
    "example: huevista render --in chart.exr --out graded.png --set \"Source Camera=12\" \\\n"
    "             --set \"Target Camera=ARRI/ALEXA Mini/LogC3 / Wide Gamut 3\" --set Exposure=0.5\n";

// The sizes are spelled out because they are entries of a popup, not a range: 48 lies between two
// of them but is not offered.
constexpr const char* kExportLutHelp =
    "usage: huevista export-lut --size N [--set NAME_OR_ID=VALUE]...\n"
    "\n"
    "Bakes the grade into a 3D LUT: chooses the \"Export LUT\" entry of N points as a user would.\n"
    "The effect writes the .cube file on the Desktop ($XDG_DESKTOP_DIR, else ~/Desktop); its path\n"
    "is printed.\n"
    "\n"
    "  --size N             16, 17, 32, 33, 64 or 65\n"
    "  --set NAME_OR_ID=V   sets a parameter before the export (repeatable); see huevista params.\n"
    "                       \"Export LUT\" itself is not set: --size chooses it\n";

constexpr const char* kParamsHelp =
    "usage: huevista params\n"
    "\n"
    "Lists the effect's parameters: id, name, kind, default and range (popups: their entries).\n"
    "Any of them can be set with --set NAME_OR_ID=VALUE.\n";

constexpr const char* kCamerasHelp =
    "usage: huevista cameras\n"
    "\n"
    "Lists the camera profiles of the data folder: id, \"Make/Model/Profile\", range, and the\n"
    "profile's pack: installed, not installed, or damaged (there but it does not load; a camera\n"
    "with a damaged pack cannot be chosen). \"Source Camera\" and \"Target Camera\" take either form.\n";

// Ends right after "Commands:" because the program help appends one line per table entry, then the
// footer, which opens with its own blank line.
constexpr const char* kProgramHelp =
    "usage: huevista COMMAND [OPTIONS]\n"
    "\n"
    "The Huevista effect in its own host. Commands:\n";

constexpr const char* kProgramHelpFooter =
    "\n"
    "\"huevista COMMAND --help\" describes a command. The data folder is $HUEVISTA_SUPPORT_DIR/Huevista\n"
    "(default /usr/local/share/Huevista); huevista-sample-data --out DIR makes one.\n";

}  // namespace

// The table is built on the first call and lives until the process ends, so references to it and
// to its entries stay valid.
const std::vector<HostCommand>& HostCommands() {
    // The second line of the render synopsis is indented 18 columns, the width of "  huevista
    // render ", so that it lines up under the first option. Changing the prefix printed in the
    // program help means changing this indent.
    static const std::vector<HostCommand> commands = {
        {"render",
         "render --in IMG --out IMG [--set NAME_OR_ID=VALUE]... [--tile N] [--pixel-format F] [-d TYPE]\n"
         "                  [--compression NAME]",
         kRenderHelp, &RunRenderCommand},
        {"export-lut", "export-lut --size N [--set NAME_OR_ID=VALUE]...", kExportLutHelp, &RunExportLutCommand},
        {"params", "params", kParamsHelp, &RunParamsCommand},
        {"cameras", "cameras", kCamerasHelp, &RunCamerasCommand},
        {"window", "window [--in IMG] [--set NAME_OR_ID=VALUE]...", kWindowCommandHelp, &RunWindowCommand},
    };
    return commands;
}

// Expects the words without the program's own name: the first one is already the command.
int RunHostCommandLine(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    const auto programHelp = [&](std::ostream& stream) {
        stream << kProgramHelp;
        for (const HostCommand& command : HostCommands()) stream << "  huevista " << command.synopsis << "\n";
        stream << kProgramHelpFooter;
    };
    // Has to come before words.front(), which is undefined on an empty vector.
    if (words.empty()) {
        programHelp(err);
        return 2;
    }
    const std::string& name = words.front();
    if (name == "--help" || name == "-h" || name == "help") {
        // "help render" is run as "render --help", so a command's help has a single path; words
        // after the second are dropped. "help help" becomes "help --help", then "--help --help",
        // which prints the program help and ends the recursion. An unknown name after help falls
        // through to the error below with status 2.
        if (name == "help" && words.size() > 1) return RunHostCommandLine({words[1], "--help"}, out, err);
        programHelp(out);
        return 0;
    }
    for (const HostCommand& command : HostCommands()) {
        // Compares the characters, exactly and with case: no abbreviation is accepted.
        if (name == command.name) {
            EndResourceFailuresWithOneLine(command.name);
            // The context lives on this stack frame, so a command must not keep a reference to it
            // after returning.
            const CommandContext context{out, err, command.name, command.help};
            // Skips the command's name; with no further words the command gets an empty vector.
            return command.run(std::vector<std::string>(words.begin() + 1, words.end()), context);
        }
    }
    err << "huevista: unknown command \"" << name << "\" (see huevista --help)" << std::endl;
    return 2;
}
