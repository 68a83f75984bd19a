/*
 * Follows NAME_OR_ID=VALUE assignments from raw text to stored parameter values. The text is first
 * split into a name or id and a value, then the pair is applied to an instance of the test effect,
 * and the tests read the parameter back at time zero, the time it was written at. Failures come
 * back as a message string, with an empty string standing for success. The last test checks the
 * text table that describes the parameters.
 */
#include <gtest/gtest.h>

#include "platform/host/host_command_line.h"
#include "tests/platform/host/test_effect.h"

namespace {

using namespace hosttest;

TEST(CommandLine, AssignmentsSplitAtTheFirstEquals) {
    std::string message;
    auto assignment = ParseParameterAssignment("Exposure=1.5", &message);
    ASSERT_TRUE(assignment);
    EXPECT_EQ(assignment->nameOrID, "Exposure");
    EXPECT_EQ(assignment->value, "1.5");
    assignment = ParseParameterAssignment("Menu=a=b", &message);
    ASSERT_TRUE(assignment);
    EXPECT_EQ(assignment->value, "a=b");
    for (const char* bad : {"Exposure", "=1", "Exposure=", ""}) {
        // Emptied on each pass, so the message searched below must come from this input and not
        // from the one before.
        message.clear();
        EXPECT_FALSE(ParseParameterAssignment(bad, &message)) << bad;
        EXPECT_NE(message.find("NAME_OR_ID=VALUE"), std::string::npos) << bad;
    }
}

class CommandLineApply : public ::testing::Test {
protected:
    void SetUp() override { instance = host.createInstance(nullptr); }

    // The message of a failed assignment, or "" when it succeeded.
    std::string Apply(const std::string& text, const CustomValueParser& parser = {}) {
        std::string message;
        auto assignment = ParseParameterAssignment(text, &message);
        // Text that does not split never reaches the instance, and the caller gets the parse
        // message in place of an apply message.
        if (!assignment) return message;
        return ApplyParameterAssignment(*instance, *assignment, CMTimeMake(0, 1), parser, &message) ? "" : message;
    }
    std::optional<HostValue> Value(std::uint32_t id) { return instance->valueAt(id, CMTimeMake(0, 1)); }

    // Declared before the instance, so that it is destroyed after it.
    FxHost host{TestFactory()};
    std::shared_ptr<FxHostInstance> instance;
};

TEST_F(CommandLineApply, ValuesByNameOrIdWithinTheirLimits) {
    EXPECT_EQ(Apply("Level=0.25"), "");
    EXPECT_EQ(std::get<double>(*Value(kFloat)), 0.25);
    EXPECT_EQ(Apply("3=-1"), "");  // by id, at the limit
    EXPECT_EQ(std::get<double>(*Value(kFloat)), -1.0);
    EXPECT_EQ(Apply("count=10"), "");  // a name in another case
    EXPECT_EQ(std::get<int>(*Value(kInt)), 10);
    EXPECT_EQ(Apply("Switch=on"), "");
    EXPECT_TRUE(std::get<bool>(*Value(kBool)));
    EXPECT_EQ(Apply("Switch=0"), "");
    EXPECT_FALSE(std::get<bool>(*Value(kBool)));
    // A menu takes an entry's text or its index: "c" is the third entry and is stored as 2, while
    // "1" is stored as 1.
    EXPECT_EQ(Apply("Menu=c"), "");
    EXPECT_EQ(std::get<int>(*Value(kPopup)), 2);
    EXPECT_EQ(Apply("Menu=1"), "");
    EXPECT_EQ(std::get<int>(*Value(kPopup)), 1);
}

TEST_F(CommandLineApply, BadInputIsOneClearLineAndChangesNothing) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"Nope=1", "unknown parameter \"Nope\""},
        {"999=1", "no parameter has the id 999"},
        {"Level=1.5", "\"Level\" must be between -1 and 1 (got 1.5)"},
        {"Level=0.5x", "\"Level\" takes a number, not \"0.5x\""},
        {"Level=nan", "\"Level\" takes a number, not \"nan\""},
        {"Level=inf", "\"Level\" takes a number, not \"inf\""},
        {"Count=3.5", "\"Count\" takes a whole number, not \"3.5\""},
        {"Count=11", "\"Count\" must be between 0 and 10 (got 11)"},
        {"Count=99999999999999", "\"Count\" takes a whole number, not \"99999999999999\""},
        {"Switch=maybe", "\"Switch\" takes on or off, not \"maybe\""},
        {"Menu=d", "\"Menu\" has no entry \"d\""},
        {"Menu=3", "\"Menu\" has no entry \"3\""},
        {"Press=1", "\"Press\" is a button and takes no value"},
        {"Number=4", "\"Number\" cannot be set from the command line"},
    };
    // One instance takes all the bad texts in turn, so a Level or Count written by any of them
    // would show in the checks after the loop.
    for (const Case& c : cases) {
        const std::string message = Apply(c.text);
        EXPECT_EQ(message, c.message) << c.text;
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
    // These are the defaults. The texts 1.5 for Level and 11 for Count were refused outright, not
    // clamped to the limits 1 and 10.
    EXPECT_EQ(std::get<double>(*Value(kFloat)), 0.5);
    EXPECT_EQ(std::get<int>(*Value(kInt)), 3);
}

TEST_F(CommandLineApply, CustomValuesGoThroughTheCallersParser) {
    // Reports a failure by filling the message and returning null. The assignment puts the
    // parameter's quoted name in front of that message, as the last check shows.
    const CustomValueParser parser = [](const HostParameterInfo&, std::string_view text,
                                        std::string* message) -> std::shared_ptr<const FxCustomParameterValue> {
        double value = 0;
        if (text == "bad") {
            *message = "not a number";
            return nullptr;
        }
        // std::stod throws on text that does not start with a number, so apart from "bad" this
        // parser must be given numbers.
        value = std::stod(std::string(text));
        return std::make_shared<NumberValue>(value);
    };
    EXPECT_EQ(Apply("Number=4.5", parser), "");
    const std::optional<HostValue> value = Value(kCustom);
    const auto& stored = std::get<HostCustomValue>(*value);
    EXPECT_EQ(dynamic_cast<const NumberValue*>(stored.decoded.get())->value(), 4.5);
    EXPECT_EQ(Apply("Number=bad", parser), "\"Number\": not a number");
}

TEST_F(CommandLineApply, TheParameterTableNamesIdsKindsAndRanges) {
    const std::string table = FormatParameterTable(*instance);
    // Fields are split by tabs and a row ends with a newline, which the searched text includes, so
    // an extra field at the end of a row would fail the check.
    EXPECT_NE(table.find("1\tCount\tint\tdefault 3\trange 0 .. 10\n"), std::string::npos) << table;
    EXPECT_NE(table.find("2\tSwitch\ttoggle\tdefault off\n"), std::string::npos) << table;
    EXPECT_NE(table.find("3\tLevel\tfloat\tdefault 0.5\trange -1 .. 1\n"), std::string::npos) << table;
    EXPECT_NE(table.find("5\tMenu\tmenu\tentries 0 \"a\", 1 \"b\", 2 \"c\"\n"), std::string::npos) << table;
}

}  // namespace
