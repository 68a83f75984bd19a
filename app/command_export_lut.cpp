// huevista export-lut: chooses a size in the "Export LUT" popup as a user would, and tells where
// the effect wrote the cube.

#include <filesystem>
#include <ostream>
#include <set>

#include "app/command_session.h"
#include "app/host_commands.h"
#include "platform/host/host_command_line.h"
#include "platform/system/paths.h"
#include "plugin/parameter_ids.h"

namespace {

// The popup entries of the sizes: 1 "16 cubed" ... 6 "65 cubed".
constexpr int kEntrySizes[] = {16, 17, 32, 33, 64, 65};

// The exported cubes now on the Desktop.
std::set<std::string> ExportedCubes(const std::string& desktop) {
    // The error code overloads do not throw: a folder that is missing or cannot be read ends the
    // loop, and the names found so far are returned.
    std::set<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(desktop, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("Huevista-LUT-", 0) == 0 && it->path().extension() == ".cube") names.insert(name);
    }
    return names;
}

}  // namespace

int RunExportLutCommand(const std::vector<std::string>& arguments, const CommandContext& context) {
    ParsedOptions options;
    if (const std::optional<int> done =
            ParseCommandArguments(arguments, {{"size"}, {"set", true, true}}, context, &options))
        return *done;
    const std::optional<std::string> sizeText = options.value("size");
    if (!sizeText) return context.usage("--size N is required");
    int entry = 0;
    // Popup entry 0 is "Select Size", so a size's entry is its index plus 1: "33" stands at index
    // 3 and gives entry 4. The text is compared, not a number, so "033" is refused.
    for (int i = 0; i < static_cast<int>(std::size(kEntrySizes)); ++i)
        if (*sizeText == std::to_string(kEntrySizes[i])) entry = i + 1;
    if (entry == 0) return context.usage("--size must be 16, 17, 32, 33, 64 or 65, not \"" + *sizeText + "\"");

    std::string message;
    std::unique_ptr<HuevistaSession> session = HuevistaSession::open(&message);
    if (!session) return context.fail(message);
    if (!session->assignAll(options.all("set"), &message)) return context.fail(message);

    const std::string desktop = DesktopFolder();
    // Taken before the popup is set, as the new cube is told apart only by its absence from this
    // list.
    const std::set<std::string> before = ExportedCubes(desktop);
    if (!session->assign(std::to_string(kParamExportLUT) + "=" + std::to_string(entry), &message))
        return context.fail(message);
    session->host().drain();  // the export runs in the plug-in's answer to the change

    // Read after the drain, so the value is the one the effect left. A missing value or one that
    // is not an int gives a null pointer and fails like a popup still on its size.
    const std::optional<HostValue> popup = session->instance().valueAt(kParamExportLUT, CommandTime());
    const int* shown = popup ? std::get_if<int>(&*popup) : nullptr;
    if (shown == nullptr || *shown != 0) return context.fail("the \"Export LUT\" popup did not return to \"Select Size\"");

    std::string written;
    // The set is sorted, so with several new names the last in name order is reported.
    for (const std::string& name : ExportedCubes(desktop))
        if (!before.count(name)) written = name;
    if (written.empty()) return context.fail("the effect wrote no LUT to " + desktop + " (its log is in " + LogFolderPath() + ")");
    context.out << "Exported a " << *sizeText << "-point LUT to " << desktop << "/" << written << std::endl;
    return 0;
}
