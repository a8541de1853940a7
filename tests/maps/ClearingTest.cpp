// Clearing trees and rocks: tapped, paid for on their panel's Destroy, counted down, gone for good.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <utility>

#include "maps/LoadGame.h"
#include "maps/RockTreeData.h"
#include "persistence/CheckGameOver.h"
#include "persistence/SaveContext.h"
#include "platform/Engine.h"
#include "platform/ui/Image.h"
#include "support/Scenario.h"
#include "ui/UIPanelItem.h"

namespace {

using nlohmann::json;

constexpr const char* kDestroy = "press BuildingPanel/Panel/Windows/Strip/HomeWindow/Buttons/DestroyButton";

class ClearingTest : public Scenario {
protected:
    // The first ring of plots bought (trees on land not bought yet take no taps), and the camera high over
    // the start area.
    void OverTheWoods() {
        Run("camera 232 222 200 0 -60");
        Run("frames 2");
        const double money = State()["money"].get<double>();
        Run("set money 1000000");
        for (int bought = 0; bought < 12; ++bought) {
            Run("press MenuFrame/SafeArea/LeftMenu/Mask/LandButton");
            Run("frames 2");
            json plot;
            const json land = State()["land"];
            for (const json& p : land["list"])
                if (p["shown"].get<bool>() && p["price"].get<int>() < 5000) plot = p;
            if (plot.is_null()) break;
            Run(fmt::format("tap {:.1f} {:.1f}", plot["screen"][0].get<double>(), plot["screen"][1].get<double>()));
            Run("frames 2");
        }
        if (State()["land"]["mode"].get<bool>()) Run("press MenuFrame/SafeArea/LeftMenu/Mask/LandButton");
        Run(fmt::format("set money {}", money));
        Run("frames 2");
    }
    json Clearing() { return State()["clearing"]; }
    // The n-th nearest standing object of a kind on screen (null when there is none).
    json Nearest(const char* kind, int n = 0) {
        const json nearest = Clearing()["nearest"];
        for (const json& o : nearest)
            if (o["kind"] == kind && n-- == 0) return o;
        return nullptr;
    }
    // A tap on it, the panel's Destroy.
    void Clear(const json& object) {
        ASSERT_FALSE(object.is_null());
        Run(fmt::format("tap {:.1f} {:.1f}", object["screen"][0].get<double>(), object["screen"][1].get<double>()));
        Run("seconds 0.7");
        Run(kDestroy);
        Run("seconds 1");  // the panel closes, and taps wait for it
    }
    static int Slots(const json& clearing, const char* kind) {
        int n = 0;
        for (const json& s : clearing["slots"]) n += s["tree"].get<bool>() == (std::string(kind) == "tree");
        return n;
    }
};

TEST_F(ClearingTest, EachTreeCostsMoreAndTakesLongerAndTwoAtOnceIsTheLimit) {
    ASSERT_TRUE(Boot());
    // A panel and a transformer (not linked: no money comes in), so that spending the last money is no
    // game over.
    Run("spawn Transformator_Small");
    Run("spawn Solar_Small");
    OverTheWoods();
    Run("set money 205");
    json c = Clearing();
    ASSERT_EQ(c["map1"]["trees"]["price"], 205.0);
    const int standing = c["map1"]["trees"]["standing"].get<int>();

    Clear(Nearest("tree"));
    c = Clearing();
    EXPECT_EQ(State()["money"], 0.0) << "exactly the price";
    ASSERT_EQ(c["slots"].size(), 1u);
    EXPECT_EQ(c["slots"][0]["total"], 5.0);
    EXPECT_EQ(c["map1"]["trees"]["inClearing"], 1);
    EXPECT_EQ(c["map1"]["trees"]["price"], 287.0);
    EXPECT_EQ(c["map1"]["trees"]["time"], 7.0);

    Run("set money 100000");
    Clear(Nearest("tree", 1));
    c = Clearing();
    ASSERT_EQ(Slots(c, "tree"), 2);
    EXPECT_EQ(c["slots"][1]["total"], 7.0);
    EXPECT_EQ(State()["money"], 100000.0 - 287.0);

    // A third tree (before the first is done) is refused and costs nothing; a rock still starts.
    Clear(Nearest("tree", 2));
    c = Clearing();
    EXPECT_EQ(Slots(c, "tree"), 2);
    EXPECT_EQ(c["map1"]["trees"]["price"], 369.0);
    EXPECT_EQ(State()["money"], 100000.0 - 287.0);
    Run("key escape");  // the refused tree's panel stays open until closed
    Run("seconds 1");
    Clear(Nearest("rock"));
    c = Clearing();
    EXPECT_EQ(Slots(c, "rock"), 1);
    EXPECT_EQ(State()["money"], 100000.0 - 287.0 - 340.0);

    // Time up: both trees are gone and their slots free.
    Run("seconds 8");
    c = Clearing();
    EXPECT_EQ(c["map1"]["trees"]["standing"], standing - 2);
    EXPECT_EQ(c["map1"]["trees"]["inClearing"], 0);
    EXPECT_EQ(Slots(c, "tree"), 0);
    EXPECT_EQ(c["map1"]["trees"]["price"], 369.0) << "the next one still costs more";
}

TEST_F(ClearingTest, AClearedTreeStaysGoneAndACountdownGoesOnAfterASaveAndARestart) {
    ASSERT_TRUE(Boot());
    OverTheWoods();
    Run("set money 100000");
    const json first = Nearest("tree");
    Clear(first);
    Run("seconds 6");
    const json second = Nearest("tree");
    Clear(second);
    Run("seconds 1");
    json before = Clearing();
    ASSERT_EQ(before["slots"].size(), 1u);
    Run("save");

    engine::Engine::Reset();
    ASSERT_TRUE(Boot());
    Run("frames 2");
    json after = Clearing();
    EXPECT_EQ(after["map1"]["trees"]["standing"], before["map1"]["trees"]["standing"]);
    ASSERT_EQ(after["slots"].size(), 1u) << "the second tree is still being cleared";
    EXPECT_EQ(after["slots"][0]["index"], second["index"]);
    EXPECT_EQ(after["map1"]["trees"]["price"], before["map1"]["trees"]["price"]);
    Run("seconds 8");
    after = Clearing();
    EXPECT_EQ(after["map1"]["trees"]["standing"], before["map1"]["trees"]["standing"].get<int>() - 1);
    EXPECT_TRUE(after["slots"].empty());
}

TEST_F(ClearingTest, ATreeRefusesBuildingUntilItIsCleared) {
    ASSERT_TRUE(Boot());
    OverTheWoods();
    Run("set money 100000");
    const json tree = Nearest("tree");
    ASSERT_FALSE(tree.is_null());
    const json at = tree["position"];
    const std::string spawn = fmt::format("spawn Solar_Small {:.2f} {:.2f}", at[0].get<double>(), at[2].get<double>());
    EXPECT_NE(Error(spawn).find("Too close to a tree"), std::string::npos);
    Clear(tree);
    Run("seconds 6");
    EXPECT_EQ(Clearing()["slots"].size(), 0u);
    Run(spawn);
}

// A tapped tree or rock shows its own picture and outline on its panel, not the panel's stand-in bolt.
TEST_F(ClearingTest, ATreeAndARockShowTheirOwnPicturesOnTheirPanel) {
    ASSERT_TRUE(Boot());
    OverTheWoods();
    for (const auto& [kind, picture] : {std::pair{"tree", "Tree"}, {"rock", "Rock"}}) {
        SCOPED_TRACE(kind);
        const json object = Nearest(kind);
        ASSERT_FALSE(object.is_null());
        Run(fmt::format("tap {:.1f} {:.1f}", object["screen"][0].get<double>(), object["screen"][1].get<double>()));
        Run("seconds 0.7");
        ASSERT_FALSE(State()["panel"].is_null());
        const UIPanelItem* panel = engine::FindObjectOfType<UIPanelItem>();
        ASSERT_NE(panel, nullptr);
        ASSERT_FALSE(panel->itemIcon.empty());
        for (const engine::Ref<engine::Image>& icon : panel->itemIcon) {
            ASSERT_TRUE(icon && icon->sprite());
            EXPECT_EQ(icon->sprite()->name, picture);
        }
        for (const engine::Ref<engine::Image>& outline : panel->itemOutlineIcon) {
            ASSERT_TRUE(outline && outline->sprite());
            EXPECT_TRUE(outline->enabled());
            EXPECT_EQ(outline->sprite()->name, std::string("outline_") + picture);
        }
        Run("key escape");
        Run("seconds 0.6");
    }
}

// A restart after a game over is a new game for the clearing too: a map whose counts stayed at the limit
// while its slots were freed could never clear that kind again, and the prices would stay raised.
TEST_F(ClearingTest, ARestartAfterAGameOverStartsClearingAfresh) {
    ASSERT_TRUE(Boot());
    Run("spawn Solar_Small");  // a producer and no transformer: short of money, the game is lost
    OverTheWoods();
    Run("set money 100000");
    Clear(Nearest("tree"));
    Clear(Nearest("tree", 1));
    ASSERT_EQ(Clearing()["map1"]["trees"]["inClearing"], 2);
    Run("set money 500");
    CheckGameOver::Check();  // as after any spending
    Run("frames 2");
    ASSERT_FALSE(State()["gameOver"].is_null());
    Run("press GameOver/Window/Restart");
    console.context().RunUntil([] { return !LoadGame::LoadingGame; }, 60 * 60);
    const json c = Clearing();
    EXPECT_TRUE(c["slots"].empty());
    for (const char* kind : {"trees", "rocks"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(c["map1"][kind]["inClearing"], 0);
        EXPECT_EQ(c["map1"][kind]["time"], 5.0);
        EXPECT_EQ(c["map2"][kind]["time"], 100.0);
    }
    EXPECT_EQ(c["map1"]["trees"]["price"], 205.0);
    EXPECT_EQ(c["map1"]["trees"]["standing"], 420) << "every tree stands again";
}

// What a file says of the clearing is checked against the map: a slot must name one of its objects with a
// time left within its whole time, the counts are those of the slots, and standing flags of another
// length (another scenery) leave every tree and rock standing.
TEST_F(ClearingTest, ASavedClearingIsCheckedAgainstTheMap) {
    ASSERT_TRUE(Boot());
    const int trees = Clearing()["map1"]["trees"]["standing"].get<int>();
    using RTD = RockTreeData;
    RTD::SaveState saved;
    saved.map1.head = {2, 2, 1.8f, 1.8f};  // counts that the slots do not bear out
    saved.map1.removing = {RTD::RemovingData{trees + 5, true, 3.0f, 5.0f},  // no such tree
                           RTD::RemovingData{2, true, 3.0f, 5.0f},          // a sound one
                           RTD::RemovingData{4, false, 6.0f, 5.0f},         // more time left than in all
                           RTD::RemovingData{}};
    saved.map1.standing.assign(3, false);  // not this island's scenery
    const std::vector<SO_Base*> items;
    saved.Give(SaveContext{items});
    Run("frames 2");
    const json c = Clearing();
    ASSERT_EQ(c["slots"].size(), 1u) << c["slots"].dump();
    EXPECT_EQ(c["slots"][0]["index"], 2);
    EXPECT_EQ(c["map1"]["trees"]["inClearing"], 1);
    EXPECT_EQ(c["map1"]["rocks"]["inClearing"], 0);
    EXPECT_EQ(c["map1"]["trees"]["standing"], trees);
    Run("seconds 4");
    EXPECT_EQ(Clearing()["map1"]["trees"]["standing"], trees - 1) << "the sound clearing ends";
}

// A tree on land not bought yet takes no tap (nor a collider); once its plot is bought it does.
TEST_F(ClearingTest, OnlyTreesOnBoughtLandCanBeTapped) {
    ASSERT_TRUE(Boot());
    Run("camera 232 222 200 0 -60");
    Run("frames 2");
    const auto onUnboughtPlot = [](const json& land, const json& object) {
        for (const json& p : land["list"])
            if (!p["bought"].get<bool>() && std::abs(object["position"][0].get<double>() - p["centre"][0].get<double>()) <= 30.0 &&
                std::abs(object["position"][2].get<double>() - p["centre"][1].get<double>()) <= 30.0)
                return true;
        return false;
    };
    const json before = State();
    for (const json& o : before["clearing"]["nearest"]) EXPECT_FALSE(onUnboughtPlot(before["land"], o)) << o.dump();
    OverTheWoods();
    const json after = State();
    int onNewLand = 0;
    for (const json& o : after["clearing"]["nearest"]) {
        EXPECT_FALSE(onUnboughtPlot(after["land"], o)) << o.dump();
        onNewLand += onUnboughtPlot(before["land"], o);
    }
    EXPECT_GT(onNewLand, 0) << "trees of the plots just bought take taps";
}

}  // namespace
