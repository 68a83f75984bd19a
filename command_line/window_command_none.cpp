// The window command of a build without the control window.

#include "command_line/command_session.h"
#include "command_line/window_command.h"

// Refuses the window command, but only after parsing its arguments.
const char* const kWindowCommandHelp =
    "usage: huevista window [--in IMG]\n"
    "\n"
    "Shows the rendered frame beside the control window. This build has no control window.\n";

int RunWindowCommand(const std::vector<std::string>& arguments, const CommandContext& context) {
    ParsedOptions options;
    // A value from the parser is already the exit status, so it is returned before the failure
    // message below is reached.
    if (const std::optional<int> done = ParseCommandArguments(arguments, {{"in"}}, context, &options)) return *done;
    return context.fail("this build has no control window");
}
