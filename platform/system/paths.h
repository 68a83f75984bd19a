#pragma once
// The folders the system reads and writes, as Linux stand-ins for the platform's folders:
// the system-wide support folder (data folder parent), the user's support folder (logs) and the
// Desktop (exported LUTs). Names below these roots are the system's own.

#include <string>

// HUEVISTA_SUPPORT_DIR when set and not empty, else "/usr/local/share".
std::string SystemSupportFolder();

// SystemSupportFolder() + "/Huevista": the camera list, camera packs, view LUTs and bitmaps.
std::string DataFolderPath();

// The user's home folder: HOME when set and not empty, else the password database's entry.
std::string HomeFolder();

// XDG_DATA_HOME when set and absolute, else HomeFolder() + "/.local/share".
std::string UserSupportFolder();

// UserSupportFolder() + "/Huevista/Logs/" (with the trailing separator).
std::string LogFolderPath();

// XDG_DESKTOP_DIR when set and not empty, else HomeFolder() + "/Desktop".
std::string DesktopFolder();

// Makes `folder` and the folders above it that are missing, as an installer or a desktop session
// would have made them, but never a home folder that is missing: a folder inside HomeFolder() is
// made only when the home exists. "" when the folder is there to be written into (the user may
// list it and write in it), else why not, as a short plain clause.
std::string MakeUserFolder(const std::string& folder);
