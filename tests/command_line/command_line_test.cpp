// The plug-in executable's command line, run as a user runs it: every command's help, the one-line
// failures with a non-zero exit, the parameter and camera tables, renders through the effect and
// the LUT export.

#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "command_line/command_options.h"
#include "tests/command_line/command_line_suite.h"
#include "tests/command_line/test_images.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_data/data_folder.h"

namespace {

namespace fs = std::filesystem;

using CommandLine = hvtest::CommandLineSuite;

using hvtest::ReadTestImage;
using hvtest::TestImage;

// A float EXR of a small ramp with alpha, for exact comparisons.
std::string WriteRamp(const std::string& path) {
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and so
    // cannot be used in a function that returns one. After a failed write the path is still
    // returned, and the command that reads it fails too.
    EXPECT_TRUE(hvtest::WriteTestImage(path, hvtest::Ramp(7, 5, 4)));
    return path;
}

// Counts newline characters, so an empty text has 0 lines and a last line without its newline is
// not counted. The output of commandMessages suits this, since it ends each line it keeps with a
// newline.
std::size_t LineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// The program's help lists every command with each option that the command's own usage names.
TEST_F(CommandLine, EveryCommandHasItsHelp) {
    const hvtest::ProcessResult help = huevista({"--help"});
    EXPECT_EQ(help.status, 0);
    // A new command has to be added to this list by hand; the loop does not find commands by
    // reading the program's help.
    for (const std::string command : {"render", "export-lut", "params", "cameras", "window"}) {
        SCOPED_TRACE(command);
        // The support folder does not exist, so this run also shows that a command's help needs no
        // data folder. The cameras and render commands fail with that same setting when they are
        // asked to do their work.
        const hvtest::ProcessResult result = huevista({command, "--help"}, {{"HUEVISTA_SUPPORT_DIR", "/nonexistent"}});
        EXPECT_EQ(result.status, 0);
        // rfind with position 0 can match at the very start alone, which makes this a "starts
        // with" test that does not search the rest of the output.
        EXPECT_EQ(result.out.rfind("usage: huevista " + command, 0), 0u) << result.out;
        EXPECT_EQ(result.err, "");

        // The name must be followed by a space, when options come after it, or by a line end, when
        // none do. Without that, a command whose name merely begins with this one could be taken
        // for it.
        std::size_t from = help.out.find("  huevista " + command + " ");
        if (from == std::string::npos) from = help.out.find("  huevista " + command + "\n");
        ASSERT_NE(from, std::string::npos) << help.out;
        // An entry may run over several lines, so it ends at the next entry or at the first blank
        // line, whichever comes first. A search that finds nothing gives npos, the largest value,
        // and min then picks the other; if both find nothing, substr takes the rest of the text.
        const std::size_t to = std::min(help.out.find("\n  huevista ", from + 1), help.out.find("\n\n", from));
        const std::string line = help.out.substr(from, to - from);
        // The usage proper ends at the first blank line, so options mentioned in the text below it
        // are not looked for.
        std::istringstream usage(result.out.substr(0, result.out.find("\n\n")));
        for (std::string word; usage >> word;) {
            // Cuts a usage word down to the bare option: "[--tile=N]" loses its bracket here and
            // becomes "--tile" on the next line. A word made up of brackets alone becomes empty,
            // which the size test below must catch before word[0] is read.
            word.erase(0, word.find_first_not_of('['));
            word = word.substr(0, word.find_first_of("]="));
            if (word.size() > 1 && word[0] == '-') {
                EXPECT_NE(line.find(word), std::string::npos) << word << " in " << line;
            }
        }
    }
    EXPECT_EQ(huevista({}).status, 2);  // no command: the help on standard error
}

TEST_F(CommandLine, EachFaultIsOneLineAndANonZeroExit) {
    const std::string ramp = WriteRamp(work.file("ramp.exr"));
    const std::string out = work.file("out.exr");
    // A TIFF cut in half.
    const std::string truncated = work.file("truncated.tif");
    // Saved without compression, the 64 by 64 pixels of three 16-bit channels take 24576 bytes,
    // far more than the file's other contents. Half of the file therefore cannot hold them all.
    ASSERT_TRUE(hvtest::WriteTestImage(truncated, [] {
        TestImage image = hvtest::Ramp(64, 64, 3);
        image.type = OIIO::TypeDesc::UINT16;
        image.compression = "none";
        return image;
    }()));
    fs::resize_file(truncated, fs::file_size(truncated) / 2);
    struct Case {
        std::vector<std::string> arguments;
        std::string says;  // part of the line on standard error
        // The default lets a row list just its arguments and its message; the rows that need a
        // missing data folder add the setting here.
        std::map<std::string, std::string> settings = {};
    };
    // Apart from its one fault, a row is meant to be a valid command, so that the expected message
    // cannot be hidden by another. Most render rows share the same output path, which the check
    // after the loop relies on. Exposure is refused both by name and by its id 7, with 9 above the
    // range and -4.5 below it.
    const std::vector<Case> cases = {
        {{"grade"}, "unknown command \"grade\""},
        {{"render", "--out", out}, "--in IMG is required"},
        {{"render", "--in", ramp, "--out", out, "--bogus"}, "unknown option --bogus"},
        {{"render", "--in", ramp, "--out", out, "--tile"}, "--tile needs a value"},
        {{"render", "--in", ramp, "--out", out, "--tile", "8"}, "--tile must be a whole number from 16 to 8192"},
        {{"render", "--in", ramp, "--out", out, "--tile", "64x"}, "--tile must be a whole number"},
        {{"render", "--in", ramp, "--out", out, "--pixel-format", "rgb8"}, "--pixel-format must be"},
        {{"render", "--in", ramp, "--out", out, "-d", "uint12"},
         "-d must be uint8, uint16, half, float, not \"uint12\""},
        {{"render", "--in", ramp, "--out", out, "-d"}, "-d needs a value"},
        {{"render", "--in", ramp, "--out", out, "--compression", "zap"},
         "--compression for .exr files must be none, rle, zip, zips, piz, pxr24, b44, b44a, dwaa, dwab"},
        {{"render", "--in", ramp, "--out", out, "--compression", "lzw"}, "--compression for .exr files must be"},
        {{"render", "--in", ramp, "--out", out, "--compression", "dwaa:much"}, "not \"dwaa:much\""},
        {{"render", "--in", ramp, "--out", work.file("out.bmp"), "--compression", "none"},
         "--compression cannot be chosen for .bmp files"},
        {{"render", "--in", truncated, "--out", out}, "cannot read image " + truncated},
        {{"render", "--in", work.file("absent.exr"), "--out", out}, "cannot read image"},
        {{"render", "--in", work.file("home"), "--out", out}, "cannot read image"},
        {{"render", "--in", ramp, "--out", work.file("out.nosuchformat")}, "cannot write image"},
        {{"render", "--in", ramp, "--out", work.file("no/such/folder/out.exr")}, "cannot write image"},
        {{"render", "--in", ramp, "--out", ramp + "/out.exr"}, "cannot write image " + ramp + "/out.exr"},
        {{"render", "--in", ramp, "--out", out, "--set", "Exposur=1"}, "unknown parameter"},
        {{"render", "--in", ramp, "--out", out, "--set", "Exposure"}, "expected NAME_OR_ID=VALUE"},
        {{"render", "--in", ramp, "--out", out, "--set", "Exposure=9"}, "must be between -4 and 4"},
        {{"render", "--in", ramp, "--out", out, "--set", "7=-4.5"}, "must be between -4 and 4"},
        {{"render", "--in", ramp, "--out", out, "--set", "Saturation=lots"}, "takes a number"},
        {{"render", "--in", ramp, "--out", out, "--set", "YRGB Curve=0,0 2,1"}, "YRGB Curve"},
        {{"render", "--in", ramp, "--out", out, "--set", "Source Camera=13"}, "no camera profile has the id 13"},
        {{"render", "--in", ramp, "--out", out, "--set", "Target Camera=Sony/FX9/S-Log3"},
         "no camera profile is named \"Sony/FX9/S-Log3\""},
        {{"render", "--in", ramp, "--out", out, "--set", "Target Camera=Fujifilm/X-H2S/F-Log2 / F-Gamut"},
         "is not installed"},
        {{"export-lut"}, "--size N is required"},
        {{"export-lut", "--size", "34"}, "--size must be 16, 17, 32, 33, 64 or 65"},
        {{"export-lut", "--size", "33", "--size", "17"}, "--size is given more than once"},
        {{"params", "extra"}, "unexpected argument \"extra\""},
        {{"cameras"}, "no data folder at /nonexistent/Huevista", {{"HUEVISTA_SUPPORT_DIR", "/nonexistent"}}},
        {{"render", "--in", ramp, "--out", out}, "no data folder at", {{"HUEVISTA_SUPPORT_DIR", "/nonexistent"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.says);
        const hvtest::ProcessResult result = huevista(c.arguments, c.settings);
        EXPECT_GT(result.status, 0);
        // By shell convention a process ended by a signal shows as 128 plus the signal's number,
        // such as 139 for signal 11. A status from 1 to 127 is therefore the command's own exit
        // and not a crash.
        EXPECT_LT(result.status, 128) << "ended by a signal";
        // Has to come after the run, since it reads the log files the run wrote. The rows share
        // this test's log folder, so lines logged by earlier rows are removed as well.
        const std::string said = commandMessages(result.err);
        EXPECT_EQ(LineCount(said), 1u) << result.err;
        EXPECT_EQ(said.rfind("huevista", 0), 0u) << result.err;
        EXPECT_NE(said.find(c.says), std::string::npos) << result.err;
    }
    EXPECT_FALSE(fs::exists(out));  // no failed render left an image behind
}

TEST_F(CommandLine, AStartUpFailureIsReportedAndLogged) {
    hvtest::TempDir broken;
    // The camera list is removed from a private copy, because the sample folder belongs to the
    // suite and other tests still need it whole.
    fs::copy(sample->path() / "Huevista", broken.path() / "Huevista", fs::copy_options::recursive);
    fs::remove(broken.path() / "Huevista" / "Resources" / "hvCameraList_v001.xml");
    const hvtest::ProcessResult result = huevista({"cameras"}, {{"HUEVISTA_SUPPORT_DIR", broken.path().string()}});
    EXPECT_EQ(result.status, 1);
    // The logged reason reaches standard error too, but it is filtered out here, which leaves the
    // command's own single line. The checks below search the unfiltered text and so can find both.
    EXPECT_EQ(LineCount(commandMessages(result.err)), 1u) << result.err;
    EXPECT_NE(result.err.find("the effect could not start"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Failed to find camera xml file!\n"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    std::string logs;
    // Joins whatever files are in the folder, so the test does not depend on how a log file is
    // named. If the folder is missing, the iterator throws and the test fails.
    for (const auto& entry : fs::directory_iterator(work.file("home") + "/Huevista/Logs"))
        logs += hvtest::read_file(entry.path().string());
    EXPECT_NE(logs.find("Failed to find camera xml file!\n"), std::string::npos) << logs;
}

// A device count the compute layer cannot take is said once, and one device does the work.
TEST_F(CommandLine, AnUnusableDeviceCountIsSaid) {
    // 17 and 0 lie just outside the range of 1 to 16 and abc is no number, so these three bring
    // the message. 3 is within the range and must pass without it.
    for (const std::string setting : {"17", "abc", "0", "3"}) {
        SCOPED_TRACE(setting);
        const hvtest::ProcessResult result =
            huevista({"export-lut", "--size", "16"}, {{"HUEVISTA_COMPUTE_DEVICES", setting}});
        EXPECT_EQ(result.status, 0) << result.err;
        const std::string said = "HUEVISTA_COMPUTE_DEVICES=" + setting + " is not a device count from 1 to 16";
        const std::size_t at = result.err.find(said);
        if (setting == "3") {
            EXPECT_EQ(at, std::string::npos) << result.err;
        } else {
            EXPECT_NE(at, std::string::npos) << result.err;
            // The first and the last match being at the same place means the message appears once.
            // Two failed searches would also be equal, which is why the check above comes first.
            EXPECT_EQ(at, result.err.rfind(said)) << result.err;
        }
    }
}

// A log folder that cannot be used (its place taken by a file, a folder the user may not list, a
// home that does not exist) is said in one plain line: the command runs without a log file, and
// makes no missing home. Run as a user: root may list any folder.
TEST_F(CommandLine, AnUnusableLogFolderIsSaidInOneLine) {
    hvtest::TempDir place;
    hvtest::write_file(place.file("file"), "");
    // The whole log path is made before its top folder is closed, so the failure comes from the
    // missing permission and not from a missing folder.
    fs::create_directories(place.file("closed/Huevista/Logs"));
    fs::permissions(place.file("closed"), fs::perms::none);
    // Neither part of this path exists. The check after the loop looks for the upper one, so it
    // notices even a partly made home.
    const std::string home = place.file("missing/alice");
    const struct {
        const char* what;
        std::map<std::string, std::string> settings;
        std::string folder;
        std::string why;
    } cases[] = {
        {"a file", {{"XDG_DATA_HOME", place.file("file")}}, place.file("file"), "Not a directory"},
        {"a closed folder", {{"XDG_DATA_HOME", place.file("closed")}}, place.file("closed"), "Permission denied"},
        {"a missing home",
         {{"XDG_DATA_HOME", ""}, {"HOME", home}},
         home + "/.local/share",
         "the home folder " + home + " does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hvtest::ChildOptions options;
        // The child is started directly here, because the huevista() helper has no way to ask for
        // a run as an ordinary user. Its settings therefore come from suiteSettings alone, without
        // the test's Desktop.
        options.settings = suiteSettings(c.settings);
        options.asUser = true;
        options.standardError = work.file("err.txt");
        const pid_t child = hvtest::StartChild(HUEVISTA_PATH, {"cameras"}, options);
        ASSERT_GT(child, 0);
        const int status = hvtest::WaitForChild(child);
        // This status stands for a child that could not give up root's rights. With those rights
        // the closed folder would be readable, so the test is skipped and not failed.
        if (status == hvtest::kCannotRunAsUser) GTEST_SKIP() << "root's power over file permissions cannot be dropped";
        const std::string err = hvtest::read_file(work.file("err.txt"));
        // The command must still succeed: losing the log file is reported but does not stop the
        // work.
        EXPECT_EQ(status, 0) << err;
        const std::string said =
            "No log file is kept: the log folder " + c.folder + "/Huevista/Logs/ cannot be used: " + c.why + "\n";
        EXPECT_NE(err.find(said), std::string::npos) << err;
        // The standard library's filesystem exceptions begin their text with these words, so
        // finding them would mean that a raw exception message had reached the user.
        EXPECT_EQ(err.find("filesystem error"), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(place.file("missing")));
    // Gives the owner back the rights to list and change the folder, which an ordinary user needs
    // before its contents can be deleted.
    fs::permissions(place.file("closed"), fs::perms::owner_all);
}

// An export into a home that does not exist makes no home: it fails with its one line.
TEST_F(CommandLine, AnExportMakesNoMissingHome) {
    hvtest::TempDir place;
    const std::string home = place.file("missing/alice");
    // Naming XDG_DESKTOP_DIR here matters because huevista() adds the test's own Desktop with
    // emplace, which leaves a key that is already present as it is. Without the entry the export
    // would go to the test's Desktop and succeed.
    const hvtest::ProcessResult result =
        huevista({"export-lut", "--size", "16"}, {{"XDG_DATA_HOME", ""}, {"XDG_DESKTOP_DIR", ""}, {"HOME", home}});
    EXPECT_EQ(result.status, 1);
    const std::string said =
        "\nhuevista export-lut: the effect wrote no LUT to " + home + "/Desktop (it keeps no log file)\n";
    EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
    // Counts the command's own lines in the raw text, as no log file is kept here whose lines
    // commandMessages could take out. Equal first and last positions mean there is one such line.
    EXPECT_EQ(result.err.find("\nhuevista "), result.err.rfind("\nhuevista ")) << result.err;
    EXPECT_NE(result.err.find("the Desktop " + home + "/Desktop cannot be used: the home folder " + home +
                              " does not exist\n"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(place.file("missing")));
}

TEST_F(CommandLine, TheTablesNameParametersAndCameras) {
    const hvtest::ProcessResult params = huevista({"params"});
    ASSERT_EQ(params.status, 0) << params.err;
    // The newline in front ties the id to the start of its row; without it, "7" followed by a tab
    // would also match the end of an id such as 27. The tabs are part of the expected format.
    EXPECT_NE(params.out.find("\n7\tExposure\tfloat\tdefault 0\trange -4 .. 4\n"), std::string::npos) << params.out;
    EXPECT_NE(params.out.find("\n40\tExport LUT\t"), std::string::npos);
    EXPECT_NE(params.out.find("\n28\tYRGB Curve\t"), std::string::npos);

    const hvtest::ProcessResult cameras = huevista({"cameras"});
    ASSERT_EQ(cameras.status, 0) << cameras.err;
    // The later tests use this id 12 for the same camera, so a changed numbering shows up here
    // first.
    EXPECT_NE(cameras.out.find("\n12\tSony/FX6/S-Log3 / S-Gamut3.Cine\tFull\tinstalled\n"), std::string::npos)
        << cameras.out;
    // The same profile is refused as a target camera in the fault test, so the table and the
    // render command must agree that it is not installed.
    EXPECT_NE(cameras.out.find("\tFujifilm/X-H2S/F-Log2 / F-Gamut\tFull\tnot installed\n"), std::string::npos);
}

TEST_F(CommandLine, WithNothingChosenEveryPixelFormatRendersTheImageUnchanged) {
    const std::string ramp = WriteRamp(work.file("ramp.exr"));
    // The source is read back from its file by the same reader as the results, so both sides of
    // the comparison have gone through the same steps.
    const TestImage source = ReadTestImage(ramp);
    struct Case {
        const char* format;
        // The largest difference allowed per sample. Float frames must match exactly. For bgra8
        // the limit is half of an 8-bit step, 0.5 / 255 or about 0.00196, plus 1 / 2048 or about
        // 0.00049, together about 0.00245.
        float tolerance;
    };
    // Written as the source's float EXR from every frame: only the frame's own rounding shows.
    for (const Case c : {Case{"rgba32f", 0.0f}, Case{"rgba16f", 1e-3f}, Case{"bgra8", 0.5f / 255 + 1.0f / 2048}}) {
        SCOPED_TRACE(c.format);
        const std::string out = work.file(std::string("identity-") + c.format + ".exr");
        const hvtest::ProcessResult result =
            huevista({"render", "--in", ramp, "--out", out, "--pixel-format", c.format, "--tile", "16"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("Rendered " + ramp), std::string::npos);
        const TestImage rendered = ReadTestImage(out);
        // Stops the test when the sizes differ, since the loop below uses the source's size to
        // index both images.
        ASSERT_EQ(rendered.samples.size(), source.samples.size());
        EXPECT_EQ(rendered.channels, 4);
        for (std::size_t i = 0; i < source.samples.size(); ++i)
            ASSERT_NEAR(rendered.samples[i], source.samples[i], c.tolerance) << "sample " << i;
    }
}

TEST_F(CommandLine, ACameraNamedByItsNameRendersAsByItsId) {
    // Both renders share these settings, so the way the cameras are named is the one thing that
    // differs between them.
    const std::vector<std::string> grade = {"--set", "Exposure=0.5", "--set", "Apply Output Transform=on"};
    auto render = [&](const std::string& source, const std::string& target, const std::string& out) {
        std::vector<std::string> arguments = {"render",
                                              "--in",
                                              chart(),
                                              "--out",
                                              out,
                                              "--set",
                                              "Source Camera=" + source,
                                              "--set",
                                              "Target Camera=" + target};
        arguments.insert(arguments.end(), grade.begin(), grade.end());
        const hvtest::ProcessResult result = huevista(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        return ReadTestImage(out);
    };
    const TestImage byId = render("12", "21", work.file("by-id.exr"));
    const TestImage byName =
        render("Sony/FX6/S-Log3 / S-Gamut3.Cine", "arri/alexa mini/logc3 / wide gamut 3", work.file("by-name.exr"));
    // Two images without samples would compare equal, so this check has to come before the
    // comparison.
    ASSERT_FALSE(byId.samples.empty());
    EXPECT_EQ(byId.samples, byName.samples);
    EXPECT_NE(byId.samples, ReadTestImage(chart()).samples);  // the grade did something

    // PNG for people: 8-bit when chosen so.
    const std::string png = work.file("graded.png");
    ASSERT_EQ(huevista({"render", "--in", chart(), "--out", png, "--pixel-format", "bgra8", "-d", "uint8"}).status, 0);
    auto input = OIIO::ImageInput::open(png);
    // open returns a null pointer on failure, so the test must stop here before the spec is read
    // through it.
    ASSERT_TRUE(input);
    EXPECT_EQ(input->spec().format, OIIO::TypeDesc::UINT8);
    EXPECT_EQ(input->spec().width, 1280);
}

TEST_F(CommandLine, ExportLutWritesTheCubeOnTheDesktopAndSaysWhere) {
    std::vector<std::string> written;
    // Both runs use the same settings and the same Desktop, so the second meets the first one's
    // file and has to choose another name.
    for (int run = 0; run < 2; ++run) {
        const hvtest::ProcessResult result =
            huevista({"export-lut", "--size", "17", "--set", "Source Camera=12", "--set", "Target Camera=21"});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string said = "Exported a 17-point LUT to " + desktop() + "/";
        const auto at = result.out.find(said);
        ASSERT_NE(at, std::string::npos) << result.out;
        // The path starts at the Desktop's name inside the message, so the count steps back over
        // that name and its slash. With a Desktop of 10 characters and the message at 0, said has
        // 38 characters and the path starts at 38 - 10 - 1 = 27. For a 6-character file name the
        // newline is at 44, and the length is 44 - 38 + 10 + 1 = 17.
        const std::string path =
            result.out.substr(at + said.size() - desktop().size() - 1,
                              result.out.find('\n', at) - (at + said.size()) + desktop().size() + 1);
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_NE(hvtest::read_file(path).find("LUT_3D_SIZE 17"), std::string::npos);
        written.push_back(path);
    }
    EXPECT_NE(written[0], written[1]);  // a second export never replaces the first
}

TEST(CommandOptions, ValuesFlagsAndRepeats) {
    // Names are declared without their dashes. The first flag tells whether the option takes a
    // value, which it does unless told otherwise, and the second whether it may be repeated.
    const std::vector<CommandOption> options = {{"in"}, {"set", true, true}, {"verbose", false}};
    std::string message;
    // Covers a value after an equals sign and a value as the next argument. "--set=Tint=2" is
    // split at its first equals sign, so the value keeps the second one and is "Tint=2".
    const auto parsed =
        ParseCommandOptions({"--in=a.exr", "--set", "Exposure=1", "--set=Tint=2", "--verbose"}, options, &message);
    ASSERT_TRUE(parsed) << message;
    EXPECT_EQ(parsed->value("in"), "a.exr");
    EXPECT_EQ(parsed->all("set"), (std::vector<std::string>{"Exposure=1", "Tint=2"}));
    EXPECT_TRUE(parsed->has("verbose"));
    // An option declared without a value must refuse one, and on the next line "-v" must not be
    // taken as short for "verbose".
    EXPECT_FALSE(ParseCommandOptions({"--verbose=yes"}, options, &message));
    EXPECT_FALSE(ParseCommandOptions({"-v"}, options, &message));

    EXPECT_EQ(ParseIntegerOption("tile", "512", 16, 8192, &message), 512);
    // 15 and 8193 are one step outside the range, and the row of twenty nines is too large for a
    // 64-bit integer, so it must be refused and not wrap round to some other number.
    for (const char* bad : {"", "15", "8193", "1e3", "99999999999999999999", "12 "})
        EXPECT_FALSE(ParseIntegerOption("tile", bad, 16, 8192, &message)) << bad;
}

}  // namespace
