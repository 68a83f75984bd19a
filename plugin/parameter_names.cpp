/*
 * Keeps the parameter names in one constant table and hands them out by row, where a row is a
 * position in the table and not a HuevistaParameterID: "Source Camera" is row 2 here, while
 * kParamSourceCamera is 3.
 */
#include "plugin/parameter_names.h"

// The texts are the system's own, as stored (row 26 reads "hite Point").
const ParameterNameRow g_strs[kParameterNameRows] = {
    {0, ""},
    {1, "Info"},
    {2, "Source Camera"},
    {3, "Source Range"},
    {4, "Target Camera"},
    {5, "Target Range"},
    {6, "Exposure"},
    {7, "Temperature"},
    {8, "Tint"},
    {9, "CST Only"},
    {10, "Apply Output Transform"},
    {11, "Project Color Space"},
    {12, "False Color Type"},
    {13, "False Color Index"},
    {14, "CC Shad Hue"},
    {15, "CC Shad Amount"},
    {16, "CC Mids Hue"},
    {17, "CC Mids Amount"},
    {18, "CC Highs Hue"},
    {19, "CC Highs Amount"},
    {20, "Lift"},
    {21, "Gamma"},
    {22, "Gain"},
    {23, "Saturation"},
    {24, "Black Point"},
    {25, "Mid Point"},
    {26, "hite Point"},
    {27, "YRGB Curve"},
    {28, "RED Curve"},
    {29, "GREEN Curve"},
    {30, "BLUE Curve"},
    {31, "HUE Curve"},
    {32, "SAT Curve"},
    {33, "LIGHT Curve"},
    {34, "UI_CameraParams"},
    {35, "UI_CCParams"},
    {36, "UI_LGGParams"},
    {37, "UI_LevelsParams"},
    {38, "Select Size|16 cubed|17 cubed|32 cubed|33 cubed|64 cubed|65 cubed"},
};

const char* GetStringPtr(int row) {
    // With 39 rows the last one accepted is 38, so callers must be ready for nullptr from 39 up.
    if (row < 0 || row >= kParameterNameRows) return nullptr;
    // Points into the static table, so the caller must not free it.
    return g_strs[row].name;
}
