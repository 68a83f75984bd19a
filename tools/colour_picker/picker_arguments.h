#pragma once
// The companion colour picker's command line:
//
//   Huevista -source|-target [--colour R,G,B]
//
// The kind says which pick file receives the colour. "--colour" (or "--color") gives the colour
// directly, three numbers separated by commas, and skips the dialog (for tests and scripts).

#include <optional>
#include <string>
#include <vector>

#include "maths/vector3.h"
#include "window/geometry/pick_file.h"

namespace colour_picker {

struct Arguments {
    pick_file::Kind kind = pick_file::Kind::source;
    std::optional<math::vector3<float>> colour;
    bool help = false;  // "--help" or "-h": show the usage, nothing else
};

// The arguments after the program's name; nothing, with `error` set, for a command line that is
// not understood (no kind, two kinds, an unknown word, a colour that is not three finite numbers).
// A help word anywhere asks for the help whatever else is given.
std::optional<Arguments> parseArguments(const std::vector<std::string>& words, std::string& error);

// "R,G,B" as three finite numbers; nothing otherwise.
std::optional<math::vector3<float>> parseColour(const std::string& text);

inline constexpr const char* kUsage = "usage: Huevista -source|-target [--colour R,G,B]";
inline constexpr const char* kHelp =
    "\n"
    "Lets the user pick a colour and writes it to the pick file of the kind given, HV_SourceColor.txt\n"
    "or HV_TargetColor.txt in /var/tmp (or $HUEVISTA_PICK_DIR), for the control window to read.\n"
    "\n"
    "  -source, -target  which pick file receives the colour\n"
    "  --colour R,G,B    writes that colour without showing the dialog (also --color)\n";

}  // namespace colour_picker
