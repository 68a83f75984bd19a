#pragma once
// Image files as the program's tests make and look at them, through OpenImageIO directly.

#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hvtest {

struct TestImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<float> samples;  // width x height x channels
    OIIO::TypeDesc type = OIIO::TypeDesc::FLOAT;
    std::string compression;  // empty: the format's own
    std::string description;  // the ImageDescription metadata; empty: none
    int bitsPerSample = 0;    // bits a sample in the file (10 for a 10-bit DPX); 0: the type's
    // The channels' names, the one named "A" being alpha; empty: the library's (R, G, B, A).
    std::vector<std::string> channelNames;
    bool straightAlpha = false;  // colour stored straight, not associated with alpha
    // The data window's origin, and the display window; a width of 0: the data window.
    int x = 0, y = 0;
    int fullX = 0, fullY = 0, fullWidth = 0, fullHeight = 0;
    std::vector<float> chromaticities;  // red, green, blue and white x, y; empty: none
};

inline bool WriteTestImage(const std::string& path, const TestImage& image) {
    auto output = OIIO::ImageOutput::create(path);
    if (!output) return false;
    OIIO::ImageSpec spec(image.width, image.height, image.channels, image.type);
    if (!image.compression.empty()) spec.attribute("compression", image.compression);
    if (!image.description.empty()) spec.attribute("ImageDescription", image.description);
    if (image.bitsPerSample != 0) spec.attribute("oiio:BitsPerSample", image.bitsPerSample);
    if (!image.channelNames.empty()) {
        spec.channelnames = image.channelNames;
        const auto alpha = std::find(image.channelNames.begin(), image.channelNames.end(), "A");
        spec.alpha_channel = alpha == image.channelNames.end() ? -1 : int(alpha - image.channelNames.begin());
    }
    if (image.straightAlpha) spec.attribute("oiio:UnassociatedAlpha", 1);
    if (!image.chromaticities.empty())
        spec.attribute("chromaticities", OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8), image.chromaticities.data());
    spec.x = image.x, spec.y = image.y;
    if (image.fullWidth != 0) {
        spec.full_x = image.fullX, spec.full_y = image.fullY;
        spec.full_width = image.fullWidth, spec.full_height = image.fullHeight;
    } else {
        spec.full_x = image.x, spec.full_y = image.y;
    }
    return output->open(path, spec) && output->write_image(OIIO::TypeDesc::FLOAT, image.samples.data()) &&
           output->close();
}

// The file as it is stored: straight colour is not associated with alpha as it is read.
inline TestImage ReadTestImage(const std::string& path) {
    TestImage image;
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto input = OIIO::ImageInput::open(path, &config);
    EXPECT_TRUE(input) << OIIO::geterror();
    if (!input) return image;
    const OIIO::ImageSpec& spec = input->spec();
    image.width = spec.width;
    image.height = spec.height;
    image.channels = spec.nchannels;
    image.type = spec.format;
    image.compression = spec.get_string_attribute("compression");
    image.description = spec.get_string_attribute("ImageDescription");
    image.bitsPerSample = spec.get_int_attribute("oiio:BitsPerSample");
    image.channelNames = spec.channelnames;
    image.straightAlpha = spec.get_int_attribute("oiio:UnassociatedAlpha") != 0;
    image.x = spec.x, image.y = spec.y;
    image.fullX = spec.full_x, image.fullY = spec.full_y;
    image.fullWidth = spec.full_width, image.fullHeight = spec.full_height;
    if (float values[8]; spec.getattribute("chromaticities", OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8), values))
        image.chromaticities.assign(values, values + 8);
    image.samples.resize(static_cast<std::size_t>(spec.width) * spec.height * spec.nchannels);
    EXPECT_TRUE(input->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::FLOAT, image.samples.data()));
    return image;
}

// A ramp whose every sample differs, with alpha when `channels` is 4.
inline TestImage Ramp(int width, int height, int channels) {
    TestImage image;
    image.width = width;
    image.height = height;
    image.channels = channels;
    const int count = width * height;
    for (int i = 0; i < count; ++i) {
        const float v = static_cast<float>(i) / static_cast<float>(count - 1);
        const float pixel[4] = {v, 1.0f - v, 0.25f + v * 0.5f, 0.75f};
        image.samples.insert(image.samples.end(), pixel, pixel + channels);
    }
    return image;
}

}  // namespace hvtest
