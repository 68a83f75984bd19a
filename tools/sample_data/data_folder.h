#pragma once
// Writes a complete sample data folder and checks it with the system's own readers.
//
//   <out>/Huevista/Resources/hvCameraList_v001.xml        the camera list
//   <out>/Huevista/Resources/cp1.bin, cpc.bin              "TAVO" bitmap resources
//   <out>/Huevista/Resources/cp.bin, dh.bin ... ll.bin     raw window images
//   <out>/Huevista/Resources/ViewLUTs/<delog>.tin          scrambled view LUTs
//   <out>/Huevista/HVProfiles/<pack>/<pack>.pack           installed camera packs
//   <out>/Huevista/PackSource/<pack>/<pack>.pack           every pack, for the utility tool
//   <out>/Huevista/HVUtilities.app/Contents/MacOS/HVUtilities   the utility tool
//   <out>/Huevista/Huevista.app                            the companion colour picker (run directly)
//   <out>/Huevista/Samples/TestChart_<profile>.exr         the test chart in a camera's log curve
//
// <out> is the system support folder: the effect finds the data with HUEVISTA_SUPPORT_DIR=<out>.

#include <string>

namespace sampledata {

struct DataFolderOptions {
    std::string support_folder;    // <out>
    std::string utility_tool;      // the built utility tool to install; empty: none
    std::string companion_picker;  // the built companion colour picker to install; empty: none
};

// Returns an empty string when everything was written and read back, else the first error.
std::string make_data_folder(const DataFolderOptions& options);

// Reads the folder back with the system's readers (camera list, every pack with its checksum,
// view LUTs, bitmaps, raw images). Returns an empty string or the first problem.
std::string verify_data_folder(const std::string& data_folder);

// The chart's file name for the chart profile.
std::string chart_file_name();

}  // namespace sampledata
