// huevista export-lut: chooses a size in the "Export LUT" popup as a user would, and tells where
// the effect wrote the cube.

#include <ostream>

#include "command_line/command_session.h"
#include "command_line/host_commands.h"
#include "platform/system/paths.h"
#include "plugin/parameter_ids.h"

namespace {

// The popup entries of the sizes: 1 "16 cubed" ... 6 "65 cubed".
constexpr int kEntrySizes[] = {16, 17, 32, 33, 64, 65};

}  // namespace

int RunExportLutCommand(const std::vector<std::string>& arguments, const CommandContext& context) {
    ParsedOptions options;
    if (const std::optional<int> done =
            ParseCommandArguments(arguments, {{"size"}, {"set", true, true}}, context, &options))
        return *done;
    const std::optional<std::string> sizeText = options.value("size");
    if (!sizeText) return context.usage("--size N is required");
    int entry = 0;
    for (int i = 0; i < static_cast<int>(std::size(kEntrySizes)); ++i)
        if (*sizeText == std::to_string(kEntrySizes[i])) entry = i + 1;
    if (entry == 0) return context.usage("--size must be 16, 17, 32, 33, 64 or 65, not \"" + *sizeText + "\"");

    std::string message;
    std::unique_ptr<HuevistaSession> session = HuevistaSession::open(&message);
    if (!session) return context.fail(message);
    session->requireChosenCameras();
    if (!session->assignAll(options.all("set"), &message) || !session->prepareState(&message))
        return context.fail(message);
    if (!session->chooseExportSize(entry, &message)) return context.fail(message);

    const std::optional<HostValue> popup = session->instance().valueAt(kParamExportLUT, CommandTime());
    const int* shown = popup ? std::get_if<int>(&*popup) : nullptr;
    if (shown == nullptr || *shown != 0)
        return context.fail("the \"Export LUT\" popup did not return to \"Select Size\"");

    // The file this export wrote: other cubes may appear on the Desktop meanwhile.
    const std::string written = session->lastExportedLUTPath();
    if (written.empty()) return context.fail("the effect wrote no LUT to " + DesktopFolder() + WhereTheLogIs());
    context.out << "Exported a " << *sizeText << "-point LUT to " << written << std::endl;
    return 0;
}
