/*
 * The sample data folder is built as a chain of steps, each returning an empty string on success
 * or an error text that ends the chain. Folders come first because later steps write into them;
 * the camera list, packs and view LUTs all draw on the same sample_profiles() table, so the names
 * in the list match the files on disk. When every step has succeeded, verify_data_folder starts
 * from the written camera list and follows its records to the packs and LUTs. A failed run leaves
 * behind what its earlier steps wrote.
 */
#include "tools/sample_data/data_folder.h"

#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "camera_profiles/camera_list.h"
#include "camera_profiles/camera_pack_loader.h"
#include "resources/file_functions.h"
#include "resources/lut_files.h"
#include "resources/rs_bitmap.h"
#include "resources/scrambled_container.h"
#include "tools/sample_data/pack_writer.h"
#include "tools/sample_data/sample_pack.h"
#include "tools/sample_data/sample_profiles.h"
#include "tools/sample_data/test_chart.h"
#include "tools/sample_data/view_lut.h"
#include "tools/sample_data/window_images.h"

namespace sampledata {

namespace fs = std::filesystem;

namespace {

// Three nested loops share the index i and group neighbouring profiles by manufacturer and model.
// The profiles of one group must stand next to each other in the table, as a group that is
// interrupted would be written as two elements of the same name.
std::string camera_list_xml() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manufacturers>\n";
    const auto& profiles = sample_profiles();
    for (std::size_t i = 0; i < profiles.size();) {
        const std::string& manufacturer = profiles[i].manufacturer;
        xml += "  <manufacturer name=\"" + manufacturer + "\">\n    <models>\n";
        while (i < profiles.size() && profiles[i].manufacturer == manufacturer) {
            const std::string& model = profiles[i].model;
            xml += "      <model name=\"" + model + "\" id=\"" + profiles[i].model_id + "\">\n        <profiles>\n";
            // Only this loop advances i. Its first test always holds for the profile that opened
            // the group, so every pass of the outer loops uses up at least one profile and they
            // end. The manufacturer is compared as well, so that equal model names of two
            // neighbouring manufacturers stay apart.
            for (; i < profiles.size() && profiles[i].model == model && profiles[i].manufacturer == manufacturer; ++i) {
                const SampleProfile& p = profiles[i];
                xml += "          <profile abbr=\"" + p.abbr + "\" delog=\"" + p.delog + "\" name=\"" + p.name +
                       "\" pack=\"" + p.pack + "\" id=\"" + std::to_string(p.id) + "\" range=\"" + p.range +
                       "\"></profile>\n";
            }
            xml += "        </profiles>\n      </model>\n";
        }
        xml += "    </models>\n  </manufacturer>\n";
    }
    return xml + "</manufacturers>\n";
}

std::string write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    char err[kFileMessageSize];
    if (WriteDataToFile(path.c_str(), bytes.data(), bytes.size(), err) != 0) return err;
    return {};
}

std::string write_text(const std::string& path, const std::string& text) {
    return write_bytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string make_folders(const std::string& root) {
    for (const char* folder :
         {"Resources/ViewLUTs", "HVProfiles", "PackSource", "HVUtilities.app/Contents/MacOS", "Samples"}) {
        std::error_code ec;
        // A folder that exists already is no error here, so the step can be repeated on an
        // existing data folder.
        fs::create_directories(fs::path(root) / folder, ec);
        if (ec) return "cannot make " + (fs::path(root) / folder).string() + ": " + ec.message();
    }
    return {};
}

std::string write_packs(const std::string& root) {
    // All packs at once: each reverse LUT is fitted to the other cameras' forward LUTs.
    const std::vector<camerapack::pack> packs = make_sample_packs();
    for (std::size_t i = 0; i < packs.size(); ++i) {
        // Packs and profiles are paired by index, so make_sample_packs has to keep the order of
        // sample_profiles().
        const SampleProfile& profile = sample_profiles()[i];
        const std::vector<std::uint8_t> file =
            camerapack::pack_file_bytes(packs[i], profile.manufacturer, profile.name);
        const fs::path source_folder = fs::path(root) / "PackSource" / profile.pack;
        const fs::path installed_folder = fs::path(root) / "HVProfiles" / profile.pack;
        const fs::path source = source_folder / (profile.pack + ".pack");
        const fs::path installed = installed_folder / (profile.pack + ".pack");
        std::error_code ec;
        fs::create_directories(source_folder, ec);
        if (ec) return "cannot make " + source_folder.string() + ": " + ec.message();
        // The source copy is written for every profile, installed or not, and must exist before
        // the hard link to it is made.
        if (auto error = write_bytes(source.string(), file); !error.empty()) return error;
        if (!profile.installed) {
            fs::remove_all(installed_folder, ec);  // absent, so that a download can be tried
            continue;
        }
        fs::create_directories(installed_folder, ec);
        if (ec) return "cannot make " + installed_folder.string() + ": " + ec.message();
        // The installed pack shares the source's bytes (a hard link) where the file system allows.
        fs::remove(installed, ec);
        // A hard link cannot be made over an existing name, hence the removal just before. The
        // call sets `ec` afresh, so only its own outcome decides about the fallback.
        fs::create_hard_link(source, installed, ec);
        // Without a link, for instance on a file system that has none, the installed pack becomes
        // a separate file with the same bytes.
        if (ec)
            if (auto error = write_bytes(installed.string(), file); !error.empty()) return error;
    }
    return {};
}

std::string write_view_luts(const std::string& root) {
    std::set<std::string> written;
    for (const SampleProfile& profile : sample_profiles()) {
        // Profiles may share a delog name and with it one file. The first profile of that name
        // supplies the LUT, and later ones are skipped.
        if (!written.insert(profile.delog).second) continue;
        const std::vector<float> payload = make_view_lut(profile);
        const std::string path = root + "/Resources/ViewLUTs/" + profile.delog + ".tin";
        char err[kFileMessageSize];
        // The payload goes out as the raw bytes of its floats, so the length is given in bytes,
        // four for each float.
        if (ScrambleDataToFile(path.c_str(), reinterpret_cast<const unsigned char*>(payload.data()),
                               payload.size() * sizeof(float), err) != 0)
            return err;
    }
    return {};
}

std::string write_window_images(const std::string& root) {
    if (auto e = write_bytes(root + "/Resources/cp1.bin", tavo_file(colour_field_picture(), 0)); !e.empty()) return e;
    if (auto e = write_bytes(root + "/Resources/cpc.bin", tavo_file(colour_disc_picture(), 3)); !e.empty()) return e;
    for (const RawImage& image : raw_window_images())
        if (auto e = write_bytes(root + "/Resources/" + image.file, image.picture.rgba); !e.empty()) return e;
    return {};
}

// Copies a built program into the data folder under a temporary name, then renames it into place.
std::string install_program(const std::string& root, const std::string& relative_target, const std::string& program,
                            const char* what) {
    // No program given counts as success, and a program installed by an earlier run stays where it
    // is.
    if (program.empty()) return {};
    const fs::path target = fs::path(root) / relative_target;
    // The temporary name lies in the target's own folder, so the rename stays within one file
    // system and never exposes a half-copied program under the final name.
    const fs::path partial = target.string() + ".partial";
    std::error_code ec;
    fs::copy_file(program, partial, fs::copy_options::overwrite_existing, ec);
    // Each step runs only while `ec` is clear, so a failed copy is neither made executable nor
    // moved over the program already there.
    if (!ec) fs::permissions(partial, fs::perms(0755), ec);
    if (!ec) fs::rename(partial, target, ec);
    if (ec) {
        fs::remove(partial, ec);
        return std::string("cannot install the ") + what + " from " + program + ": " + ec.message();
    }
    return {};
}

}  // namespace

std::string chart_file_name() { return "TestChart_" + chart_profile().abbr + ".exr"; }

std::string make_data_folder(const DataFolderOptions& options) {
    const std::string root = (fs::path(options.support_folder) / "Huevista").string();
    // The steps run in the order listed. The lambdas hold `root` by reference, which is fine
    // because the list lives only as long as this loop.
    for (const auto& step : std::vector<std::function<std::string()>>{
             [&] { return make_folders(root); },
             [&] { return write_text(root + "/Resources/hvCameraList_v001.xml", camera_list_xml()); },
             [&] { return write_packs(root); },
             [&] { return write_view_luts(root); },
             [&] { return write_window_images(root); },
             [&] {
                 return install_program(root, "HVUtilities.app/Contents/MacOS/HVUtilities", options.utility_tool,
                                        "utility tool");
             },
             [&] { return install_program(root, "Huevista.app", options.companion_picker, "colour picker"); },
             [&] { return write_chart_exr(root + "/Samples/" + chart_file_name(), chart_profile()); },
         }) {
        if (auto error = step(); !error.empty()) return error;
    }
    return verify_data_folder(root);
}

// Once the camera list is being parsed, a failure is stored in `problem` instead of being
// returned, so that control still reaches CleanupCameras. The checks after the cleanup hold
// nothing that needs it and return at once.
std::string verify_data_folder(const std::string& root) {
    std::string list;
    if (!FindLatestCameraList(root + "/Resources", list)) return "no camera list in " + root + "/Resources";
    CameraRecordList records;
    CameraIDMap map;
    CameraIDList ids;
    std::string problem;
    if (ParseCameras(list.c_str(), &records, &map, &ids) != 0) problem = "the camera list does not parse: " + list;
    // One buffer, four floats for each LUT entry, serves all the view LUTs in turn.
    std::vector<float> cube(4 * kViewLutEntries);
    for (const auto& [id, pointer] : map) {
        if (!problem.empty()) break;
        // The record is reached through a pointer from the map, so it is read only here, before
        // the cleanup.
        const auto& record = *static_cast<const CameraProfileInfo*>(pointer);
        const std::string pack = record.pack;
        for (const std::string folder : {"PackSource", "HVProfiles"}) {
            const std::string path = root + "/" + folder + "/" + pack + "/" + pack + ".pack";
            if (folder == "HVProfiles" && !FileExists(path.c_str())) continue;  // left for a download
            // The loader reports a bad pack by throwing. Catching it here turns it into text and
            // keeps the exception from jumping over the cleanup.
            try {
                const camerapack::pack loaded = camerapack::loader().load(path);
                if (loaded.forward_lut().n != 4 || loaded.forward_lut().size != 64 || loaded.reverse_lut().n != 4 ||
                    loaded.reverse_lut().size != 64)
                    problem = path + ": LUTs are not 4 x 64^3";
            } catch (const std::exception& error) {
                problem = path + ": " + error.what();
            }
        }
        const std::string lut = root + "/Resources/ViewLUTs/" + record.delog + ".tin";
        char err[kFileMessageSize];
        unsigned char* bytes = nullptr;
        unsigned length = 0;
        // After a pack problem the LUT is not read at all; `bytes` then stays null and the block
        // below is skipped.
        if (problem.empty() && UnscrambleDataFromFile(lut.c_str(), &bytes, &length, err) != 0) problem = err;
        // The test is on the buffer and not on `problem`, so that whatever was handed over is
        // released here, also when its contents are refused.
        if (bytes != nullptr) {
            if (LoadBinaryTextureFromBytes(bytes, static_cast<int>(length), cube.data(), err) != 0)
                problem = lut + ": " + err;
            delete[] bytes;
        }
    }
    // This runs for a good list and a bad one alike, and before the first return that follows the
    // parsing.
    CleanupCameras(&records, &map, &ids);
    if (!problem.empty()) return problem;

    for (const char* name : {"cp1", "cpc"}) {
        char err[kFileMessageSize];
        bool ok = false;
        // A constructor has no return value, so the bitmap reports through `ok` and `err`.
        RSBitmap bitmap(ok, err, root + "/Resources/" + name + ".bin", false, RSBitmapPixelOrderRGB, false);
        if (!ok) return std::string(name) + ".bin: " + err;
    }
    for (const RawImage& image : raw_window_images()) {
        const std::string path = root + "/Resources/" + image.file;
        std::error_code ec;
        // For a missing file file_size returns the largest possible number, which passes the
        // comparison; `ec` is what catches that case. A file longer than the picture is accepted.
        if (fs::file_size(path, ec) < image.picture.rgba.size() || ec) return path + ": missing or short";
    }
    return {};
}

}  // namespace sampledata
