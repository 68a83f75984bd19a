#pragma once
// The table of parameter names: row i holds the id i and a name of up to 1023 ASCII characters.
// Rows 2 to 37 are parameter names, row 38 the entries of the "Export LUT" popup joined by "|".

#include <cstdint>

struct ParameterNameRow {
    std::int32_t id;
    char name[1024];
};

inline constexpr int kParameterNameRows = 39;
extern const ParameterNameRow g_strs[kParameterNameRows];

// The name of row i; nullptr for a row outside the table.
const char* GetStringPtr(int row);
