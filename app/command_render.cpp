// huevista render: one image through the effect, rendered in tiles as a host renders a frame.

#include <algorithm>
#include <ostream>
#include <thread>

#include "app/command_session.h"
#include "app/host_commands.h"
#include "app/image_files.h"
#include "app/image_write_choices.h"
#include "gpu/fx_mtl_device_cache_item.h"
#include "platform/host/host_frame_render.h"

namespace {

constexpr int kMinimumTile = 16;
constexpr int kMaximumTile = 8192;

// The names match the spellings --pixel-format takes. There is no default label, so a compiler can
// warn of an enumerator without a case; the last return serves a value outside the enumerators.
const char* PixelFormatName(HostPixelFormat format) {
    switch (format) {
        case HostPixelFormat::BGRA8: return "bgra8";
        case HostPixelFormat::RGBA16F: return "rgba16f";
        case HostPixelFormat::RGBA32F: return "rgba32f";
    }
    return "?";
}

}  // namespace

int RunRenderCommand(const std::vector<std::string>& arguments, const CommandContext& context) {
    ParsedOptions options;
    // A value from the parser is the command's exit status and ends it here; otherwise options is
    // filled in.
    if (const std::optional<int> done = ParseCommandArguments(
            arguments,
            {{"in"}, {"out"}, {"set", true, true}, {"tile"}, {"pixel-format"}, {"d"}, {"compression"}}, context,
            &options))
        return *done;
    const std::optional<std::string> in = options.value("in");
    const std::optional<std::string> out = options.value("out");
    if (!in) return context.usage("--in IMG is required");
    if (!out) return context.usage("--out IMG is required");

    std::string message;
    FrameRenderOptions render;
    // Without --tile the tile size stays the one FrameRenderOptions starts with.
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

    // Needs the output name as well as the two options, and runs before the source is read, so a
    // bad choice ends as a usage error without the cost of reading or rendering.
    const std::optional<ImageWriteChoices> choices =
        ParseImageWriteChoices(options.value("d"), options.value("compression"), *out, &message);
    if (!choices) return context.usage(message);

    ImageFiles* files = LoadImageFiles(&message);
    if (files == nullptr) return context.fail(message);
    // Asked before the source is read and rendered, so an output that cannot be written fails
    // early.
    if (!files->canWrite(*out, &message)) return context.fail(message);
    std::optional<ImageFile> image = files->read(*in, format, &message);
    if (!image) return context.fail(message);

    std::unique_ptr<HuevistaSession> session = HuevistaSession::open(&message);
    if (!session) return context.fail(message);
    if (!session->assignAll(options.all("set"), &message)) return context.fail(message);

    // The thread count set below is raised to at least 1 because hardware_concurrency may return 0
    // when the number of processors is not known.
    render.time = CommandTime();
    // As many tiles at once as the GPU has command queues to spare: one queue stays free for the
    // camera-match composition that a tile's render may start, so no tile is turned away.
    render.threads = std::max(1u, std::min(std::thread::hardware_concurrency(),
                                           static_cast<unsigned>(FxMTLDeviceCacheItem::kCommandQueuePoolSize) - 1));
    FxError error;
    const std::optional<HostFrame> rendered = RenderFrameInTiles(session->instance(), image->frame, render, &error);
    // The effect can fail without a text, and the message then says so.
    if (!rendered) return context.fail("the render failed: " + (error.text().empty() ? "no reason given" : error.text()));
    // Copied out now, as the summary line needs the size after image is reset.
    const int width = image->frame.width(), height = image->frame.height();
    // The source frame is done with: written from the rendered one alone, the image takes one
    // frame's memory fewer.
    const std::shared_ptr<const ImageFileTraits> traits = std::move(image->traits);
    // The traits were moved out first because write still takes them; the reset then releases the
    // source frame before the output is written.
    image.reset();

    if (!files->write(*out, *rendered, traits.get(), *choices, &message)) return context.fail(message);
    context.out << "Rendered " << *in << " (" << width << " x " << height << ", "
                << PixelFormatName(format) << ", tiles of " << render.tileSize << ") to " << *out << std::endl;
    return 0;
}
