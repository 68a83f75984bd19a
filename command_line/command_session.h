#pragma once
// What the commands of the program share: the process's global record (its start-up checked, with
// a clear message when the data folder is missing), and a host with one effect instance on which
// parameter assignments are made as a user makes them in the inspector. Cameras may be named by
// profile id or by "Make/Model/Profile".

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_line/command_options.h"
#include "platform/host/cm_time.h"
#include "platform/host/fx_host.h"
#include "platform/host/host_command_line.h"

struct GlobalData;
struct HuevistaData;

// The host time at which the commands set parameters and render.
inline CMTime CommandTime() { return CMTimeMake(0, 24); }

// How many tiles the commands render at once: as many as the GPU has command queues to spare, one
// queue staying free for the camera-match composition that a tile's render may start, so no tile
// is turned away.
unsigned CommandRenderThreads();

// Where a command writes: its results to `out`, its one-line failures to `err` as
// "huevista <command>: <message>".
struct CommandContext {
    std::ostream& out;
    std::ostream& err;
    std::string command;
    const char* help = "";  // the text of "huevista <command> --help"

    // Writes the failure line and answers the exit status 1.
    int fail(const std::string& message) const;
    // Writes a line about how the command goes on, in the failure lines' form.
    void note(const std::string& message) const;
    // Writes the failure line with a pointer to the command's help and answers the exit status 2.
    int usage(const std::string& message) const;
};

// Parses a command's options. nullopt when the command is to go on with `parsed`; else the exit
// status: 0 once the help was shown ("--help" anywhere), 2 after a one-line usage failure.
std::optional<int> ParseCommandArguments(const std::vector<std::string>& arguments,
                                         const std::vector<CommandOption>& options, const CommandContext& context,
                                         ParsedOptions* parsed);

// The process's global record; nullptr (and message) when the data folder is missing or the
// start-up failed.
GlobalData* OpenGlobalRecord(std::string* message);

// Where the effect's log lines of this run are kept, for a failure's message: " (its log is in
// FOLDER)", or " (it keeps no log file)" when the log folder could not be used.
std::string WhereTheLogIs();

// For tests: an action run at the end of every assignAll, after the assignments were checked and
// made, before the command goes on (to change the data folder exactly there); empty to remove it.
void SetAfterAssignmentsForTesting(std::function<void()> action);

class HuevistaSession {
public:
    // A host with one effect instance made as a host adds the effect to a clip (properties and
    // parameters); nullptr (and message) when the record or the instance cannot be made.
    static std::unique_ptr<HuevistaSession> open(std::string* message);
    ~HuevistaSession();

    GlobalData* record() const { return record_; }
    FxHost& host() { return *host_; }
    FxHostInstance& instance() { return *instance_; }

    // Sets a parameter from "NAME_OR_ID=VALUE" at CommandTime(), with the kind and range checks
    // of the host's command line; the cameras (parameters 3 and 5) take a profile id or
    // "Make/Model/Profile" of the camera list, whose pack must be installed and load. "Export
    // LUT" (parameter 40) is refused: choosing a size starts an export (see chooseExportSize).
    // false (and message). `written`, when given, receives the parameter's id and the value set
    // (a camera as its profile id).
    bool assign(const std::string& text, std::string* message, ParameterAssignment* written = nullptr);
    // Every assignment in order; stops at the first that fails. Waits for the plug-in to have
    // handled the changes.
    bool assignAll(const std::vector<std::string>& texts, std::string* message);

    // Makes a chosen camera that cannot be applied fail the effect's state, and so the render and
    // the export, instead of leaving that side without a camera (as the window does): a command
    // given its cameras never reports a result made without one.
    void requireChosenCameras();
    // Asks the effect for its state at CommandTime() as a render or an export will: the camera
    // packs it loads stay in the effect's caches for the render. false (and the effect's error)
    // when the state cannot be made, as when a required camera's pack no longer loads. `record`,
    // when given, receives the state record.
    bool prepareState(std::string* message, HuevistaData* record = nullptr);

    // Chooses the entry (1 "16 cubed" ... 6 "65 cubed") of the "Export LUT" popup as a user would
    // and waits for the export the plug-in runs in answer. false (and message) when the choice
    // is refused; whether a file was written is told by lastExportedLUTPath.
    bool chooseExportSize(int entry, std::string* message);
    // The file the instance's latest export wrote; empty when it wrote none.
    std::string lastExportedLUTPath() const;

private:
    HuevistaSession() = default;

    GlobalData* record_ = nullptr;
    std::unique_ptr<FxHost> host_;
    std::shared_ptr<FxHostInstance> instance_;
};
