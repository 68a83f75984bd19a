/*
 * Turns the camera list's XML text into a three-level tree of manufacturers, models and profiles,
 * then indexes the profiles by id. Each level's parser gets the inner text of one element and runs
 * the shared level walker on it with the next parser as callback, so names travel down as
 * arguments to the profile record. The lists hold untyped pointers whose real type follows from
 * their depth, which the indexing and cleanup walks rely on. The tree owns the records; the id map
 * only points at them.
 */
#include "camera_profiles/camera_list.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/log/shr_log.h"
#include "resources/file_functions.h"

namespace {

// One level of the list: the enclosing pair must be present; every element from the first
// "<tag" after the opening one (searched from one byte after the list's start, which skips
// the list tag sharing the element's prefix) up to the last one whose closing tag is found.
// The element's inner text starts one byte after its tag text. 0 or -1.
int ParseLevel(const std::string& text, const char* list_open, const char* list_close, const char* element_open,
               const char* element_close, const std::function<int(const std::string&)>& parse_element) {
    const std::size_t open_length = std::strlen(element_open);
    const std::size_t close_length = std::strlen(element_close);
    if (text.size() <= open_length + 1) return -1;
    const std::size_t list = text.find(list_open);
    if (list == std::string::npos || text.find(list_close, list) == std::string::npos) return -1;
    std::size_t start = text.find(element_open, list + 1);
    if (start == std::string::npos) return -1;
    std::size_t end = text.find(element_close, start);
    if (end == std::string::npos) return -1;
    while (true) {
        const std::size_t inner_start = start + open_length + 1;
        // An element with nothing between its tag texts puts inner_start past end: in
        // "<model</model>" the closing tag lies 6 bytes after start and inner_start 7, so the
        // unsigned length would wrap round. The parser gets an empty string instead.
        const std::string inner = inner_start < end ? text.substr(inner_start, end - inner_start) : std::string();
        if (parse_element(inner) != 0) return -1;
        start = text.find(element_open, end + close_length);
        if (start == std::string::npos) return 0;
        end = text.find(element_close, start);
        if (end == std::string::npos) return 0;
    }
}

// Copies the value with its terminator; false when it does not fit.
template <std::size_t N>
bool copy_field(char (&field)[N], const std::string& value) {
    if (value.size() >= N) return false;
    std::memcpy(field, value.c_str(), value.size() + 1);
    return true;
}

std::int32_t decimal_id(const std::string& text) {
    // As atoi: leading blanks and a sign, digits up to the first non-digit, none gives 0.
    return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

// Callers chain calls through one position, so they must ask in the order the attributes are
// written. With name="A" id="7" from 0, the quotes are found at 5 and 7, position becomes 8, and
// the search for id goes on from there.
std::string GetAttr(const std::string& text, int& position, const char* name) {
    if (position < 0) return std::string();
    const std::size_t at = text.find(name, static_cast<std::size_t>(position));
    if (at == std::string::npos) return std::string();
    const std::size_t open = text.find('"', at + std::strlen(name));
    if (open == std::string::npos) return std::string();
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos) return std::string();
    position = static_cast<int>(close + 1);
    return text.substr(open + 1, close - open - 1);
}

bool IsPlainFolderEntryName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos;
}

int ParseManufacturers(const std::string& xml, CameraRecordList* records) {
    return ParseLevel(xml, "<manufacturers>", "</manufacturers>", "<manufacturer", "</manufacturer>",
                      [records](const std::string& inner) { return ParseManufacturer(inner, records); });
}

int ParseManufacturer(const std::string& inner, CameraRecordList* records) {
    int position = 0;
    const std::string name = GetAttr(inner, position, "name");
    if (name.empty()) return -1;
    // The new list is attached to records before its content is parsed. If a model further down
    // then fails, the half-filled branch is still reachable from the top and CleanupCameras frees
    // it.
    auto* models = new CameraRecordList();
    records->emplace_back(name, models);
    return ParseModels(inner, name, models);
}

int ParseModels(const std::string& inner, const std::string& manufacturer, CameraRecordList* models) {
    return ParseLevel(inner, "<models>", "</models>", "<model", "</model>",
                      [&](const std::string& element) { return ParseModel(element, manufacturer, models); });
}

int ParseModel(const std::string& inner, const std::string& manufacturer, CameraRecordList* models) {
    int position = 0;
    const std::string name = GetAttr(inner, position, "name");
    // The model id stays text all the way into the profile record; only the profile's own id is
    // turned into a number.
    const std::string id = GetAttr(inner, position, "id");
    if (name.empty() || id.empty()) return -1;
    auto* profiles = new CameraRecordList();
    models->emplace_back(name, profiles);
    return ParseProfiles(inner, manufacturer, name, id, profiles);
}

int ParseProfiles(const std::string& inner, const std::string& manufacturer, const std::string& model,
                  const std::string& model_id, CameraRecordList* profiles) {
    return ParseLevel(inner, "<profiles>", "</profiles>", "<profile", "</profile>", [&](const std::string& element) {
        return ParseProfile(element, manufacturer, model, model_id, profiles);
    });
}

int ParseProfile(const std::string& inner, const std::string& manufacturer, const std::string& model,
                 const std::string& model_id, CameraRecordList* profiles) {
    int position = 0;
    const std::string abbr = GetAttr(inner, position, "abbr");
    if (abbr.empty()) return -1;
    // An absent delog leaves position where abbr ended, so the search for name goes on from there;
    // this is the one value not tested for emptiness.
    const std::string delog = GetAttr(inner, position, "delog");
    const std::string name = GetAttr(inner, position, "name");
    if (name.empty()) return -1;
    const std::string pack = GetAttr(inner, position, "pack");
    if (pack.empty()) return -1;
    const std::string id = GetAttr(inner, position, "id");
    if (id.empty()) return -1;
    const std::string range = GetAttr(inner, position, "range");
    if (range.empty()) return -1;
    // The pack and view LUT names become file names inside their folders.
    if (!IsPlainFolderEntryName(pack) || (!delog.empty() && !IsPlainFolderEntryName(delog))) return -1;

    auto* record = new CameraProfileInfo();
    // The chain stops at the first value too long for its field, leaving later fields uncopied, so
    // the record is discarded whole. The list owns it only from emplace_back on; until then a
    // failure must delete it here.
    const bool fits = copy_field(record->manufacturer, manufacturer) && copy_field(record->model, model) &&
                      copy_field(record->model_id, model_id) && copy_field(record->profile_name, name) &&
                      copy_field(record->pack, pack) && copy_field(record->delog, delog) &&
                      copy_field(record->range, range);
    if (!fits) {
        delete record;
        return -1;
    }
    record->id = decimal_id(id);
    profiles->emplace_back(name, record);
    return 0;
}

int ParseCameras(const char* path, CameraRecordList* records, CameraIDMap* map, CameraIDList* ids) {
    unsigned char* bytes = nullptr;
    unsigned length = 0;
    char err[kFileMessageSize];
    if (ReadBytesFromFile(path, &bytes, &length, err) != 0) return -1;
    const std::string xml(reinterpret_cast<const char*>(bytes));  // up to the first NUL
    delete[] bytes;
    // The index is built only once the whole text has been accepted, so after -2 the map and ids
    // are as the caller passed them. The records may hold a partial tree, which CleanupCameras can
    // release.
    if (ParseManufacturers(xml, records) != 0) return -2;
    BuildCameraIDMap(records, map, ids);
    return 0;
}

void BuildCameraIDMap(CameraRecordList* records, CameraIDMap* map, CameraIDList* ids) {
    for (auto& [manufacturer, models_pointer] : *records) {
        for (auto& [model, profiles_pointer] : *static_cast<CameraRecordList*>(models_pointer)) {
            for (auto& [name, record_pointer] : *static_cast<CameraRecordList*>(profiles_pointer)) {
                auto* record = static_cast<CameraProfileInfo*>(record_pointer);
                record->in_filesystem.store(0);
                const auto id = static_cast<std::uint32_t>(record->id);
                // Indexing creates a null entry for an id not seen before, so a non-null one means
                // a duplicate. This holds only if the map came in without entries for these ids.
                void*& entry = (*map)[id];
                if (entry != nullptr) {
                    // The later profile takes the id; the earlier one can no longer be chosen.
                    const auto* earlier = static_cast<const CameraProfileInfo*>(entry);
                    shrLog("Camera list: profile id %d is given twice: %s %s %s hides %s %s %s\n", record->id,
                           record->manufacturer, record->model, record->profile_name, earlier->manufacturer,
                           earlier->model, earlier->profile_name);
                }
                entry = record;
                // Runs for duplicates too: two profiles with id 7 leave one map entry but add two
                // 7s to ids, so the list grows by one per profile.
                ids->push_back(id);
            }
        }
    }
}

// Works from the leaves up, since each list holds the pointers needed to reach what lies beneath
// it. The casts give delete the real type, without which no destructor would run. The map is
// cleared too because its values point at the freed profiles.
void CleanupCameras(CameraRecordList* records, CameraIDMap* map, CameraIDList* ids) {
    for (auto& [manufacturer, models_pointer] : *records) {
        auto* models = static_cast<CameraRecordList*>(models_pointer);
        for (auto& [model, profiles_pointer] : *models) {
            auto* profiles = static_cast<CameraRecordList*>(profiles_pointer);
            for (auto& [name, record] : *profiles) delete static_cast<CameraProfileInfo*>(record);
            delete profiles;
        }
        delete models;
    }
    records->clear();
    map->clear();
    ids->clear();
}

bool FindLatestCameraList(const std::string& resourcesDir, std::string& path) {
    DIR* folder = ::opendir(resourcesDir.c_str());
    if (folder == nullptr) return false;
    const std::size_t prefix_length = std::strlen(kCameraListPrefix);
    int newest = -1;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() < prefix_length || name.compare(0, prefix_length, kCameraListPrefix) != 0) continue;
        // "hvCameraList_v012.xml" gives "012" and so 12; a name that ends with the prefix gives an
        // empty text, read as 0. Folder entries come in no set order, hence the running maximum.
        const int version = std::atoi(name.substr(prefix_length, 3).c_str());
        if (version > newest) newest = version;
    }
    ::closedir(folder);
    if (newest < 0) return false;
    char file[32];
    std::snprintf(file, sizeof file, "%s%03i.%s", kCameraListPrefix, newest, "xml");
    path = resourcesDir + "/" + file;
    return true;
}
