#pragma once
// Clang before 15 has no _Float16 on x86-64. The frame conversions that use it are compiled for
// the fuzz targets with Imath's half in its place: the same IEEE binary16 with rounding to nearest.

#include <Imath/half.h>

#define _Float16 Imath::half
