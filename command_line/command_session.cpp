/*
 * Carries a command from its words to an effect instance that is ready to render or export. A
 * session first obtains the process-wide record, then creates a host and one instance in it;
 * assignments go to that instance and also consult the record's camera list. Changes are applied
 * first and the host is drained afterwards, so that the plug-in has handled them before its state
 * or export result is read. Failures travel up as a false or null result with one line of text,
 * which the command context prints and turns into an exit status.
 */
#include "command_line/command_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <thread>

#include "command_line/camera_names.h"
#include "global_record/gd_huevista.h"
#include "global_record/global_data.h"
#include "gpu/fx_mtl_device_cache_item.h"
#include "platform/host/host_command_line.h"
#include "platform/system/paths.h"
#include "plugin/custom_value_text.h"
#include "plugin/fx_huevista_plugin.h"
#include "plugin/parameter_ids.h"
#include "state_record/huevista_data.h"

int CommandContext::fail(const std::string& message) const {
    err << "huevista " << command << ": " << message << std::endl;
    return 1;
}

void CommandContext::note(const std::string& message) const {
    err << "huevista " << command << ": " << message << std::endl;
}

int CommandContext::usage(const std::string& message) const {
    err << "huevista " << command << ": " << message << " (see huevista " << command << " --help)" << std::endl;
    return 2;
}

std::optional<int> ParseCommandArguments(const std::vector<std::string>& arguments,
                                         const std::vector<CommandOption>& options, const CommandContext& context,
                                         ParsedOptions* parsed) {
    // Help is looked for before anything is parsed, so a faulty option earlier on the line does
    // not hide it. It also wins where it stands in a value's place, as in "--in --help".
    for (const std::string& word : arguments) {
        if (word == "--help" || word == "-h") {
            context.out << context.help;
            return 0;
        }
    }
    std::string message;
    std::optional<ParsedOptions> result = ParseCommandOptions(arguments, options, &message);
    if (!result) return context.usage(message);
    *parsed = std::move(*result);
    return std::nullopt;
}

std::string WhereTheLogIs() {
    const std::string folder = LogFolderPath();
    // Creating a file in a folder needs both write and search permission on it; AT_EACCESS tests
    // them for the effective user, the one file creation is judged by.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return " (it keeps no log file)";
    return " (its log is in " + folder + ")";
}

GlobalData* OpenGlobalRecord(std::string* message) {
    const std::string folder = DataFolderPath();
    std::error_code ec;
    // Tested before the shared record is asked for, so a missing folder gets its own message with
    // the remedy. The error_code overload makes a failed lookup count as "not a directory" instead
    // of throwing.
    if (!std::filesystem::is_directory(folder, ec)) {
        *message = "no data folder at " + folder +
                   " (make one with huevista-sample-data --out DIR and set HUEVISTA_SUPPORT_DIR=DIR)";
        return nullptr;
    }
    GlobalData* record = GDHuevista::sharedInstance();
    if (record == nullptr) *message = "the effect could not start with the data folder " + folder + WhereTheLogIs();
    return record;
}

namespace {

std::function<void()>& AfterAssignments() {
    // One action for the whole process, created empty on first use; an empty one is skipped by
    // assignAll.
    static std::function<void()> action;
    return action;
}

}  // namespace

void SetAfterAssignmentsForTesting(std::function<void()> action) { AfterAssignments() = std::move(action); }

HuevistaSession::~HuevistaSession() {
    // Pending work is drained while the instance still exists, and the instance is released before
    // the host that made it. The members' own destruction would follow the same order, but without
    // the drain.
    if (host_) host_->drain();
    instance_.reset();
    host_.reset();
}

std::unique_ptr<HuevistaSession> HuevistaSession::open(std::string* message) {
    GlobalData* record = OpenGlobalRecord(message);
    if (record == nullptr) return nullptr;
    std::unique_ptr<HuevistaSession> session(new HuevistaSession());
    session->record_ = record;
    session->host_ = std::make_unique<FxHost>([](std::shared_ptr<PROAPIAccessing> api) -> std::shared_ptr<FxEffect> {
        return FxHuevistaPlugIn::initWithAPIManager(std::move(api));
    });
    FxError error;
    session->instance_ = session->host_->createInstance(&error);
    if (!session->instance_) {
        *message = "the effect instance could not be made: " +
                   (error.text().empty() ? std::string("no reason given") : error.text());
        return nullptr;
    }
    session->host_->drain();
    return session;
}

// The steps run from text to parameter to value, and nothing is written to the instance until the
// last one, so a refused assignment leaves it unchanged. The parameter is looked up before the
// value is interpreted because its id decides whether the value is a camera.
bool HuevistaSession::assign(const std::string& text, std::string* message, ParameterAssignment* written) {
    std::optional<ParameterAssignment> assignment = ParseParameterAssignment(text, message);
    if (!assignment) return false;
    const std::optional<HostParameterInfo> parameter = FindParameter(*instance_, assignment->nameOrID, message);
    if (!parameter) return false;
    if (parameter->parameterID == kParamExportLUT) {
        // Choosing a size starts an export, which no render asked for; export-lut chooses it.
        *message = "\"" + parameter->name + "\" (parameter " + std::to_string(kParamExportLUT) +
                   ") cannot be set: it starts an export; use huevista export-lut --size N";
        return false;
    }
    if (parameter->parameterID == kParamSourceCamera || parameter->parameterID == kParamTargetCamera) {
        std::string why;
        const std::optional<int> id = ResolveCameraProfile(record_, assignment->value, &why);
        if (!id) {
            *message = parameter->name + ": " + why;
            return false;
        }
        // From here on the camera is a plain profile number, whichever way it was named. assignAll
        // relies on this when it converts the reported value back with std::stoi.
        assignment->value = std::to_string(*id);
    }
    const CustomValueParser customValues = [](const HostParameterInfo& info, std::string_view value, std::string* why) {
        return ParseCustomValueText(info.parameterID, value, why);
    };
    if (!ApplyParameterAssignment(*instance_, *assignment, CommandTime(), customValues, message)) return false;
    // The id is reported rather than the name the user typed, so one parameter set once by name
    // and once by number ends up under a single key in assignAll.
    if (written != nullptr) *written = {std::to_string(parameter->parameterID), assignment->value};
    return true;
}

void HuevistaSession::requireChosenCameras() {
    // An effect of another type is left as it is, without an error. The setting has to be made
    // before prepareState for that state to be judged by it.
    if (const auto plugIn = std::dynamic_pointer_cast<FxHuevistaPlugIn>(instance_->plugIn()))
        plugIn->setChosenCamerasRequired(true);
}

bool HuevistaSession::prepareState(std::string* message, HuevistaData* record) {
    auto* effect = dynamic_cast<FxTileableEffect*>(instance_->plugIn().get());
    if (effect == nullptr) {
        *message = "the effect has no state to render with";
        return false;
    }
    std::vector<std::uint8_t> state;
    FxError error;
    if (!effect->pluginStateAtTimeQuality(&state, CommandTime(), 0, &error)) {
        *message = error.text().empty() ? "the effect could not work out its state" : error.text();
        return false;
    }
    if (record != nullptr) {
        // The state arrives as raw bytes, so its size must match the structure exactly before it
        // is copied over. The check is made only for a caller that wants the record, and `record`
        // stays untouched on every failure.
        if (state.size() != sizeof(HuevistaData)) {
            *message = "the effect's state is not a state record";
            return false;
        }
        std::memcpy(record, state.data(), sizeof(HuevistaData));
    }
    return true;
}

bool HuevistaSession::chooseExportSize(int entry, std::string* message) {
    // Applied directly because assign refuses this parameter. The value is the popup's entry
    // number, not the cube size: entry 3 stands for 33.
    const ParameterAssignment choice{std::to_string(kParamExportLUT), std::to_string(entry)};
    if (!ApplyParameterAssignment(*instance_, choice, CommandTime(), CustomValueParser(), message)) return false;
    host_->drain();  // the export runs in the plug-in's answer to the change
    return true;
}

std::string HuevistaSession::lastExportedLUTPath() const {
    const auto plugIn = std::dynamic_pointer_cast<FxHuevistaPlugIn>(instance_->plugIn());
    return plugIn ? plugIn->lastExportedLUTPath() : std::string();
}

bool HuevistaSession::assignAll(const std::vector<std::string>& texts, std::string* message) {
    std::map<std::string, std::string> given;  // parameter id -> the last value set
    for (const std::string& text : texts) {
        ParameterAssignment written;
        // Assignments made before the failing one stay on the instance; nothing is rolled back,
        // and the ranges, the drain and the test action below are all skipped.
        if (!assign(text, message, &written)) return false;
        given[written.nameOrID] = written.value;
    }
    // Legal-range footage of a camera the list marks "Limited" would otherwise be read as full
    // range, the switch's default.
    const std::pair<std::uint32_t, std::uint32_t> cameraRanges[] = {{kParamSourceCamera, kParamSourceRange},
                                                                    {kParamTargetCamera, kParamTargetRange}};
    // Runs after all the assignments so that a range the user gave wins wherever it stood among
    // them. With only "3=12" given, the map holds "3" -> "12", and profile 12 is looked up: true
    // sets that camera's range switch to "on", false to "off", and no answer leaves it alone. A
    // camera that was not assigned keeps its range untouched.
    for (const auto& [camera, range] : cameraRanges) {
        const auto chosen = given.find(std::to_string(camera));
        if (chosen == given.end() || given.count(std::to_string(range)) != 0) continue;
        const std::optional<bool> full = CameraListFullRange(record_, std::stoi(chosen->second));
        if (!full) continue;
        const ParameterAssignment fromList{std::to_string(range), *full ? "on" : "off"};
        if (!ApplyParameterAssignment(*instance_, fromList, CommandTime(), CustomValueParser(), message)) return false;
    }
    host_->drain();
    if (AfterAssignments()) AfterAssignments()();
    return true;
}

unsigned CommandRenderThreads() {
    // hardware_concurrency may answer 0 when the count is unknown, and a pool of one queue would
    // leave none to spare; the outer max turns both into one thread. With 8 hardware threads and a
    // pool of 5, the result would be min(8, 4) = 4.
    return std::max(1u, std::min(std::thread::hardware_concurrency(),
                                 static_cast<unsigned>(FxMTLDeviceCacheItem::kCommandQueuePoolSize) - 1));
}
