// huevista params and huevista cameras: what a user needs to name parameters and cameras.

#include <ostream>

#include "command_line/camera_names.h"
#include "command_line/command_session.h"
#include "command_line/host_commands.h"
#include "platform/host/host_command_line.h"

// Prints the reference tables a user needs to name parameters and cameras, one command for each
// table. Both commands parse their words first, and a status from the parser ends the command
// before anything is opened. They then open the source of their table, and a failure there goes
// through context.fail with the message the opener filled in. Status 0 is reached only once the
// table is written.
int RunParamsCommand(const std::vector<std::string>& arguments, const CommandContext& context) {
    ParsedOptions options;
    if (const std::optional<int> done = ParseCommandArguments(arguments, {}, context, &options)) return *done;
    std::string message;
    std::unique_ptr<HuevistaSession> session = HuevistaSession::open(&message);
    if (!session) return context.fail(message);
    context.out << "id\tname\tkind\tdefault\trange\n"
                << FormatParameterTable(session->instance())
                << "\nCurves (YRGB, RED, GREEN, BLUE, HUE, SAT, LIGHT) take up to ten points \"x,y x,y ...\" with x\n"
                   "increasing in [0, 1]; y in [0, 1] for YRGB to BLUE (at least two points), in [-0.25, 0.25]\n"
                   "for HUE to LIGHT (0 is neutral). Cameras take a profile id or \"Make/Model/Profile\"\n"
                   "(see huevista cameras); an id below 2 is no camera. Source Range and Target Range on declare\n"
                   "full-range code values (0 to 1023), off legal range (64 to 940): the range of the footage, and\n"
                   "the range wanted at the output.\n";
    return 0;
}

// Needs no effect session, unlike the parameter table: the rows come from the global record alone.
// The tab-separated heading has to keep the column order of FormatCameraTable.
int RunCamerasCommand(const std::vector<std::string>& arguments, const CommandContext& context) {
    ParsedOptions options;
    if (const std::optional<int> done = ParseCommandArguments(arguments, {}, context, &options)) return *done;
    std::string message;
    GlobalData* record = OpenGlobalRecord(&message);
    if (record == nullptr) return context.fail(message);
    context.out << "id\tMake/Model/Profile\trange\tpack\n" << FormatCameraTable(record);
    return 0;
}
