/*
 * Calls the picker's command-line parser directly, with no process started. An accepted line gives
 * a kind and perhaps a colour; a refused one gives an empty result and a message.
 */
#include <gtest/gtest.h>

#include "tools/colour_picker/picker_arguments.h"

namespace {

using colour_picker::parseArguments;
using pick_file::Kind;

TEST(PickerArguments, KindAndOptionalColour) {
    std::string error;
    auto source = parseArguments({"-source"}, error);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->kind, Kind::source);
    EXPECT_FALSE(source->colour);

    // The option may come before the kind, and a number may carry a plus sign.
    auto target = parseArguments({"--colour", "0.25,+1,0", "-target"}, error);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->kind, Kind::target);
    ASSERT_TRUE(target->colour);
    EXPECT_EQ(target->colour->x, 0.25f);
    EXPECT_EQ(target->colour->y, 1.0f);
    EXPECT_EQ(target->colour->z, 0.0f);
}

TEST(PickerArguments, RefusesWhatItDoesNotUnderstand) {
    // 1e40 is well formed but beyond the largest float, about 3.4e38.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"-source", "-target"},
        {"-source", "--colour"},
        {"-source", "--colour", "0.1,0.2"},
        {"-source", "--colour", "0.1,0.2,0.3,0.4"},
        {"-source", "--colour", "0.1,nan,0.3"},
        {"-source", "--colour", "0.1,1e40,0.3"},
        {"-source", "--colour", "0.1, 0.2,0.3"},
        {"--args", "-source"},
    };
    for (const auto& words : bad) {
        // Fresh for each case, so an earlier message cannot pass for this one.
        std::string error;
        EXPECT_FALSE(parseArguments(words, error)) << testing::PrintToString(words);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
