/*
 * Chooses the channels to read from an image's channel names. Colour is looked for as plain R, G
 * and B, then in a layer, then as one grey channel; alpha is matched to the layer of that choice.
 * Whatever remains is put into the notice, so colour and alpha must be settled first.
 */
#include "command_line/image_channels.h"

#include <algorithm>
#include <vector>

namespace {

// Exact, case-sensitive match; -1 when no channel has the name.
int ChannelNamed(const OIIO::ImageSpec& spec, const std::string& name) {
    for (int i = 0; i < spec.nchannels; ++i)
        if (spec.channel_name(i) == name) return i;
    return -1;
}

// The layer part of a channel's name with its dot ("diffuse." of "diffuse.R"), "" for none.
std::string LayerPrefix(const std::string& name) {
    // Cuts at the last dot, so nested layers stay whole: "a.b.R" gives "a.b.".
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(0, dot + 1);
}

// Red, green and blue of the layer `prefix` into `picked`; false when it lacks one of them.
bool PickColourLayer(const OIIO::ImageSpec& spec, const std::string& prefix, ImageChannels* picked) {
    const int red = ChannelNamed(spec, prefix + "R"), green = ChannelNamed(spec, prefix + "G"),
              blue = ChannelNamed(spec, prefix + "B");
    // Nothing is stored unless all three exist, so a failed try leaves no half-filled choice.
    if (red < 0 || green < 0 || blue < 0) return false;
    picked->red = red, picked->green = green, picked->blue = blue;
    return true;
}

// The plain red, green and blue, else those of the first layer holding all three.
bool PickColour(const OIIO::ImageSpec& spec, ImageChannels* picked) {
    if (PickColourLayer(spec, "", picked)) return true;
    for (int i = 0; i < spec.nchannels; ++i) {
        const std::string& name = spec.channel_name(i);
        const std::string prefix = LayerPrefix(name);
        // Tries a layer only at its R channel, so the order of the R channels in the file decides
        // which complete layer wins.
        if (!prefix.empty() && name == prefix + "R" && PickColourLayer(spec, prefix, picked)) return true;
    }
    return false;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

// An absent alpha is -1 and would win the minimum, so red stands in for it. The maximum in end()
// needs no such care.
int ImageChannels::first() const { return std::min({red, green, blue, alpha < 0 ? red : alpha}); }
int ImageChannels::end() const { return std::max({red, green, blue, alpha}) + 1; }

ImageChannels PickImageChannels(const OIIO::ImageSpec& spec) {
    ImageChannels picked;
    const auto name = [&](int channel) { return std::string(spec.channel_name(channel)); };
    if (!PickColour(spec, &picked)) {
        // Checked before grey, or the Y of a luminance and chroma image would pass as a grey
        // picture.
        if (ChannelNamed(spec, "RY") >= 0 || ChannelNamed(spec, "BY") >= 0) {
            picked.problem = "its channels are luminance and chroma (Y, RY, BY), not RGB: convert it to RGB first";
            return picked;
        }
        int grey = ChannelNamed(spec, "Y");
        for (int i = 0; i < spec.nchannels && grey < 0; ++i)
            if (i != spec.alpha_channel) grey = i;
        // Reached when the alpha channel is the only one: it is read as grey, and the test below
        // keeps it from being alpha too.
        if (grey < 0) grey = 0;
        picked.red = picked.green = picked.blue = grey;
    }
    // With colour from "diffuse.", a plain "A" has another prefix and is left out.
    const std::string layer = LayerPrefix(name(picked.red));
    const int alpha = spec.alpha_channel;
    if (alpha >= 0 && alpha < spec.nchannels && alpha != picked.red && alpha != picked.green && alpha != picked.blue &&
        LayerPrefix(name(alpha)) == layer)
        picked.alpha = alpha;

    std::vector<std::string> left;
    for (int i = 0; i < spec.nchannels; ++i)
        if (i != picked.red && i != picked.green && i != picked.blue && i != picked.alpha) left.push_back(name(i));
    // A layer is announced even when no channel is left out.
    if (left.empty() && layer.empty()) return picked;
    picked.notice = "reads " + (picked.grey() ? name(picked.red) + " as grey"
                                              : Joined({name(picked.red), name(picked.green), name(picked.blue)}) +
                                                    " as red, green and blue");
    if (picked.alpha >= 0) picked.notice += " and " + name(picked.alpha) + " as alpha";
    if (!left.empty()) picked.notice += "; leaves out " + Joined(left);
    return picked;
}
