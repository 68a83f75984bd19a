#include <gtest/gtest.h>

#include "app/gd_huevista.h"
#include "platform/host/fx_host.h"
#include "plugin/fx_huevista_plugin.h"

namespace {

// No start-up is installed, so the process's one attempt to make the global record fails.
TEST(PlugInWithoutGlobalRecord, NoInstanceCanBeMadeAndChangesFail) {
    FxHost host(
        [](std::shared_ptr<PROAPIAccessing> api) { return FxHuevistaPlugIn::initWithAPIManager(api); });
    EXPECT_EQ(host.createInstance(nullptr), nullptr);
    EXPECT_EQ(host.createInstance(nullptr), nullptr);  // and stays failed

    FxHuevistaPlugIn plugIn{std::weak_ptr<PROAPIAccessing>()};
    FxError error;
    EXPECT_FALSE(plugIn.parameterChanged(7, CMTimeMake(0, 1), &error));
    EXPECT_EQ(error.domain, FxPlugErrorDomain);
    EXPECT_EQ(error.code, 101001);
    EXPECT_EQ(error.localizedDescription, "Failed to get global data pointer!");
}

}  // namespace
