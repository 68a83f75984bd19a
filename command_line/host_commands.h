#pragma once
// The commands of the plug-in executable's command line, each with its own help. A command takes
// the words after its name and answers the process's exit status: 0 done, 1 failed, 2 wrong use.

#include <string>
#include <vector>

struct CommandContext;

struct HostCommand {
    const char* name;
    const char* synopsis;  // the command's line in the program's help
    const char* help;      // the text of "huevista <name> --help"
    int (*run)(const std::vector<std::string>& arguments, const CommandContext& context);
};

// Every command, in the order the program's help lists them.
const std::vector<HostCommand>& HostCommands();

// The program's command line: the command named by the first word, or the program's help.
int RunHostCommandLine(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

int RunRenderCommand(const std::vector<std::string>& arguments, const CommandContext& context);
int RunExportLutCommand(const std::vector<std::string>& arguments, const CommandContext& context);
int RunParamsCommand(const std::vector<std::string>& arguments, const CommandContext& context);
int RunCamerasCommand(const std::vector<std::string>& arguments, const CommandContext& context);
