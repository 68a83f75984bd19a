// The key-to-curve maps are compile-time constants; these checks hold them to the key table.
#include "colour_science/transfer_curves.h"

namespace colorscience::gamma {

static_assert(to_linear.size() == 35 && from_linear.size() == 35, "keys 1..13 and 16..37");
static_assert(!to_linear.contains(0) && !to_linear.contains(14) && !to_linear.contains(15));
static_assert(!from_linear.contains(0) && !from_linear.contains(14) && !from_linear.contains(15));

}  // namespace colorscience::gamma
