/*
 * Moves images between files and interleaved float RGBA through OpenImageIO. Reading spreads up to
 * four channels of a file into four and keeps the file's own channel count beside them. Writing
 * uses that count to decide on alpha, and the extension with the frame's pixel format to pick the
 * sample type.
 */
#include "app/image_files.h"

#include <OpenImageIO/imageio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

// Keeps the dot, so "Shot.TIF" gives ".tif", and a name without an extension gives an empty
// string. tolower is undefined for most negative values, hence the unsigned char.
std::string LowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// An RGBA16F frame gives half in .exr and 16-bit integers in .tif, .dpx and .png; a .jpg gets 8
// bits whatever the frame.
OIIO::TypeDesc SampleTypeFor(const std::string& extension, HostPixelFormat format) {
    const bool floats = format == HostPixelFormat::RGBA32F;
    const bool bytes = format == HostPixelFormat::BGRA8;
    if (extension == ".exr") return floats ? OIIO::TypeDesc::FLOAT : OIIO::TypeDesc::HALF;
    if (extension == ".tif" || extension == ".tiff") return floats ? OIIO::TypeDesc::FLOAT : OIIO::TypeDesc::UINT16;
    if (extension == ".dpx") return OIIO::TypeDesc::UINT16;
    if (extension == ".png") return bytes ? OIIO::TypeDesc::UINT8 : OIIO::TypeDesc::UINT16;
    return OIIO::TypeDesc::UINT8;
}

std::string FirstLine(std::string text) {
    if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
    return text;
}

}  // namespace

std::optional<RGBAImage> ReadRGBAImage(const std::string& path, std::string* message) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        *message = "cannot read image " + path + ": no such file";
        return std::nullopt;
    }
    auto input = OIIO::ImageInput::open(path);
    if (!input) {
        *message = "cannot read image " + path + ": " + FirstLine(OIIO::geterror());
        return std::nullopt;
    }
    const OIIO::ImageSpec& spec = input->spec();
    if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0 || spec.depth > 1) {
        *message = "cannot read image " + path + ": not a 2D image with pixels";
        return std::nullopt;
    }
    // Channels after the fourth are not read. The cast to size_t below comes first in the product,
    // so a large image does not overflow int.
    const int channels = std::min(spec.nchannels, 4);
    std::vector<float> samples(static_cast<std::size_t>(spec.width) * spec.height * channels);
    if (!input->read_image(0, 0, 0, channels, OIIO::TypeDesc::FLOAT, samples.data())) {
        *message = "cannot read image " + path + ": " + FirstLine(input->geterror());
        return std::nullopt;
    }
    input->close();

    RGBAImage image;
    image.width = spec.width;
    image.height = spec.height;
    image.channels = spec.nchannels;
    const std::size_t pixels = static_cast<std::size_t>(spec.width) * spec.height;
    image.rgba.resize(pixels * 4);
    for (std::size_t p = 0; p < pixels; ++p) {
        const float* in = &samples[p * channels];
        float* out = &image.rgba[p * 4];
        // Grey goes into red, green and blue alike; a second channel is taken as alpha.
        if (channels <= 2) {
            out[0] = out[1] = out[2] = in[0];
            out[3] = channels == 2 ? in[1] : 1.0f;
        } else {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = channels == 4 ? in[3] : 1.0f;
        }
    }
    return image;
}

bool WriteRGBAImage(const std::string& path, const RGBAImage& image, HostPixelFormat format, std::string* message) {
    // Written beside the target under a temporary name with the same extension (which picks the
    // format), then renamed over it: a failed write leaves no partial file and an earlier file
    // of that name untouched.
    const std::filesystem::path target(path);
    std::string partialName(".");
    partialName.append(target.stem().string())
        .append(".partial-")
        .append(std::to_string(::getpid()))
        .append(target.extension().string());
    const std::string partial = (target.parent_path() / partialName).string();
    // Picks the writer by the file name and opens nothing yet, so no partial file exists when this
    // fails.
    auto output = OIIO::ImageOutput::create(path);
    if (!output) {
        *message = "cannot write image " + path + ": no image format for its name";
        return false;
    }
    // Counts of 1 and 3 give RGB, 2 and 4 or more give RGBA: a 1-channel grey image read above is
    // written as three equal channels.
    const int channels = image.channels == 2 || image.channels >= 4 ? 4 : 3;
    std::vector<float> samples(static_cast<std::size_t>(image.width) * image.height * channels);
    for (std::size_t p = 0; p < samples.size() / channels; ++p)
        for (int c = 0; c < channels; ++c) samples[p * channels + c] = image.rgba[p * 4 + c];

    OIIO::ImageSpec spec(image.width, image.height, channels, SampleTypeFor(LowerExtension(path), format));
    if (channels == 4) spec.alpha_channel = 3;
    // Closing counts as part of the write, since the last data may reach the file only then.
    const bool written = output->open(partial, spec) &&
                         output->write_image(OIIO::TypeDesc::FLOAT, samples.data()) && output->close();
    if (!written) {
        *message = "cannot write image " + path + ": " + FirstLine(output->geterror());
        // The error text is read before this destroys the writer, and the file is let go before it
        // is removed.
        output.reset();
        std::remove(partial.c_str());
        return false;
    }
    output.reset();
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        *message = "cannot write image " + path + ": " + ec.message();
        std::remove(partial.c_str());
        return false;
    }
    return true;
}
