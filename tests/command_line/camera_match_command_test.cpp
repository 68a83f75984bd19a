// Colours through `huevista render` on the sample data folder, as a user renders them: the range
// switches, and the camera match against the colour-space conversion of the same two cameras.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/command_line/huevista_process.h"
#include "tests/command_line/sample_data_suite.h"
#include "tests/command_line/test_images.h"
#include "tools/sample_data/colour_conversions.h"
#include "tools/sample_data/match_accuracy.h"
#include "tools/sample_data/sample_profiles.h"

namespace {

using sampledata::rgb;

constexpr float kCode = 1.0f / 1023.0f;

class CameraMatchCommand : public hvtest::SampleDataSuite {
protected:
    // Renders `in` to a float EXR with the given parameter settings and reads the result back.
    std::vector<float> render(const std::string& in, const std::vector<std::string>& settings) {
        const std::string out = work.file("out-" + std::to_string(renders++) + ".exr");
        std::vector<std::string> arguments = {"render", "--in", in, "--out", out, "--pixel-format", "rgba32f"};
        for (const std::string& setting : settings) arguments.insert(arguments.end(), {"--set", setting});
        const hvtest::ProcessResult result = hvtest::RunCapturing(HUEVISTA_PATH, arguments, suiteSettings({}));
        EXPECT_EQ(result.status, 0) << result.err;
        return read(out).rgba;
    }

    // Writes colours (code values) as a one-row float EXR.
    std::string write(const std::string& name, const std::vector<rgb>& colours) const {
        hvtest::TestImage image;
        image.width = static_cast<int>(colours.size());
        image.height = 1;
        image.channels = 4;
        for (const rgb& c : colours)
            image.samples.insert(image.samples.end(), {float(c.x), float(c.y), float(c.z), 1.0f});
        const std::string path = work.file(name);
        EXPECT_TRUE(hvtest::WriteTestImage(path, image)) << path;
        return path;
    }

    // The image's samples as RGBA, alpha 1 where the file has none.
    struct Pixels {
        std::vector<float> rgba;
    };
    static Pixels read(const std::string& path) {
        const hvtest::TestImage image = hvtest::ReadTestImage(path);
        EXPECT_GE(image.channels, 3) << path;
        Pixels pixels;
        if (image.channels < 3) return pixels;
        const std::size_t count = std::size_t(image.width) * std::size_t(image.height);
        pixels.rgba.reserve(count * 4);
        for (std::size_t i = 0; i < count; ++i) {
            const float* p = &image.samples[i * std::size_t(image.channels)];
            pixels.rgba.insert(pixels.rgba.end(), {p[0], p[1], p[2], image.channels > 3 ? p[3] : 1.0f});
        }
        return pixels;
    }

    int renders = 0;
};

// A range switch is on for full-range code values. Camera 12 to itself (a full-range pack): with
// the defaults a frame comes back as it went in; footage declared legal is expanded; a target
// declared legal gets legal code values.
TEST_F(CameraMatchCommand, RangeSwitchesDeclareTheFootageAndOutputRanges) {
    const auto legal = [](double full) { return (64.0 + 876.0 * full) / 1023.0; };
    const std::vector<double> levels = {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0};
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        bool legalIn, legalOut;
    };
    const Case cases[] = {
        {"defaults", {}, false, false},
        {"legal footage", {"Source Range=off"}, true, false},
        {"legal target", {"Target Range=off"}, false, true},
        {"legal both", {"Source Range=off", "Target Range=off"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<rgb> in, expected;
        for (double v : levels) {
            const double i = c.legalIn ? legal(v) : v, o = c.legalOut ? legal(v) : v;
            in.push_back({i, i, i});
            expected.push_back({o, o, o});
        }
        std::vector<std::string> settings = {"Source Camera=12", "Target Camera=12"};
        settings.insert(settings.end(), c.switches.begin(), c.switches.end());
        const std::vector<float> out = render(write("levels.exr", in), settings);
        ASSERT_EQ(out.size(), 4 * expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(out[4 * i], expected[i].x, 0.05f * kCode) << "level " << levels[i];
            EXPECT_NEAR(out[4 * i + 1], expected[i].y, 0.05f * kCode) << "level " << levels[i];
            EXPECT_NEAR(out[4 * i + 2], expected[i].z, 0.05f * kCode) << "level " << levels[i];
        }
    }
}

// A camera given on the command line sets its range switch from the camera list, as choosing it
// in the window does: camera 91 is "Limited". A range given with --set stands, wherever it comes.
TEST_F(CameraMatchCommand, ACameraGivenTakesItsRangeFromTheCameraList) {
    const std::string levels =
        write("levels.exr", {{0.1, 0.1, 0.1}, {0.5, 0.5, 0.5}, {0.9, 0.9, 0.9}, {0.3, 0.5, 0.7}});
    struct Side {
        const char* name;
        std::vector<std::string> cameras;
        std::string range;
    };
    const Side sides[] = {
        {"legal source", {"Source Camera=91", "Target Camera=12"}, "Source Range"},
        {"legal target", {"Source Camera=12", "Target Camera=91"}, "Target Range"},
    };
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        const auto renderWith = [&](const std::vector<std::string>& before, const std::vector<std::string>& after) {
            std::vector<std::string> settings = before;
            settings.insert(settings.end(), side.cameras.begin(), side.cameras.end());
            settings.insert(settings.end(), after.begin(), after.end());
            return render(levels, settings);
        };
        const std::vector<float> fromList = renderWith({}, {});
        const std::vector<float> full = renderWith({}, {side.range + "=on"});
        EXPECT_EQ(fromList, renderWith({}, {side.range + "=off"}));
        EXPECT_EQ(renderWith({side.range + "=on"}, {}), full);
        ASSERT_EQ(fromList.size(), full.size());
        float apart = 0.0f;
        for (std::size_t i = 0; i < full.size(); ++i) apart = std::max(apart, std::fabs(fromList[i] - full[i]));
        EXPECT_GT(apart, 10.0f * kCode);
    }
}

const sampledata::SampleProfile& Profile(int id) {
    for (const auto& profile : sampledata::sample_profiles())
        if (profile.id == id) return profile;
    throw std::runtime_error("no sample profile " + std::to_string(id));
}

// Saturated colours of every hue at several exposures, and greys, as scene light in Rec.2020
// primaries; and the colour that showed the fault, as S-Log3 / S-Gamut3.Cine code values.
std::vector<rgb> SaturatedAndGreyLight() {
    std::vector<rgb> light;
    for (int hue = 0; hue < 360; hue += 15)
        for (double saturation : {0.5, 0.75, 0.9})
            for (int stops = -2; stops <= 2; ++stops) {
                const double h = hue / 60.0, f = h - std::floor(h);
                const double p = 1 - saturation, q = 1 - saturation * f, t = 1 - saturation * (1 - f);
                const rgb sectors[6] = {{1, t, p}, {q, 1, p}, {p, 1, t}, {p, q, 1}, {t, p, 1}, {1, p, q}};
                const rgb c = sectors[static_cast<int>(h) % 6];
                const double scale = 0.18 * std::exp2(stops) / (0.2627 * c.x + 0.678 * c.y + 0.0593 * c.z);
                light.push_back({c.x * scale, c.y * scale, c.z * scale});
            }
    for (int eighth = -24; eighth <= 40; ++eighth) {
        const double grey = 0.18 * std::exp2(eighth / 8.0);
        light.push_back({grey, grey, grey});
    }
    return light;
}

// The camera match of two cameras equals their colour-space conversion ("CST Only") for colours
// well inside both cameras: every channel at least 2% linear light in both colour spaces (above
// the curves' toes, where the match's own 64-point cube cannot follow the conversion's bends) and
// within the target's code values. Greys agree closer still. Checked on the test chart and on a
// table of saturated colours.
TEST_F(CameraMatchCommand, MatchEqualsTheColourSpaceConversionForColoursInsideBothCameras) {
    const std::vector<rgb> light = SaturatedAndGreyLight();
    const struct { int source, target; } pairs[] = {{12, 21}, {31, 41}, {21, 31}, {12, 22}};
    for (const auto& pair : pairs) {
        const sampledata::SampleProfile& from = Profile(pair.source);
        const sampledata::SampleProfile& to = Profile(pair.target);
        SCOPED_TRACE(from.name + " -> " + to.name);
        const sampledata::CameraColour source(from.gamma, from.gamut), target(to.gamma, to.gamut);
        const math::matrix4<double> sourceToTarget = sampledata::gamut_conversion(from.gamut, to.gamut);

        std::vector<rgb> table;
        const math::matrix4<double> toSource = sampledata::gamut_conversion(colorscience::gamut::rec2020, from.gamut);
        for (const rgb& l : light) table.push_back(source.encode(sampledata::apply(toSource, l)));
        if (pair.source == 12) table.push_back({0.25, 0.55, 0.35});
        const std::string tableFile = write("table.exr", table);

        const std::vector<std::string> cameras = {"Source Camera=" + std::to_string(pair.source),
                                                  "Target Camera=" + std::to_string(pair.target)};
        std::vector<std::string> conversionOnly = cameras;
        conversionOnly.push_back("CST Only=on");
        for (const std::string& in : {chart(), tableFile}) {
            const std::vector<float> codes = read(in).rgba;
            const std::vector<float> matched = render(in, cameras);
            const std::vector<float> converted = render(in, conversionOnly);
            ASSERT_EQ(matched.size(), codes.size());
            ASSERT_EQ(converted.size(), codes.size());
            double worstColour = 0, worstGrey = 0;
            int compared = 0;
            for (std::size_t i = 0; i < codes.size(); i += 4) {
                const rgb code{codes[i], codes[i + 1], codes[i + 2]};
                const rgb sourceLight = source.decode(code);
                const rgb targetLight = sampledata::apply(sourceToTarget, sourceLight);
                const rgb targetCode = target.encode(targetLight);
                const rgb interchange = source.to_interchange(code);
                const double lowest = std::min(
                    {sourceLight.x, sourceLight.y, sourceLight.z, targetLight.x, targetLight.y, targetLight.z});
                const double highest = std::max({targetCode.x, targetCode.y, targetCode.z});
                const double lowestInterchange = std::min({interchange.x, interchange.y, interchange.z});
                const double highestInterchange = std::max({interchange.x, interchange.y, interchange.z});
                if (lowest < 0.02 || highest > 1.0 || lowestInterchange < 0.0 || highestInterchange > 1.0) continue;
                ++compared;
                double d = 0;
                for (int c = 0; c < 3; ++c) d = std::max(d, double(std::fabs(matched[i + c] - converted[i + c])));
                double& worst = code.x == code.y && code.y == code.z ? worstGrey : worstColour;
                worst = std::max(worst, d);
            }
            SCOPED_TRACE(in);
            EXPECT_GT(compared, 100);
            EXPECT_LE(worstColour, 3.0 * kCode) << worstColour * 1023 << "/1023";
            EXPECT_LE(worstGrey, 0.5 * kCode) << worstGrey * 1023 << "/1023";
            RecordProperty(from.abbr + "_" + to.abbr + (in == chart() ? "_chart" : "_table"),
                           std::to_string(worstColour * 1023) + " " + std::to_string(worstGrey * 1023));
        }
    }
}

// Plausible scene colours (chromaticities inside Rec.2020, 1/64 to 8 times mid grey), saturated
// colours (random code values with non-negative ACES 2065-1 values) and greys, all within both
// cameras' code values, through the camera match of several pairs. Each is measured against the
// effect's own conversion ("CST Only"), and so is the floor: the conversion sampled on the 64-point
// lattice of source code values and looked up as the render looks up the camera-match cube, the
// closest that any pair of packs can come. Each pair's row holds what its fitted packs reach (with
// a little room), or the aim the README gives where they meet it, so that no pair falls back
// unseen. In 10-bit code values.
TEST_F(CameraMatchCommand, MatchFallsNoFurtherFromTheConversionThanTheFittedPacksReach) {
    const struct {
        int source, target;
        double plausibleP99AboveFloor, plausibleMaxAboveFloor, saturatedP99, saturatedMax, grey;
    } pairs[] = {
        // The aim met whole.
        {22, 51, 1.0, 4.0, 4.0, 16.0, 0.5},
        {71, 31, 1.0, 4.0, 4.0, 16.0, 0.5},
        // Saturated colours, and for some pairs the worst plausible colour or greys, as reached.
        {41, 22, 1.0, 17.0, 36.0, 62.0, 0.5},
        {12, 21, 1.0, 4.0, 35.0, 57.0, 0.85},
        {12, 22, 1.0, 4.0, 17.0, 48.0, 0.5},
        {31, 22, 1.0, 4.0, 27.0, 54.0, 0.5},
        {31, 41, 1.0, 4.0, 20.0, 36.0, 1.2},
        {51, 41, 1.0, 4.0, 4.0, 16.0, 3.2},
        // Green and cyan colours into S-Gamut3.Cine, where its red is a small difference of large
        // interchange values, fall short.
        {21, 12, 2.4, 19.0, 42.0, 78.0, 0.6},
    };
    for (const auto& pair : pairs) {
        const sampledata::SampleProfile& from = Profile(pair.source);
        const sampledata::SampleProfile& to = Profile(pair.target);
        SCOPED_TRACE(from.name + " -> " + to.name);
        const sampledata::Conversion conversion(from, to);
        const sampledata::RgbCube floor = sampledata::floor_cube(conversion);

        const std::vector<rgb> plausible = sampledata::plausible_codes(conversion, 2000, 7);
        const std::vector<rgb> saturated = sampledata::saturated_codes(conversion, 3000, 8);
        std::vector<rgb> greys;
        for (const rgb& grey : sampledata::grey_codes())
            if (const rgb t = conversion.unclamped(grey);
                t.x >= 0 && t.x <= 1 && t.y >= 0 && t.y <= 1 && t.z >= 0 && t.z <= 1)
                greys.push_back(grey);
        ASSERT_GT(plausible.size(), 1500u);
        ASSERT_GT(saturated.size(), 300u);
        std::vector<rgb> codes = plausible;
        codes.insert(codes.end(), saturated.begin(), saturated.end());
        codes.insert(codes.end(), greys.begin(), greys.end());
        const std::string in = write("colours.exr", codes);
        const std::vector<std::string> cameras = {"Source Camera=" + std::to_string(pair.source),
                                                  "Target Camera=" + std::to_string(pair.target)};
        std::vector<std::string> conversionOnly = cameras;
        conversionOnly.push_back("CST Only=on");
        const std::vector<float> matched = render(in, cameras);
        const std::vector<float> converted = render(in, conversionOnly);
        ASSERT_EQ(matched.size(), 4 * codes.size());
        ASSERT_EQ(converted.size(), 4 * codes.size());

        std::vector<double> plausibleMatch, plausibleFloor, saturatedMatch;
        double worstGrey = 0;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const rgb exact{converted[4 * i], converted[4 * i + 1], converted[4 * i + 2]};
            const double match =
                sampledata::code_difference({matched[4 * i], matched[4 * i + 1], matched[4 * i + 2]}, exact);
            const double best = sampledata::code_difference(sampledata::cube_lookup(floor, 64, codes[i]), exact);
            if (i < plausible.size()) {
                plausibleMatch.push_back(match);
                plausibleFloor.push_back(best);
            } else if (i < plausible.size() + saturated.size()) {
                if (best <= 1.0) saturatedMatch.push_back(match);
            } else {
                worstGrey = std::max(worstGrey, match);
            }
        }
        const sampledata::ErrorFigures pm = sampledata::figures(plausibleMatch);
        const sampledata::ErrorFigures pf = sampledata::figures(plausibleFloor);
        const sampledata::ErrorFigures sm = sampledata::figures(saturatedMatch);
        EXPECT_LE(pm.p99, pf.p99 + pair.plausibleP99AboveFloor) << "plausible colours, 99th percentile";
        EXPECT_LE(pm.max, pf.max + pair.plausibleMaxAboveFloor) << "plausible colours, worst";
        EXPECT_GT(sm.count, 200u);
        EXPECT_LE(sm.p99, pair.saturatedP99) << "saturated colours, 99th percentile";
        EXPECT_LE(sm.max, pair.saturatedMax) << "saturated colours, worst";
        EXPECT_LE(worstGrey, pair.grey) << "greys";
        RecordProperty(from.abbr + "_" + to.abbr, std::to_string(pm.p99) + "/" + std::to_string(pf.p99) + " " +
                                                      std::to_string(pm.max) + "/" + std::to_string(pf.max) + " " +
                                                      std::to_string(sm.p99) + " " + std::to_string(sm.max) + " " +
                                                      std::to_string(worstGrey) + " " + std::to_string(sm.count));
    }
}

}  // namespace
