#include "command_line/image_output_spec.h"

#include <cstring>

namespace {

// What the readers record of a file's colour space: primaries and white, transfer and gamma,
// colour-space names, an ICC profile.
constexpr const char* kColourSpaceMetadata[] = {
    "chromaticities", "adoptedNeutral", "whiteLuminance",  "acesImageContainerFlag", "oiio:ColorSpace",
    "oiio:Gamma",     "ICCProfile",     "Exif:ColorSpace", "dpx:Transfer",           "dpx:Colorimetric",
};

// Whether colour goes into the format straight: PNG holds nothing else; TIFF holds either and
// says which, so it keeps the source's; EXR (and DPX, by the image library's convention) hold
// associated colour.
bool WritesStraightAlpha(const char* format, bool sourceStraight) {
    if (std::strcmp(format, "png") == 0) return true;
    if (std::strcmp(format, "tiff") == 0) return sourceStraight;
    return false;
}

// The source's data window, and its display window, where the output's format holds them; else
// the image from the origin, all of it displayed.
void PlaceWindows(OIIO::ImageSpec& spec, const HostFrame& frame, const OIIO::ImageOutput& output) {
    const bool negative = spec.x < 0 || spec.y < 0;
    const bool origin = output.supports("origin") && (!negative || output.supports("negativeorigin"));
    if (!origin) spec.x = spec.y = 0;
    spec.width = frame.width();
    spec.height = frame.height();
    if (!origin || !output.supports("displaywindow") || spec.full_width <= 0 || spec.full_height <= 0) {
        spec.full_x = spec.x, spec.full_y = spec.y;
        spec.full_width = spec.width, spec.full_height = spec.height;
    }
    spec.z = spec.full_z = 0;
    spec.depth = spec.full_depth = 1;
}

}  // namespace

OIIO::TypeDesc SampleTypeOf(HostPixelFormat format) {
    switch (format) {
        case HostPixelFormat::BGRA8: return OIIO::TypeDesc::UINT8;
        case HostPixelFormat::RGBA16F: return OIIO::TypeDesc::HALF;
        case HostPixelFormat::RGBA32F: return OIIO::TypeDesc::FLOAT;
    }
    return OIIO::TypeDesc::FLOAT;
}

OutputSpecChoice OutputSpecOf(const HostFrame& frame, const ImageFileTraits* source, const ImageWriteChoices& choices,
                              const OIIO::ImageOutput& output) {
    OutputSpecChoice chosen;
    OIIO::ImageSpec& spec = chosen.spec;
    if (source) spec = source->spec;
    PlaceWindows(spec, frame, output);
    spec.tile_width = spec.tile_height = spec.tile_depth = 0;

    const bool alpha = !source || source->alpha;
    spec.nchannels = alpha ? 4 : 3;
    spec.channelnames = {"R", "G", "B"};
    if (alpha) spec.channelnames.emplace_back("A");
    spec.alpha_channel = alpha ? 3 : -1;
    spec.z_channel = -1;
    spec.channelformats.clear();
    chosen.straightAlpha = alpha && WritesStraightAlpha(output.format_name(), source && source->straightAlpha);
    spec.erase_attribute("tiff:UnassociatedAlpha");  // what the reader found, not a request
    if (chosen.straightAlpha)
        spec.attribute("oiio:UnassociatedAlpha", 1);
    else
        spec.erase_attribute("oiio:UnassociatedAlpha");

    const OIIO::TypeDesc sourceType = source ? source->spec.format : SampleTypeOf(frame.format());
    const OIIO::TypeDesc type = choices.dataType.empty() ? sourceType : OIIO::TypeDesc(choices.dataType);
    // The source's bit depth, unless it is another type's or too coarse for a grade (1 to 4 bits).
    if (type != sourceType || spec.get_int_attribute("oiio:BitsPerSample", 8) < 8)
        spec.erase_attribute("oiio:BitsPerSample");
    spec.set_format(type);
    if (!choices.compression.empty()) spec.attribute("compression", choices.compression);
    if (choices.colourSpaceChanged)
        for (const char* key : kColourSpaceMetadata) spec.erase_attribute(key);
    return chosen;
}
