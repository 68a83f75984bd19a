#pragma once
// The camera list reader: a small reader of fixed tag texts and attribute names, by plain text
// search, for the XML subset the camera list uses:
//
//   <manufacturers>
//     <manufacturer name="..."> <models>
//       <model name="..." id="..."> <profiles>
//         <profile abbr="..." delog="..." name="..." pack="..." id="..." range="..."></profile>
//       </profiles> </model>
//     </models> </manufacturer>
//   </manufacturers>
//
// Attributes are read in that order, each search starting after the previous value; values are
// the bytes between double quotes (no entity decoding). "delog" is optional.
// A text value longer than its record field, and a pack or delog value that could name a file
// outside its folder (containing "/" or starting with "."), fail the list.

#include <string>

#include "global_record/camera_records.h"

// 0 parsed (map and ids built); -1 the file cannot be read; -2 not an acceptable camera list (the
// containers may then hold what was parsed before the fault).
int ParseCameras(const char* path, CameraRecordList* records, CameraIDMap* map, CameraIDList* ids);

// Walks the records (manufacturer, model, profile), clears in_filesystem, assigns each record to
// its id in the map (a later duplicate wins) and appends the id to the list.
void BuildCameraIDMap(CameraRecordList* records, CameraIDMap* map, CameraIDList* ids);

// Frees every record and nested list; leaves the three containers empty.
void CleanupCameras(CameraRecordList* records, CameraIDMap* map, CameraIDList* ids);

// The level steps, each 0 or -1.
int ParseManufacturers(const std::string& xml, CameraRecordList* records);
int ParseManufacturer(const std::string& inner, CameraRecordList* records);
int ParseModels(const std::string& inner, const std::string& manufacturer, CameraRecordList* models);
int ParseModel(const std::string& inner, const std::string& manufacturer, CameraRecordList* models);
int ParseProfiles(const std::string& inner, const std::string& manufacturer, const std::string& model,
                  const std::string& model_id, CameraRecordList* profiles);
int ParseProfile(const std::string& inner, const std::string& manufacturer, const std::string& model,
                 const std::string& model_id, CameraRecordList* profiles);

// The newest camera list in `resourcesDir`: among the entries whose names begin with
// "hvCameraList_v" (at least 14 characters), the largest value of the (up to) three characters
// after that prefix read as atoi does; the path is rebuilt as resourcesDir + "/hvCameraList_v" +
// the value in three digits + ".xml". False when the folder cannot be listed or no entry
// qualifies.
inline constexpr const char* kCameraListPrefix = "hvCameraList_v";
bool FindLatestCameraList(const std::string& resourcesDir, std::string& path);

// The value of the first attribute `name` at or after `position` (the bytes between the next two
// double quotes after the name); `position` moves past the closing quote. Empty, with `position`
// unchanged, when the name or a quote is missing.
std::string GetAttr(const std::string& text, int& position, const char* name);

// True when the value names a plain entry of its folder: no "/" and no leading ".".
bool IsPlainFolderEntryName(const std::string& name);
