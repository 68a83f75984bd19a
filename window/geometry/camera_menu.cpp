/*
 * Walks a nested list, manufacturer to model to profile record, to fill the menus and to turn a
 * choice into a profile id. The path runs either from an id to the three menus that lead to it, or
 * from a chosen name down to the first item of each menu below it. The nested pointers carry no
 * type, so the level alone decides how each one is read.
 */
#include "window/geometry/camera_menu.h"

#include <cstring>

namespace camera_menu {

namespace {

// Valid only for the pointer of a manufacturer or model entry; a profile entry points to a
// CameraProfileInfo and needs recordOf.
const CameraRecordList& listOf(void* nested) { return *static_cast<const CameraRecordList*>(nested); }

const CameraProfileInfo& recordOf(void* record) { return *static_cast<const CameraProfileInfo*>(record); }

std::vector<std::string> namesOf(const CameraRecordList& list) {
    std::vector<std::string> names;
    names.reserve(list.size());
    for (const auto& entry : list) names.push_back(entry.first);
    return names;
}

// The first entry of `list` named `name`, or nullptr.
const std::pair<std::string, void*>* entryNamed(const CameraRecordList& list, const std::string& name) {
    for (const auto& entry : list)
        if (entry.first == name) return &entry;
    return nullptr;
}

// A record field (a NUL-terminated text within its fixed size) equal to a name.
template <std::size_t N>
bool fieldEquals(const char (&field)[N], const std::string& name) {
    // A name of N or more characters is refused first: it leaves no room for a NUL, and strncmp
    // would compare just its first N characters.
    return name.size() < N && std::strncmp(field, name.c_str(), N) == 0;
}

// The profile menu of a model's profile list, on its first item, with that profile's id.
std::optional<Cascade> firstProfileOf(const CameraRecordList& profiles) {
    if (profiles.empty()) return std::nullopt;
    Cascade cascade;
    cascade.profile = {namesOf(profiles), 0};
    cascade.profileID = recordOf(profiles.front().second).id;
    return cascade;
}

}  // namespace

Menus menusForProfile(const CameraRecordList& records, int id) {
    for (std::size_t make = 0; make < records.size(); ++make) {
        const CameraRecordList& models = listOf(records[make].second);
        for (std::size_t model = 0; model < models.size(); ++model) {
            const CameraRecordList& profiles = listOf(models[model].second);
            for (std::size_t profile = 0; profile < profiles.size(); ++profile) {
                // If an id occurs twice, the first match in list order wins.
                if (recordOf(profiles[profile].second).id != id) continue;
                return Menus{{namesOf(records), static_cast<int>(make)},
                             {namesOf(models), static_cast<int>(model)},
                             {namesOf(profiles), static_cast<int>(profile)}};
            }
        }
    }
    return {};
}

std::optional<Cascade> modelsOf(const CameraRecordList& records, const std::string& make) {
    const auto* manufacturer = entryNamed(records, make);
    if (manufacturer == nullptr) return std::nullopt;
    const CameraRecordList& models = listOf(manufacturer->second);
    if (models.empty()) return std::nullopt;
    // Only the first model is looked at: when its profile list is empty there is no cascade. The
    // model menu is filled after that check.
    std::optional<Cascade> cascade = firstProfileOf(listOf(models.front().second));
    if (cascade) cascade->model = {namesOf(models), 0};
    return cascade;
}

std::optional<Cascade> profilesOf(const CameraRecordList& records, const std::string& make, const std::string& model) {
    const auto* manufacturer = entryNamed(records, make);
    if (manufacturer == nullptr) return std::nullopt;
    const auto* entry = entryNamed(listOf(manufacturer->second), model);
    if (entry == nullptr) return std::nullopt;
    return firstProfileOf(listOf(entry->second));
}

std::optional<int> profileIdFor(const CameraIDMap& map, const std::string& make, const std::string& model,
                                const std::string& profile) {
    // Stops at the first match in the map's own order, so the result is the lowest id only as long
    // as the map is sorted by id.
    for (const auto& [id, pointer] : map) {
        const CameraProfileInfo& record = recordOf(pointer);
        if (fieldEquals(record.manufacturer, make) && fieldEquals(record.model, model) &&
            fieldEquals(record.profile_name, profile))
            return static_cast<int>(id);
    }
    return std::nullopt;
}

const CameraProfileInfo* findRecord(const CameraIDMap* map, int id) {
    // A negative id must be turned away before the cast: -1 would become 4294967295 and be looked
    // up as an ordinary key.
    if (map == nullptr || id < 0) return nullptr;
    const auto found = map->find(static_cast<std::uint32_t>(id));
    return found == map->end() ? nullptr : static_cast<const CameraProfileInfo*>(found->second);
}

}  // namespace camera_menu
