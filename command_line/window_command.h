#pragma once
// "huevista window [--in IMG]": a viewer of the rendered frame beside the control window. The
// window library supplies it (library hv_window_command); builds without one link the stand-in
// of window_command_none.cpp, which says so.

#include <string>
#include <vector>

struct CommandContext;

extern const char* const kWindowCommandHelp;

int RunWindowCommand(const std::vector<std::string>& arguments, const CommandContext& context);
