#include "colour_science/enumerations.h"
