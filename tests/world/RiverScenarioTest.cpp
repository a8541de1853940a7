// The valley's river, dam and water wheels in the real game: the valley is shown through the `valley`
// testing aid (no helicopter), the weather through `weather`, the player's actions through tap and press.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/Text.h"
#include "support/Scenario.h"
#include "world/BarragemTechnology.h"
#include "world/RiverController.h"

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
    // The reservoir's water surface shows.
    static bool LakeShown() {
        const engine::GameObject* lake = engine::FindGameObject("River/Reservoir/Surface");
        return lake && lake->activeInHierarchy();
    }
    // Boots on the island, puts a heliport beside the start land and flies to the valley.
    [[nodiscard]] bool BootAndFlyToTheValley() {
        if (!Boot()) return false;
        Run("spawn Heliporto 250 200");
        Run("frames 2");
        Trip();
        return State()["currentMapIndex"] == 2;
    }
    // The heliport of the map on screen: its panel, Travel, and on until the trip is over.
    void Trip() {
        const int map = State()["currentMapIndex"].get<int>();
        if (map == 2) Run("camera 316 318 90");  // the valley's pad beside the central
        const int heliport = IndexOf(State(), "Heliporto", map);
        ASSERT_GE(heliport, 0);
        ASSERT_TRUE(OpenPanel(heliport));
        Run(fmt::format("press {}", kTravel));
        for (int i = 0; i < 400 && State()["travel"]["inProgress"] == true; ++i) Run("seconds 0.1");
        ASSERT_NE(State()["currentMapIndex"], map) << "the trip did not end";
    }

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
    // Buys a water wheel through the build menu where the view looks (on the river) and returns its index.
    int BuyWheel(int level = 12) {
        Run(fmt::format("set level {}", level));
        Run("set money 500000");
        Run(fmt::format("press {}", kBuildButton));
        Run("seconds 1.1");
        const std::string entry = std::string(kBuildList) + "Item_WaterWheel_Small";
        // Down the list until the entry shows, then a tap on what shows of it.
        for (int i = 0; i < 30 && WidgetAt(entry).is_null(); ++i) Run("scroll 960 540 -1");
        const json shown = WidgetAt(entry);
        EXPECT_FALSE(shown.is_null()) << "no water wheel in the build list";
        if (shown.is_null()) return -1;
        const json& r = shown["rect"];
        Run(fmt::format("tap {:.0f} {:.0f}", r[0].get<double>() + r[2].get<double>() / 2, r[1].get<double>() + r[3].get<double>() / 2));
        Run("seconds 1.1");
        // A little way along the river with a finger: it stays on the water (the river's surface is below 0
        // at low water) and turns to face along the river, upstream.
        const json placement = State()["placement"];
        EXPECT_FALSE(placement.is_null() || placement["screen"].is_null());
        if (!placement.is_null() && !placement["screen"].is_null()) {
            const double x = placement["screen"][0].get<double>(), y = placement["screen"][1].get<double>();
            Run(fmt::format("drag {:.0f} {:.0f} {:.0f} {:.0f} 0.5", x, y, x, y + 20));
            const json after = State()["placement"];
            EXPECT_TRUE(after["valid"].get<bool>()) << after.dump();
            EXPECT_NEAR(after["position"][1].get<double>(), River()["surface"].get<double>(), 0.05) << "on the surface";
            EXPECT_NEAR(std::fmod(after["rotation"].get<double>() + 360.0, 360.0), kUpstreamHeading, 15.0) << after.dump();
        }
        Run(fmt::format("press {}", kOk));
        Run("frames 2");
        const int wheel = IndexOf(State(), "WaterWheelTechnology", 2);
        EXPECT_GE(wheel, 0) << "the wheel was not bought";
        return wheel;
    }
    // The widget at path (null when it is not shown).
    json WidgetAt(std::string_view path) {
        for (const json& w : json::parse(Run("widgets")))
            if (w["path"] == path) return w;
        return nullptr;
    }
    // Taps the outflow slider at a fraction of its width.
    void TapSlider(double at) {
        const json slider = WidgetAt(std::string(kDamWindow) + "Outflow");
        ASSERT_FALSE(slider.is_null()) << "the outflow slider is not shown";
        const json& r = slider["rect"];
        const double x = r[0].get<double>() + at * r[2].get<double>(), y = r[1].get<double>() + r[3].get<double>() / 2;
        Run(fmt::format("tap {:.0f} {:.0f}", x, y));
        Run("seconds 0.2");
    }
    bool HasNotice(std::string_view text) {
        const json notices = State()["notifications"];
        for (const json& n : notices)
            if (n.get<std::string>().find(text) != std::string::npos) return true;
        return false;
    }
    // Whether building i is still listed as the same class (a destroyed building leaves the list).
    bool Stands(const json& state, int i, std::string_view cls) {
        const json& list = state["buildings"];
        return static_cast<size_t>(i) < list.size() && list[static_cast<size_t>(i)]["class"] == cls;
    }
    // The text of the interface element at path (null when it is not shown).
    json TextAt(std::string_view path) {
        const json w = WidgetAt(path);
        return w.is_null() ? w : w.value("text", json());
    }
    // The text of a label (labels are not widgets), "(none)" when there is no such label.
    static std::string Label(const std::string& path) {
        const engine::GameObject* go = engine::FindGameObject(path);
        const engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "(none)";
    }

    static constexpr double kDamPrice = 400000, kWheelPrice = kDamPrice / 2;
    // Where a wheel on the river near (276, 320) looks: towards the course marker upstream at (262.5, 288).
    static constexpr double kUpstreamHeading = 203.7;
    static constexpr double kDamSite[3] = {291.4, -3.5, 352};
    static constexpr const char* kBuildButton = "MenuFrame/SafeArea/LeftMenu/Mask/BuildButton";
    static constexpr const char* kBuildList = "WindowManager/BuildMenuWindow/Panel/Scroll/Viewport/Content/";
    static constexpr const char* kOk = "WindowManager/BuildWindow/Panel/Ok_";
    static constexpr const char* kAddWheel = "BuildingPanel/Panel/Windows/Strip/HomeWindow/Buttons/AddWaterWheelButton";
    static constexpr const char* kDamWindow = "BuildingPanel/Panel/Windows/Strip/DamWindow/";
    static constexpr const char* kTravel = "BuildingPanel/Panel/Windows/Strip/HomeWindow/Buttons/TravelToOtherMapButton";
};

TEST_F(RiverTest, RainFillsTheRiverAtItsPaceAndDryWeatherEmptiesIt) {
    struct Case {
        const char* weather;
        double fullAfter;  // seconds of rain from empty to full
    };
    for (const Case& c : {Case{"rain", 25.0}, Case{"storm", 50.0 / 3.0}}) {
        SCOPED_TRACE(c.weather);
        ASSERT_TRUE(BootInValley());
        Run("time 06:00");  // the forced weather lasts until midnight, past the end of the case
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
    EXPECT_TRUE(b["screen"].is_array()) << "the view went to the dam's site when it was bought";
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

TEST_F(RiverTest, TheDamWindowOpensWithTheOutflowOpenAndItsSliderAndGaugeFollow) {
    ASSERT_TRUE(BootInValley());
    Run("weather dry");
    const int dam = BuyDam();
    ASSERT_GE(dam, 0);
    ASSERT_TRUE(OpenDam(dam));
    PressTab(4);
    // Opening the window leaves the river's outflow as it was: open.
    EXPECT_EQ(Label(std::string(kDamWindow) + "OutflowText"), "Open");
    EXPECT_EQ(River()["outflow"], 1.0);
    struct Case {
        double at;  // where the slider is tapped, 0 … 1 of its width
        const char* text;
        double outflow;
        bool jets;
    };
    for (const Case& c : {Case{0.99, "Closed", 0.1, false}, Case{0.5, "50%", 0.5, true}, Case{0.0, "Open", 1.0, true}}) {
        SCOPED_TRACE(c.text);
        ASSERT_NO_FATAL_FAILURE(TapSlider(c.at));
        EXPECT_EQ(Label(std::string(kDamWindow) + "OutflowText"), c.text);
        EXPECT_NEAR(River()["outflow"].get<double>(), c.outflow, 0.03);
        const BarragemTechnology* built = engine::SceneService<BarragemTechnology>::Get();
        ASSERT_TRUE(built && !built->waterFlow.empty());
        const engine::GameObject* jet = built->waterFlow[0].Get();
        ASSERT_NE(jet, nullptr);
        EXPECT_EQ(jet->activeSelf(), c.jets);
    }
    // The gauge: the reservoir's fill in percent, red from 95 % (the open outflow lowers it a little each frame).
    for (const auto& [fill, shown] : {std::pair{"0.94", "94%"}, std::pair{"0.951", "<color=#FF0000>95%</color>"}}) {
        Run(fmt::format("set river 0 {}", fill));
        Run("frames 2");
        EXPECT_EQ(Label(std::string(kDamWindow) + "Gauge/Fill"), shown);
    }
}

TEST_F(RiverTest, ADamThatLeavesTheGameTakesItsReservoirWithIt) {
    ASSERT_TRUE(BootInValley());
    Run("weather dry");
    const int dam = BuyDam();
    ASSERT_GE(dam, 0);
    Run("set river 0.3 0.9");
    Run(fmt::format("destroy {}", dam));
    Run("frames 2");
    const json river = River();
    EXPECT_EQ(river["damLevel"], -1);
    EXPECT_EQ(river["reservoir"], 0.0) << "no reservoir left to burst a later dam or feed the river";
    // A new dam starts from an empty reservoir.
    ASSERT_GE(BuyDam(), 0);
    EXPECT_EQ(River()["damLevel"], 0);
    EXPECT_LT(River()["reservoir"].get<double>(), 0.01);
}

TEST_F(RiverTest, AValleyBuildingTwoUnitsUnderTheRiverExplodesAndTheDamDoesNot) {
    ASSERT_TRUE(BootInValley());
    Run("weather dry");
    const int dam = BuyDam();
    ASSERT_GE(dam, 0);
    Run("spawn Solar_Small 290 270");  // on the meadow beside the river
    json state = State();
    const int panel = static_cast<int>(state["buildings"].size()) - 1;
    const double base = state["buildings"][static_cast<size_t>(panel)]["position"][1].get<double>();
    ASSERT_LT(base + 2.0, kFloodHeight) << "a full river reaches it";
    // The surface stands at -2 + 7 × fill: just short of 2 units above the base, then 2 units above.
    const double reach = (base + 2.0 - kLowWater) / (kFloodHeight - kLowWater);
    Run(fmt::format("set river {:.4f}", reach - 0.005));
    Run("seconds 1");
    EXPECT_TRUE(Stands(State(), panel, "SolarTechnology"));
    Run(fmt::format("set river {:.4f}", reach + 0.001));
    Run("seconds 1");
    state = State();
    EXPECT_FALSE(Stands(state, panel, "SolarTechnology")) << "flooded";
    EXPECT_TRUE(Stands(state, dam, "BarragemTechnology")) << "the dam stands in the river";
    EXPECT_TRUE(HasNotice("Small Solar Panel was destroyed"));
}

TEST_F(RiverTest, AnOverfullDamBurstsItsWaveRunsDownTheValleyAndTheRiverEndsFullAlsoAcrossASave) {
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved during the wave" : "played through");
        ASSERT_TRUE(BootInValley());
        Run("weather dry");
        const int dam = BuyDam();
        ASSERT_GE(dam, 0);
        Run("spawn Solar_Small 345 285");            // upstream, on the central's raised ground
        Run("spawn Solar_Small 330 430 0 force");    // downstream, in the wave's way
        const int upstream = dam + 1, downstream = dam + 2;
        EXPECT_TRUE(LakeShown()) << "the reservoir behind the standing dam";
        // Past full: the level-0 dam bursts at once.
        Run("set river 0.2 1.05");
        Run("frames 2");
        EXPECT_EQ(Building(dam)["bursting"], true);
        Run("seconds 7");  // 3 s of effects, then the wave runs 30 units a second from the dam
        EXPECT_FALSE(LakeShown()) << "its water is the wave now, not a lake sliding down the valley";
        json state = State();
        EXPECT_FALSE(Stands(state, downstream, "SolarTechnology")) << "the wave passed it";
        EXPECT_TRUE(Stands(state, upstream, "SolarTechnology")) << "upstream of the dam";
        EXPECT_EQ(state["river"]["locked"], true);
        const double during = state["river"]["fill"].get<double>();
        EXPECT_LT(during, 0.5);
        if (saved) {
            Run("save");
            engine::Engine::Reset();
            ASSERT_TRUE(Boot());
            Run("seconds 0.5");
        } else {
            Run("seconds 2");
            EXPECT_EQ(River()["fill"], during) << "the river waits for the wave";
            for (int i = 0; i < 300 && River()["locked"] == true; ++i) Run("seconds 0.1");
        }
        state = State();
        // Full, less what the few seconds of dry weather since took (the reload's loading screen: 1/150 a second).
        EXPECT_NEAR(state["river"]["fill"].get<double>(), 1.0, 0.03);
        EXPECT_EQ(state["river"]["damLevel"], -1);
        EXPECT_EQ(state["river"]["locked"], false);
        Run("seconds 0.5");
        EXPECT_TRUE(HasNotice("Hydroelectric Dam was destroyed"));
        Run("seconds 5");
        state = State();
        EXPECT_EQ(IndexOf(state, "BarragemTechnology", 2), -1) << "the dam is removed";
        EXPECT_NE(IndexOf(state, "SolarTechnology", 2), -1) << "the upstream panel stands";
        engine::Engine::Reset();
    }
}

// The valley's weather goes on while the player is on the island: the same level model runs on the kept
// river, so its figures match a valley on screen to within a frame.
TEST_F(RiverTest, TheRiverAndTheReservoirRiseAndFallAsOnTheValleyWhileTheIslandIsShown) {
    struct Figures {
        double fill, reservoir;
    };
    std::vector<Figures> seen[2];
    for (const bool away : {false, true}) {
        SCOPED_TRACE(away ? "on the island" : "on the valley");
        ASSERT_TRUE(BootAndFlyToTheValley());
        Run("time 06:00");  // the forced weather lasts until midnight, past the end of the case
        Run("weather dry");
        ASSERT_GE(BuyDam(), 0);
        // A game loaded on the island scales the reservoir's rates as the valley's scene will.
        EXPECT_EQ(RiverController::keptReservoirScale, RiverController::kValleyReservoirScale);
        if (away) {
            ASSERT_NO_FATAL_FAILURE(Trip());
            ASSERT_EQ(River()["surface"], nullptr) << "the valley is not loaded";
        }
        struct Phase {
            const char* weather;
            const char* water;  // set river …
            double seconds;
        };
        for (const Phase& p : {Phase{"rain", "0 0.2", 10}, Phase{"storm", "0.1 0.3", 6}, Phase{"dry", "0.9 0.6", 10}}) {
            Run(fmt::format("weather {}", p.weather));
            ASSERT_NO_FATAL_FAILURE(UntilRaining(std::string_view(p.weather) != "dry"));
            Run(fmt::format("set river {}", p.water));
            Run(fmt::format("seconds {}", p.seconds));
            const json water = River();
            seen[away].push_back({water["fill"].get<double>(), water["reservoir"].get<double>()});
            // The dam's production follows the reservoir: 1,250 × one wheel × (fill + 0.1), the fill as it
            // stood at the production within the tick (at most a second of change before now).
            Ticks(1);
            const json s = State();
            const int dam = IndexOf(s, "BarragemTechnology", 2);  // the list's order changes with the map
            ASSERT_GE(dam, 0);
            EXPECT_NEAR(s["buildings"][static_cast<size_t>(dam)]["capacity"].get<double>(),
                        1250 * (s["river"]["reservoir"].get<double>() + 0.1), 1250 * 0.03)
                << p.weather;
        }
        engine::Engine::Reset();
        // The next case starts a new game, not the one just autosaved.
        for (const auto& saved : std::filesystem::directory_iterator(Folder() / "data")) std::filesystem::remove_all(saved.path());
    }
    ASSERT_EQ(seen[0].size(), 3u);
    ASSERT_EQ(seen[1].size(), 3u);
    // Rain: 10 s at 1/25 a second fill the river to 0.4; dry weather lowers it and the open dam feeds it.
    EXPECT_NEAR(seen[0][0].fill, 0.4, 0.005);
    EXPECT_GT(seen[0][0].reservoir, 0.2);
    EXPECT_LT(seen[0][2].reservoir, 0.6);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(seen[1][i].fill, seen[0][i].fill, 0.003);
        EXPECT_NEAR(seen[1][i].reservoir, seen[0][i].reservoir, 0.003);
    }
}

// A level-0 dam overfills while the player is on the island: it bursts there (its notice, the dam gone)
// and the valley comes back with its river full and no reservoir.
TEST_F(RiverTest, ADamThatOverfillsWhileTheIslandIsShownBurstsAndTheRiverIsFullOnTheReturn) {
    ASSERT_TRUE(BootAndFlyToTheValley());
    Run("time 06:00");
    ASSERT_GE(BuyDam(), 0);
    ASSERT_NO_FATAL_FAILURE(Trip());
    Run("weather rain");  // the river stays full after the burst
    ASSERT_NO_FATAL_FAILURE(UntilRaining(true));
    Run("set river 0.2 1.05");
    Run("frames 2");
    const int dam = IndexOf(State(), "BarragemTechnology", 2);
    ASSERT_GE(dam, 0);
    EXPECT_EQ(Building(dam)["bursting"], true);
    EXPECT_EQ(River()["locked"], false) << "the wall breaks after its effects";
    Run("seconds 5");
    EXPECT_EQ(River()["locked"], true) << "the wave runs";
    for (int i = 0; i < 300 && !HasNotice("Hydroelectric Dam was destroyed"); ++i) Run("seconds 0.1");
    EXPECT_TRUE(HasNotice("Hydroelectric Dam was destroyed"));
    Run("seconds 6");
    json s = State();
    EXPECT_EQ(IndexOf(s, "BarragemTechnology", 2), -1) << "the dam is removed";
    EXPECT_EQ(s["river"]["damLevel"], -1);
    EXPECT_EQ(s["river"]["reservoir"], 0.0);
    EXPECT_EQ(s["river"]["fill"], 1.0);

    ASSERT_NO_FATAL_FAILURE(Trip());
    Run("frames 2");
    EXPECT_NEAR(River()["surface"].get<double>(), kFloodHeight, 0.05) << "the river in full flood";
}

TEST_F(RiverTest, AWaterWheelFloatsTiedToBothBanksAndReloadsWithTheSameRopesWithoutASearch) {
    ASSERT_TRUE(BootInValley());
    Run("weather dry");
    Run("camera 266 300 60");  // over the river
    Run("seconds 0.5");
    const int wheel = BuyWheel();
    ASSERT_GE(wheel, 0);
    Run("seconds 3");  // one probe a frame
    json b = Building(wheel);
    EXPECT_EQ(b["bankSearches"], 1);
    const json anchors = b["anchors"];
    ASSERT_FALSE(anchors["left"].is_null() || anchors["right"].is_null() || anchors["box"].is_null()) << anchors.dump();
    const double x = b["position"][0].get<double>();
    EXPECT_LT(anchors["left"][0].get<double>(), x - 5);
    EXPECT_GT(anchors["right"][0].get<double>(), x + 5);
    EXPECT_EQ(anchors["box"], anchors["right"]) << "the connection box stands where the right rope ends";
    for (const char* side : {"left", "right"})
        EXPECT_GT(anchors[side][1].get<double>(), River()["surface"].get<double>()) << side << ": a bank above the water";
    EXPECT_NEAR(b["position"][1].get<double>(), River()["surface"].get<double>(), 0.01) << "it floats";

    // The river rises, even at once: the wheel rides it (it is not flooded), the box stays on its bank.
    Run("set river 0.5");
    Run("frames 2");
    b = Building(wheel);
    EXPECT_NEAR(b["position"][1].get<double>(), River()["surface"].get<double>(), 0.01);
    EXPECT_GT(b["health"].get<double>(), 90.0) << "not flooded";
    EXPECT_NE(b["health"], 999.0) << "not flooded";
    EXPECT_EQ(b["anchors"], anchors);

    Run("save");
    engine::Engine::Reset();
    ASSERT_TRUE(Boot());  // in the valley, where it was saved
    const int loaded = IndexOf(State(), "WaterWheelTechnology", 2);
    ASSERT_GE(loaded, 0);
    Run("seconds 1");
    b = Building(loaded);
    EXPECT_EQ(b["anchors"], anchors);
    EXPECT_EQ(b["bankSearches"], 0) << "the saved anchors, not a new search";
    for (const char* line : {"rope1", "rope2", "cable"}) EXPECT_EQ(b["lines"][line].size(), 2u) << line;
}

}  // namespace

// A water wheel cabled through a substation to the valley's central at level 9, where both open, after a
// number of Grid Contracts levels bought in the Upgrades list (one technology for both centrals).
struct ValleySale {
    int gridContracts;
    double soldIn10Ticks;
    bool toldFull;
};

class ValleySaleTest : public RiverTest, public ::testing::WithParamInterface<ValleySale> {};

TEST_P(ValleySaleTest, AWheelThroughASubstationSellsAtTheValleysCentralOrThePlayerIsTold) {
    const ValleySale c = GetParam();
    ASSERT_TRUE(BootInValley());
    Run("weather dry");
    Run("camera 266 300 60");  // over the river
    Run("seconds 0.5");
    const int wheel = BuyWheel(9);
    ASSERT_GE(wheel, 0);
    Run("spawn Transformator_Substation");
    const json s = State();
    const int substation = s["buildings"].back()["index"].get<int>(), central = IndexOf(s, "ElectricCentral", 2);
    ASSERT_GE(central, 0);

    Run("set money 2000000");
    Run("press MenuFrame/SafeArea/LeftMenu/Mask/UpgradesButton");
    Run("seconds 1.1");
    for (int i = 0; i < c.gridContracts; ++i)
        Run("press WindowManager/UpgradesWindow/Panel/Scroll/Viewport/Content/Item_Upgrade_ElectricCentral");
    Run("press MenuFrame/SafeArea/LeftMenu/Mask/UpgradesButton");
    Run("seconds 1.1");
    ASSERT_EQ(State()["technologies"][static_cast<size_t>(GameManager::EnergyType::ElectricCentral)]["upgradeLevel"], c.gridContracts);

    // The second cable first, so that nothing waits in the substation while the player lays them.
    LinkThroughPanel(substation, central);
    LinkThroughPanel(wheel, substation);
    Ticks(3);
    EXPECT_EQ(HasNotice("receives more than it sells"), c.toldFull);
    const double before = State()["money"].get<double>();
    Ticks(10);
    EXPECT_DOUBLE_EQ(State()["money"].get<double>() - before, c.soldIn10Ticks);
    EXPECT_FALSE(Building(substation)["overloaded"].get<bool>());
    EXPECT_FALSE(HasNotice("overloaded"));
}

INSTANTIATE_TEST_SUITE_P(
    GridContracts, ValleySaleTest,
    ::testing::Values(ValleySale{0, 10 * 550.0, true},       // 550 a tick: the rest waits, and the player is told
                      ValleySale{1, 10 * 825.0, true},       // 550 × 1.5
                      ValleySale{8, 10 * 1250.0, false}));  // the model's player at level 9: 550 × 1.5⁸ ≈ 14,100
