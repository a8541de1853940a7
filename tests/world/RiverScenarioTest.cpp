// The valley's river, dam and water wheels in the real game: the valley is shown through the `valley`
// testing aid (no helicopter), the weather through `weather`, the player's actions through tap and press.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "platform/Engine.h"
#include "support/Scenario.h"

namespace {

using nlohmann::json;

// The valley's river surface at low water and in a full flood (scene data).
constexpr double kLowWater = -2.0, kFloodHeight = 5.0;

class RiverTest : public Scenario {
protected:
    // Boots and shows the valley.
    [[nodiscard]] bool BootInValley() {
        if (!Boot()) return false;
        Run("valley");
        Run("seconds 0.1");
        return State()["currentMapIndex"] == 2;
    }
    // Runs until the rain's particles play (or stop), at most a minute.
    void UntilRaining(bool raining) {
        for (int i = 0; i < 600 && State()["raining"] != raining; ++i) Run("seconds 0.1");
        ASSERT_EQ(State()["raining"], raining);
    }
    json River() { return State()["river"]; }
};

TEST_F(RiverTest, RainFillsTheRiverAtItsPaceAndDryWeatherEmptiesIt) {
    struct Case {
        const char* weather;
        double fullAfter;  // seconds of rain from empty to full
    };
    for (const Case& c : {Case{"rain", 25.0}, Case{"storm", 50.0 / 3.0}}) {
        SCOPED_TRACE(c.weather);
        ASSERT_TRUE(BootInValley());
        Run(fmt::format("weather {}", c.weather));
        ASSERT_NO_FATAL_FAILURE(UntilRaining(true));
        Run("set river 0");
        Run(fmt::format("seconds {}", c.fullAfter / 2.0));
        EXPECT_NEAR(River()["fill"].get<double>(), 0.5, 0.02);
        Run(fmt::format("seconds {}", c.fullAfter / 2.0));
        json river = River();
        EXPECT_NEAR(river["fill"].get<double>(), 1.0, 0.02);
        EXPECT_NEAR(river["surface"].get<double>(), kFloodHeight, 0.15);
        Run("weather dry");
        ASSERT_NO_FATAL_FAILURE(UntilRaining(false));
        Run("set river 1");
        Run("seconds 75");
        EXPECT_NEAR(River()["fill"].get<double>(), 0.5, 0.02);
        Run("seconds 75");
        river = River();
        EXPECT_NEAR(river["fill"].get<double>(), 0.0, 0.005);
        EXPECT_NEAR(river["surface"].get<double>(), kLowWater, 0.05);
        engine::Engine::Reset();
    }
}

}  // namespace
