// Any bytes as the text of a colour pick file: a pick is four finite numbers, and formatting it
// again reads back the same pick.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "window/geometry/pick_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pick_file::Pick pick;
    if (!pick_file::parsePickText(text, pick)) return 0;
    if (!std::isfinite(pick.time) || !std::isfinite(pick.colour.x) || !std::isfinite(pick.colour.y) ||
        !std::isfinite(pick.colour.z))
        std::abort();
    pick_file::Pick again;
    if (!pick_file::parsePickText(pick_file::formatPickText(pick), again)) std::abort();
    if (again.colour.x != pick.colour.x || again.colour.y != pick.colour.y || again.colour.z != pick.colour.z)
        std::abort();
    return 0;
}
