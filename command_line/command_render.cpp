// huevista render: one image through the effect, rendered in tiles as a host renders a frame.

#include <algorithm>
#include <future>
#include <ostream>

#include "command_line/command_session.h"
#include "command_line/host_commands.h"
#include "command_line/image_files.h"
#include "command_line/image_input.h"
#include "command_line/image_write_choices.h"
#include "command_line/render_output_file.h"
#include "gpu/kernel_chain_steps.h"
#include "platform/host/host_frame_render.h"
#include "state_record/huevista_data.h"

namespace {

constexpr int kMinimumTile = 16;
constexpr int kMaximumTile = 8192;

const char* PixelFormatName(HostPixelFormat format) {
    switch (format) {
        case HostPixelFormat::BGRA8: return "bgra8";
        case HostPixelFormat::RGBA16F: return "rgba16f";
        case HostPixelFormat::RGBA32F: return "rgba32f";
    }
    return "?";
}

// The source image and the module that read it; the module is null, or the image empty, with the
// message of what failed.
struct LoadedImage {
    ImageFiles* files = nullptr;
    std::optional<ImageFile> image;
    std::string message;
};

// Loads the image module, checks that the output can be written and reads the source.
LoadedImage LoadSourceImage(const std::string& in, const std::string& out, HostPixelFormat format) {
    LoadedImage loaded;
    loaded.files = LoadImageFiles(&loaded.message);
    if (loaded.files != nullptr && loaded.files->canWrite(out, &loaded.message))
        loaded.image = ReadInputImage(*loaded.files, in, format, &loaded.message);
    return loaded;
}

}  // namespace

int RunRenderCommand(const std::vector<std::string>& arguments, const CommandContext& context) {
    ParsedOptions options;
    if (const std::optional<int> done = ParseCommandArguments(
            arguments, {{"in"}, {"out"}, {"set", true, true}, {"tile"}, {"pixel-format"}, {"d"}, {"compression"}},
            context, &options))
        return *done;
    const std::optional<std::string> in = options.value("in");
    const std::optional<std::string> out = options.value("out");
    if (!in) return context.usage("--in IMG is required");
    if (!out) return context.usage("--out IMG is required");

    std::string message;
    RenderOutputFile output(*out);
    if (!output.checkReplaceable(&message)) return context.fail(message);
    FrameRenderOptions render;
    if (const std::optional<std::string> tile = options.value("tile")) {
        const std::optional<int> size = ParseIntegerOption("tile", *tile, kMinimumTile, kMaximumTile, &message);
        if (!size) return context.usage(message);
        render.tileSize = *size;
    }
    HostPixelFormat format = HostPixelFormat::RGBA32F;
    if (const std::optional<std::string> name = options.value("pixel-format")) {
        const std::optional<HostPixelFormat> parsed = ParseHostPixelFormat(*name);
        if (!parsed) return context.usage("--pixel-format must be bgra8, rgba16f or rgba32f, not \"" + *name + "\"");
        format = *parsed;
    }

    std::optional<ImageWriteChoices> choices =
        ParseImageWriteChoices(options.value("d"), options.value("compression"), *out, &message);
    if (!choices) return context.usage(message);

    // The image library loads and the image is read while the effect starts and prepares its grade;
    // under an address-space limit the library loads first, before any other thread starts.
    if (ImageFilesLoadFirst()) LoadImageFiles(nullptr);
    std::future<LoadedImage> loading = std::async(std::launch::async, LoadSourceImage, *in, *out, format);
    std::unique_ptr<HuevistaSession> session = HuevistaSession::open(&message);
    if (session) session->requireChosenCameras();
    // The effect works out its state once, as the render will: the camera profiles and tables it
    // loads stay in its caches.
    HuevistaData state{};
    const bool ready =
        session && session->assignAll(options.all("set"), &message) && session->prepareState(&message, &state);
    LoadedImage loaded = loading.get();
    if (!loaded.image) return context.fail(loaded.message);
    if (!ready) return context.fail(message);
    std::optional<ImageFile>& image = loaded.image;
    if (!image->notice.empty()) context.note(*in + ": " + image->notice);
    choices->colourSpaceChanged = ChainChangesColourSpace(state);

    render.time = CommandTime();
    render.threads = CommandRenderThreads();
    FxError error;
    const int width = image->frame.width(), height = image->frame.height();
    // The source frame is used up by the render, which may render into its memory.
    const std::optional<HostFrame> rendered =
        RenderFrameInTiles(session->instance(), std::move(image->frame), render, &error);
    if (!rendered)
        return context.fail("the render failed: " + (error.text().empty() ? "no reason given" : error.text()));
    const std::shared_ptr<const ImageFileTraits> traits = std::move(image->traits);
    image.reset();

    const auto writable = [&](const std::string& extension) {
        std::string ignored;
        return loaded.files->canWrite("image" + extension, &ignored);
    };
    if (!output.makeTemporary(writable, &message) ||
        !loaded.files->write(*out, output.temporary(), *rendered, traits.get(), *choices, &message) ||
        !output.commit(&message))
        return context.fail(message);
    context.out << "Rendered " << *in << " (" << width << " x " << height << ", " << PixelFormatName(format)
                << ", tiles of " << render.tileSize << ") to " << *out << std::endl;
    return 0;
}
