#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "global_record/gd_huevista.h"
#include "platform/host/fx_host.h"
#include "platform/log/shr_log.h"
#include "plugin/fx_huevista_plugin.h"

namespace {

// No start-up is installed, so the process's one attempt to make the global record fails.
TEST(PlugInWithoutGlobalRecord, NoInstanceCanBeMadeAndChangesFail) {
    FxHost host([](std::shared_ptr<PROAPIAccessing> api) { return FxHuevistaPlugIn::initWithAPIManager(api); });
    EXPECT_EQ(host.createInstance(nullptr), nullptr);
    EXPECT_EQ(host.createInstance(nullptr), nullptr);  // and stays failed

    FxHuevistaPlugIn plugIn{std::weak_ptr<PROAPIAccessing>()};
    FxError error;
    EXPECT_FALSE(plugIn.parameterChanged(7, CMTimeMake(0, 1), &error));
    EXPECT_EQ(error.domain, FxPlugErrorDomain);
    EXPECT_EQ(error.code, 101001);
    EXPECT_EQ(error.localizedDescription, "Failed to get global data pointer!");
}

// The state of a plug-in object made without the start-up (the host's factory bypasses it): the
// parameters can be read, the global record cannot; logged, and code 101001.
TEST(PlugInWithoutGlobalRecord, TheStateRequestFailsWithTheRecordsError) {
    FxHost host([](std::shared_ptr<PROAPIAccessing> api) { return std::make_shared<FxHuevistaPlugIn>(api); });
    const std::shared_ptr<FxHostInstance> instance = host.newInstance(nullptr);
    ASSERT_NE(instance, nullptr);
    auto plugIn = std::dynamic_pointer_cast<FxHuevistaPlugIn>(instance->plugIn());
    ASSERT_NE(plugIn, nullptr);

    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("huevista-no-record-" + std::to_string(::getpid()) + ".txt");
    shrResetLogForTesting();
    shrSetLogFileName(log.c_str());
    std::vector<std::uint8_t> state;
    FxError error;
    const bool ok = plugIn->pluginStateAtTimeQuality(&state, CMTimeMake(0, 1), 0, &error);
    shrResetLogForTesting();
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    std::filesystem::remove(log);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(state.empty());
    EXPECT_EQ(error.domain, FxPlugErrorDomain);
    EXPECT_EQ(error.code, 101001);
    EXPECT_EQ(error.localizedDescription, "Failed to retrieve global data handle in render!");
    EXPECT_NE(text.str().find("Failed to retrieve global data handle in render!"), std::string::npos) << text.str();
}

// Without the record no inspector view is made, and the log says where.
TEST(PlugInWithoutGlobalRecord, NoInspectorViewIsMadeAndTheLogSaysWhere) {
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("huevista-no-record-view-" + std::to_string(::getpid()) + ".txt");
    shrResetLogForTesting();
    shrSetLogFileName(log.c_str());
    FxHuevistaPlugIn plugIn{std::weak_ptr<PROAPIAccessing>()};
    QWidget* view = plugIn.createViewForParameterID(1);
    shrResetLogForTesting();
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    std::filesystem::remove(log);

    EXPECT_EQ(view, nullptr);
    EXPECT_NE(text.str().find("Failed to init global state data: -[FxHuevistaPlugIn createViewForParameterID:]:"),
              std::string::npos)
        << text.str();
}

}  // namespace
