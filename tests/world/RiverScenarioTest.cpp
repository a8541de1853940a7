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

    // Buys the dam through the build menu (it stands at its site, in the start land) and returns its index.
    int BuyDam() {
        Run("set level 12");
        Run(fmt::format("set money {}", kDamPrice + 2.5 * kWheelPrice));
        Run(fmt::format("press {}", kBuildButton));
        Run("seconds 1.1");
        for (int i = 0; i < 30; ++i) Run("scroll 960 540 -1");  // the dam is last in the list
        Run(fmt::format("press {}Item_Barragem", kBuildList));
        Run("seconds 1.1");
        Run(fmt::format("press {}", kOk));
        Run("frames 2");
        const int dam = IndexOf(State(), "BarragemTechnology", 2);
        EXPECT_GE(dam, 0) << "the dam was not bought";
        return dam;
    }
    // Opens the dam's panel as the player does, the view over it.
    bool OpenDam(int dam) {
        Run(fmt::format("camera {} {} 90", kDamSite[0], kDamSite[2]));
        Run("seconds 0.5");
        return OpenPanel(dam);
    }
    json Building(int i) { return State()["buildings"][static_cast<size_t>(i)]; }
    // The text of the interface element at path (null when it is not shown).
    json TextAt(std::string_view path) {
        for (const json& w : json::parse(Run("widgets")))
            if (w["path"] == path) return w.value("text", json());
        return nullptr;
    }

    static constexpr double kDamPrice = 400000, kWheelPrice = kDamPrice / 2;
    static constexpr double kDamSite[3] = {291.4, -3.5, 352};
    static constexpr const char* kBuildButton = "MenuFrame/SafeArea/LeftMenu/Mask/BuildButton";
    static constexpr const char* kBuildList = "WindowManager/BuildMenuWindow/Panel/Scroll/Viewport/Content/";
    static constexpr const char* kOk = "WindowManager/BuildWindow/Panel/Ok_";
    static constexpr const char* kAddWheel = "BuildingPanel/Panel/Windows/Strip/HomeWindow/Buttons/AddWaterWheelButton";
    static constexpr const char* kDamWindow = "BuildingPanel/Panel/Windows/Strip/DamWindow/";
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

TEST_F(RiverTest, TheDamStandsAtItsSiteWithAFreeWheelAndItsWheelsAndReservoirMakeItsPower) {
    ASSERT_TRUE(BootInValley());
    Run("weather dry");
    const int dam = BuyDam();
    ASSERT_GE(dam, 0);
    json b = Building(dam);
    EXPECT_NEAR(b["position"][0].get<double>(), kDamSite[0], 0.01);
    EXPECT_NEAR(b["position"][2].get<double>(), kDamSite[2], 0.01);
    EXPECT_EQ(b["wheels"], 1) << "a new dam comes with one wheel";
    EXPECT_EQ(b["maxWheels"], 4);
    EXPECT_EQ(State()["money"], 2.5 * kWheelPrice);
    EXPECT_EQ(River()["damLevel"], 0);

    ASSERT_TRUE(OpenDam(dam));
    for (int i = 0; i < 3; ++i) Run(fmt::format("press {}", kAddWheel));  // the third finds no money
    b = Building(dam);
    EXPECT_EQ(b["wheels"], 3);
    EXPECT_EQ(State()["money"], 0.5 * kWheelPrice) << "two wheels at half the dam's price; the third is not paid";
    EXPECT_EQ(TextAt(kAddWheel), "Add water wheel - 3/4");

    // The reservoir at half: 1,250 a wheel × (0.5 + 0.1).
    Run("set river 0 0.5");
    Ticks(1);
    EXPECT_NEAR(Building(dam)["capacity"].get<double>(), 3 * 1250 * 0.6, 3 * 1250 * 0.01);
}

}  // namespace
