// Map travel by helicopter, played as a player plays it: a tap on the heliport, its panel's Travel.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harbor/Porto.h"
#include "platform/Engine.h"
#include "platform/SceneServices.h"
#include "platform/Resources.h"
#include "support/Scenario.h"

namespace {

using nlohmann::json;

constexpr const char* kTravel = "press BuildingPanel/Panel/Windows/Strip/HomeWindow/Buttons/TravelToOtherMapButton";

// One look at the game during a trip.
struct Sample {
    double time = 0.0;
    int map = 0;
    bool safeToSave = false, tapsLocked = false;
    std::string phase;
};

class TravelTest : public Scenario {
protected:
    // The island's heliport beside the start land (building 2, after the two centrals).
    int BuildHeliport() {
        Run("spawn Heliporto 250 200");
        Run("frames 2");
        return IndexOf(State(), "Heliporto", 1);
    }
    // The heliport of the map on screen: its panel, then Travel (presses times in the same opening).
    void PressTravel(int presses = 1) {
        const int heliport = IndexOf(State(), "Heliporto", State()["currentMapIndex"].get<int>());
        ASSERT_GE(heliport, 0);
        ASSERT_TRUE(OpenPanel(heliport));
        for (int i = 0; i < presses; ++i) Run(kTravel);  // the panel is still closing: the button takes the press
    }
    // Steps a tenth of a second at a time until the trip is over, looking each time.
    std::vector<Sample> FollowTrip() {
        std::vector<Sample> samples;
        for (int i = 0; i < 400; ++i) {
            const json s = State();
            samples.push_back({s["time"].get<double>(), s["currentMapIndex"].get<int>(), s["safeToSave"].get<bool>(),
                               s["travel"]["tapsLocked"].get<bool>(), s["travel"]["phase"].get<std::string>()});
            if (!s["travel"]["inProgress"].get<bool>()) return samples;
            Run("seconds 0.1");
        }
        ADD_FAILURE() << "the trip did not end in 40 s";
        return samples;
    }
    void Trip(int presses = 1) {
        PressTravel(presses);
        FollowTrip();
    }
    static json Helicopter(const json& s, int map) {
        for (const json& h : s["travel"]["helicopters"])
            if (h["map"] == map) return h;
        return nullptr;
    }
    static const Sample* First(const std::vector<Sample>& samples, bool (*pred)(const Sample&)) {
        for (const Sample& s : samples)
            if (pred(s)) return &s;
        return nullptr;
    }
};

TEST_F(TravelTest, TheHeliportFliesToTheValleyAndBackWithSavingOffUntilThreeSecondsIntoTheLanding) {
    ASSERT_TRUE(Boot());
    const json start = State();
    ASSERT_EQ(start["currentMapIndex"], 1);
    const json islandView = start["camera"];
    BuildHeliport();

    // Two presses of Travel in one opening of the panel: one trip.
    PressTravel(2);
    EXPECT_NE(Error("save").find("not allowed"), std::string::npos) << "a save asked for during the trip writes nothing";
    const std::vector<Sample> there = FollowTrip();
    json s = State();
    EXPECT_EQ(s["travel"]["trips"], 1);
    EXPECT_EQ(s["currentMapIndex"], 2);

    const Sample* landing = First(there, [](const Sample& x) { return x.phase == "landing"; });
    const Sample* saving = First(there, [](const Sample& x) { return x.safeToSave; });
    ASSERT_NE(landing, nullptr);
    ASSERT_NE(saving, nullptr);
    EXPECT_NEAR(saving->time - landing->time, 3.0, 0.15) << "saving comes back 3 s after the landing starts";
    for (const Sample& x : there) {
        SCOPED_TRACE(x.time);
        if (&x < saving) {
            EXPECT_FALSE(x.safeToSave);
        }
        // Taps stay locked from the press until the landing starts.
        EXPECT_EQ(x.tapsLocked, &x < landing);
        if (x.phase == "takeoff" || x.phase == "covering") {
            EXPECT_EQ(x.map, 1);
        }
        if (&x >= landing) {
            EXPECT_EQ(x.map, 2);
        }
    }
    // The island's helicopter took off, the valley's came down; each has its one sound player.
    const json islandHeli = Helicopter(s, 1), valleyHeli = Helicopter(s, 2);
    ASSERT_FALSE(valleyHeli.is_null());
    EXPECT_EQ(valleyHeli["clip"], "SFX/Helicoptero/pousa");
    EXPECT_EQ(islandHeli["clip"], "SFX/Helicoptero/decola");
    Run("save");

    // On the valley: its central on screen, the view from the valley's spot.
    const json valleyView = s["camera"];
    EXPECT_EQ(valleyView["rotationY"], 150.0);
    EXPECT_EQ(valleyView["pitch"], -48.0);
    EXPECT_TRUE(s["buildings"][1]["screen"].is_array()) << "the valley's central is in view";
    EXPECT_TRUE(s["buildings"][0]["screen"].is_null()) << "the island's central is hidden";

    // Back to the island: the start view again; and once more to the valley: the same valley view.
    Trip();
    s = State();
    EXPECT_EQ(s["currentMapIndex"], 1);
    EXPECT_EQ(s["camera"], islandView) << "the island's pose is the start view";
    EXPECT_EQ(Helicopter(s, 1)["clip"], "SFX/Helicoptero/pousa");
    Trip();
    s = State();
    EXPECT_EQ(s["currentMapIndex"], 2);
    EXPECT_EQ(s["camera"], valleyView);
    EXPECT_EQ(s["travel"]["trips"], 3);
    for (const int map : {1, 2}) EXPECT_EQ(Helicopter(s, map)["sounds"], 1) << "map " << map << ": one sound player, reused";

    // The valley's helicopter ends on its pad with its rotors still.
    Run("seconds 12");
    const json down = Helicopter(State(), 2);
    EXPECT_EQ(down["flight"], "");
    EXPECT_EQ(down["rotorSpeed"], 0.0);
    EXPECT_NEAR(down["height"].get<double>(), State()["buildings"][static_cast<size_t>(IndexOf(State(), "Heliporto", 2))]["position"][1].get<double>() + 0.3, 0.01);
}

TEST_F(TravelTest, TheIslandBuysOneHeliportWhoseStartMarksTheGameAsHavingIt) {
    ASSERT_TRUE(Boot());
    Run("set level 8");
    Run("set money 1000000");
    const auto offered = [this] {
        Run("press MenuFrame/SafeArea/LeftMenu/Mask/BuildButton");
        Run("seconds 1.1");
        bool found = false;
        for (int i = 0; i < 30 && !found; ++i) {
            found = Run("widgets").find("Item_Heliporto") != std::string::npos;
            Run("scroll 960 540 -1");  // on down the list
        }
        Run("key escape");
        Run("seconds 1.1");
        return found;
    };
    EXPECT_FALSE(State()["hasHeliport"].get<bool>());
    EXPECT_TRUE(offered());
    BuildHeliport();
    EXPECT_TRUE(State()["hasHeliport"].get<bool>());
    EXPECT_FALSE(offered()) << "no second heliport on the island";

    // Saved and started again: the heliport loaded from the file marks it too.
    Run("save");
    engine::Engine::Reset();
    ASSERT_TRUE(Boot());
    EXPECT_TRUE(State()["hasHeliport"].get<bool>());
    EXPECT_EQ(IndexOf(State(), "Heliporto", 1), 2);

}

// The valley's scene is unreadable: the trip brings the player back to the island with an error, and
// nothing stays locked.
TEST_F(TravelTest, AValleyThatDoesNotLoadBringsThePlayerBackWithAnError) {
    ASSERT_TRUE(Boot());
    BuildHeliport();
    const json islandView = State()["camera"];
    // The game's content, but a broken valley scene.
    const std::filesystem::path assets = engine::Resources::Root();
    const std::filesystem::path copy = Folder() / "assets";
    std::filesystem::create_directories(copy / "Scenes");
    for (const auto& entry : std::filesystem::directory_iterator(assets))
        if (entry.path().filename() != "Scenes") std::filesystem::create_directory_symlink(entry.path(), copy / entry.path().filename());
    for (const auto& entry : std::filesystem::directory_iterator(assets / "Scenes"))
        if (entry.path().filename() != "valley.json") std::filesystem::create_symlink(entry.path(), copy / "Scenes" / entry.path().filename());
    std::ofstream(copy / "Scenes" / "valley.json") << "{ \"name\": \"valley\", \"objects\": [ { \"name\": ";
    engine::Resources::SetRoot(copy.string());
    Trip();
    const json s = State();
    EXPECT_EQ(s["currentMapIndex"], 1);
    EXPECT_TRUE(s["safeToSave"].get<bool>());
    EXPECT_FALSE(s["travel"]["tapsLocked"].get<bool>());
    EXPECT_EQ(s["camera"], islandView);
    EXPECT_TRUE(s["buildings"][0]["screen"].is_array()) << "the island's central is back in view";
    const std::string notices = s["notifications"].dump();
    EXPECT_NE(notices.find("The map could not be loaded"), std::string::npos) << notices;
    EXPECT_EQ(Helicopter(s, 1)["clip"], "SFX/Helicoptero/pousa") << "the island's helicopter lands again";
    Run("save");
    // The island works on: its trees are there to tap and its heliport opens its panel again.
    EXPECT_FALSE(s["clearing"]["map1"]["trees"]["standing"].is_null());
    EXPECT_TRUE(OpenPanel(IndexOf(s, "Heliporto", 1)));
}

TEST_F(TravelTest, AnIslandSolarChainKeepsSellingWhileThePlayerIsInTheValley) {
    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small 250 230");  // 2
    Run("spawn Solar_Small 262 236");          // 3
    Run("link 3 2");
    Run("link 2 0");
    BuildHeliport();                           // 4
    Ticks(2);
    double before = State()["money"].get<double>();
    Ticks(3);
    const double onIsland = State()["money"].get<double>() - before;
    ASSERT_GT(onIsland, 0.0);

    Trip();
    ASSERT_EQ(State()["currentMapIndex"], 2);
    before = State()["money"].get<double>();
    Ticks(3);
    const json s = State();
    EXPECT_DOUBLE_EQ(s["money"].get<double>() - before, onIsland) << "the same sales with the island out of sight";
    EXPECT_TRUE(s["buildings"][3]["screen"].is_null()) << "the island's panel is hidden in the valley";
}

// A plot bought and trees cleared on the island stay so across trips (a clearing under way goes on), and a
// game saved in the valley starts there again.
TEST_F(TravelTest, ASaveTakenInTheValleyReloadsInTheValleyWithTheIslandsPlotsAndClearingKept) {
    ASSERT_TRUE(Boot());
    Run("set money 1000000");
    BuildHeliport();
    const json islandView = State()["camera"];
    // A plot of the island's first ring, bought through its Unlock button.
    Run("camera 232 222 200 0 -60");
    Run("press MenuFrame/SafeArea/LeftMenu/Mask/LandButton");
    Run("frames 2");
    json plot;
    const json offered = State()["land"]["list"];
    for (const json& p : offered)
        if (p["shown"].get<bool>()) plot = p;
    ASSERT_FALSE(plot.is_null());
    Run(fmt::format("tap {:.1f} {:.1f}", plot["screen"][0].get<double>(), plot["screen"][1].get<double>()));
    Run("frames 2");
    const json islandLand = State()["land"];
    ASSERT_TRUE(islandLand["list"][plot["index"].get<size_t>()]["bought"].get<bool>());
    // One tree cleared, a second one's clearing under way when the player leaves.
    if (islandLand["mode"].get<bool>()) Run("press MenuFrame/SafeArea/LeftMenu/Mask/LandButton");
    Run("frames 2");
    for (int cleared = 0; cleared < 2; ++cleared) {
        const json nearest = State()["clearing"]["nearest"];
        json tree;
        for (const json& o : nearest)
            if (o["kind"] == "tree" && tree.is_null()) tree = o;
        ASSERT_FALSE(tree.is_null());
        Run(fmt::format("tap {:.1f} {:.1f}", tree["screen"][0].get<double>(), tree["screen"][1].get<double>()));
        Run("seconds 0.7");
        Run("press BuildingPanel/Panel/Windows/Strip/HomeWindow/Buttons/DestroyButton");
        Run(cleared == 0 ? "seconds 7" : "seconds 1");
    }
    const json clearing = State()["clearing"];
    ASSERT_EQ(clearing["slots"].size(), 1u);
    const int standing = clearing["map1"]["trees"]["standing"].get<int>();
    Run("camera 250 200 30 28 -48");  // the heliport in view again
    Run("frames 2");

    Trip();
    json s = State();
    ASSERT_EQ(s["currentMapIndex"], 2);
    EXPECT_EQ(s["land"]["map"], 2) << "the valley's plots are shown";
    Run("save");
    const json valleyView = s["camera"];

    engine::Engine::Reset();
    ASSERT_TRUE(Boot());
    s = State();
    EXPECT_EQ(s["currentMapIndex"], 2) << "the game goes on in the valley";
    EXPECT_EQ(s["camera"], valleyView);
    EXPECT_EQ(s["land"]["map"], 2);
    EXPECT_TRUE(s["buildings"][1]["screen"].is_array()) << "the valley's central is in view";
    EXPECT_GE(IndexOf(s, "Heliporto", 2), 0) << "the valley's heliport is listed";

    // Home again: the island's plot is still bought, its fences as they were.
    Trip();
    s = State();
    ASSERT_EQ(s["currentMapIndex"], 1);
    EXPECT_EQ(s["camera"], islandView);
    EXPECT_EQ(s["land"]["map"], 1);
    EXPECT_EQ(s["land"]["list"][plot["index"].get<size_t>()]["bought"], true);
    EXPECT_EQ(s["land"]["fencesShown"], islandLand["fencesShown"]);
    // The clearing's time ran on while away: the second tree is down too, and the first stayed down.
    Run("frames 2");
    s = State();
    EXPECT_EQ(s["clearing"]["map1"]["trees"]["standing"], standing - 1);
    EXPECT_TRUE(s["clearing"]["slots"].empty());
}

// An order at the harbor sails on while the player is in the valley and is delivered once they are back.
TEST_F(TravelTest, TheHarborsOrderGoesOnAcrossATrip) {
    ASSERT_TRUE(Boot());
    Run("set money 100000000");
    BuildHeliport();
    Porto* harbor = engine::SceneService<Porto>::Get();
    ASSERT_NE(harbor, nullptr);
    ASSERT_TRUE(harbor->ConfirmOrder({5000, 2500, 0, 0}));
    const json ordered = State();

    Trip();
    json s = State();
    ASSERT_EQ(s["currentMapIndex"], 2);
    const double away = s["time"].get<double>() - ordered["time"].get<double>();
    EXPECT_NEAR(s["harbor"]["arrivalIn"].get<double>(), ordered["harbor"]["arrivalIn"].get<double>() - away, 0.05);
    EXPECT_EQ(s["harbor"]["order"], ordered["harbor"]["order"]);
    // Loaded and sailing while the island is away.
    Run("seconds 120");
    EXPECT_TRUE(State()["ship"]["towardHarbor"].get<bool>());

    Trip();
    ASSERT_EQ(State()["currentMapIndex"], 1);
    Run(fmt::format("seconds {}", static_cast<int>(Porto::GetShipRealTripTime()) + 15));
    s = State();
    EXPECT_EQ(s["harbor"]["storage"], json({5000, 2500, 0, 0}));
    EXPECT_TRUE(s["harbor"]["order"].is_null());
}

}  // namespace
