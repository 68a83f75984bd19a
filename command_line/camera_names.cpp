/*
 * Turns what a user types for a camera into a profile id, and prints the camera list with the
 * state of each pack. Profiles are looked up in the record's cameraMap, while cameraIDs gives the
 * table its order. Both the choice of a camera and the table take the pack's state from
 * CheckCameraPack, so they judge a pack by the same test.
 */
#include "command_line/camera_names.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "command_line/camera_pack_check.h"
#include "global_record/camera_records.h"
#include "global_record/global_data.h"

namespace {

// Null when the record, its map, the id or the entry's pointer is missing, so callers need one
// test.
const CameraProfileInfo* ProfileOf(const GlobalData* record, std::uint32_t id) {
    if (record == nullptr || record->cameraMap == nullptr) return nullptr;
    const auto found = record->cameraMap->find(id);
    return found == record->cameraMap->end() ? nullptr : static_cast<const CameraProfileInfo*>(found->second);
}

// The size test comes first because std::equal reads as many bytes of b as a holds. The unsigned
// char casts keep std::tolower defined for bytes above 127.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const char* PackStateText(CameraPackState state) {
    switch (state) {
        case CameraPackState::installed: return "installed";
        case CameraPackState::damaged: return "damaged";
        case CameraPackState::notInstalled: break;
    }
    // Reached through the break above, and also for a value that is no enumerator.
    return "not installed";
}

// std::all_of is true for an empty range, hence the separate test. Empty text or "-1" is then
// looked up as a name.
bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string CameraDisplayName(const CameraProfileInfo& profile) {
    return std::string(profile.manufacturer) + "/" + profile.model + "/" + profile.profile_name;
}

// message must point to a string: it is written on failure and left alone on success.
std::optional<int> ResolveCameraProfile(GlobalData* record, const std::string& text, std::string* message) {
    if (record == nullptr || record->cameraIDs == nullptr || record->cameraMap == nullptr) {
        *message = "the camera list is not loaded";
        return std::nullopt;
    }
    std::optional<std::uint32_t> id;
    if (AllDigits(text)) {
        // Nine digits, at most 999999999, fit in an int, so std::stoi below cannot overflow and
        // throw.
        if (text.size() > 9) {
            *message = "no camera profile has the id " + text + " (see huevista cameras)";
            return std::nullopt;
        }
        const int number = std::stoi(text);
        if (number < 2) return number;  // no camera
        if (ProfileOf(record, static_cast<std::uint32_t>(number)) == nullptr) {
            *message = "no camera profile has the id " + text + " (see huevista cameras)";
            return std::nullopt;
        }
        id = static_cast<std::uint32_t>(number);
    } else {
        // Names are compared whole rather than split at "/". An exact match wins over those that
        // differ in case: with "A/B/c" and "a/b/C" listed, "A/B/c" picks the first, while "a/b/c"
        // fits both and is refused.
        std::vector<std::uint32_t> exact, folded;
        for (const auto& [candidate, entry] : *record->cameraMap) {
            const auto* profile = static_cast<const CameraProfileInfo*>(entry);
            if (profile == nullptr) continue;
            const std::string name = CameraDisplayName(*profile);
            if (name == text)
                exact.push_back(candidate);
            else if (EqualIgnoringCase(name, text))
                folded.push_back(candidate);
        }
        if (exact.size() == 1)
            id = exact.front();
        else if (exact.empty() && folded.size() == 1)
            id = folded.front();
        if (!id) {
            *message = (exact.size() + folded.size() > 1 ? "more than one camera profile is named \""
                                                         : "no camera profile is named \"") +
                       text + "\" (see huevista cameras)";
            return std::nullopt;
        }
    }
    // Not null here: both routes set id only from an entry that holds a profile.
    const CameraProfileInfo* profile = ProfileOf(record, *id);
    const std::string camera =
        "the pack of camera " + CameraDisplayName(*profile) + " (id " + std::to_string(*id) + ")";
    const CameraPackCheck pack = CheckCameraPack(record, static_cast<int>(*id));
    switch (pack.state) {
        case CameraPackState::installed: return static_cast<int>(*id);
        case CameraPackState::notInstalled: *message = camera + " is not installed in " + record->profilesDir; break;
        case CameraPackState::damaged: *message = camera + " is damaged: " + pack.path + ": " + pack.reason; break;
    }
    return std::nullopt;
}

std::optional<bool> CameraListFullRange(const GlobalData* record, int id) {
    // The id test precedes the cast below, which would turn a negative id into a large unsigned
    // one.
    if (record == nullptr || record->cameraMap == nullptr || id < 2) return std::nullopt;
    const CameraProfileInfo* profile = ProfileOf(record, static_cast<std::uint32_t>(id));
    if (profile == nullptr) return std::nullopt;
    return std::strcmp(profile->range, "Full") == 0;
}

std::string FormatCameraTable(GlobalData* record) {
    std::ostringstream table;
    if (record == nullptr || record->cameraIDs == nullptr) return {};
    std::set<std::uint32_t> listed;  // an id the list repeats names its last record once
    std::vector<std::uint32_t> ids;
    for (const std::uint32_t id : *record->cameraIDs)
        if (ProfileOf(record, id) != nullptr && listed.insert(id).second) ids.push_back(id);

    // Each pack is read whole to be verified (its LUTs streamed through the checksum, not kept):
    // a few are checked side by side.
    std::vector<CameraPackState> states(ids.size());
    // Each next++ hands out a different index, so each slot of states has one writer and needs no
    // lock. CheckCameraPack must therefore bear concurrent calls on one record.
    std::atomic<std::size_t> next{0};
    const auto checkPacks = [&] {
        for (std::size_t i; (i = next++) < ids.size();)
            states[i] = CheckCameraPack(record, static_cast<int>(ids[i])).state;
    };
    std::vector<std::thread> helpers;
    try {
        // This thread works too, so 4 packs on 8 cores start 3 helpers; a hardware_concurrency()
        // of 0 starts none.
        const std::size_t wanted = std::min<std::size_t>(ids.size(), std::thread::hardware_concurrency());
        while (helpers.size() + 1 < wanted) helpers.emplace_back(checkPacks);
    } catch (const std::system_error&) {
        // Fewer helpers: this thread checks what they leave.
    }
    checkPacks();
    // The joins must precede the reads of states below, and a std::thread that is still joinable
    // ends the program when destroyed.
    for (std::thread& helper : helpers) helper.join();

    for (std::size_t i = 0; i < ids.size(); ++i) {
        const CameraProfileInfo* profile = ProfileOf(record, ids[i]);
        table << ids[i] << "\t" << CameraDisplayName(*profile) << "\t" << profile->range << "\t"
              << PackStateText(states[i]) << "\n";
    }
    return table.str();
}
