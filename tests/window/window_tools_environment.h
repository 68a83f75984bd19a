#pragma once
// The process's global record for the window tool tests: its controller records the undo groups
// that views open and close, into the same log as the recording owners, so a test sees the order
// of groups and reports.

#include <string>
#include <vector>

struct GlobalData;

namespace wintest {

// The shared log of undo groups ("start ColorWheels", "end ColorWheels") and owner reports.
std::vector<std::string>& events();
void log(const std::string& entry);
// The log entries that begin with prefix.
std::vector<std::string> eventsStartingWith(const std::string& prefix);

// The process's global record (made on first use); its controller is the recording one.
GlobalData* record();

}  // namespace wintest
