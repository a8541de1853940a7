// The economy under the GameManager's tick routine: money every tick, the `ticks` command, buildings that
// explode in the middle of a phase, research from the first tick; and the real game booted headless.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/GameBoot.h"
#include "app/GameCommands.h"
#include "app/StateJson.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/EnergyTestUtil.h"
#include "platform/Console.h"
#include "platform/Time.h"
#include "platform/ui/Text.h"
#include "core/GameTest.h"

namespace {

using energytest::Bought;
using energytest::Link;
using GET = GenericEnergyTechnology;
using GM = GameManager;
using nlohmann::json;

class TickEconomyTest : public energytest::EconomyTest {
protected:
    // Runs one console line; the error line, or "" when it succeeded.
    std::string Run(const std::string& line) {
        std::string error;
        engine::Console::Execute(line, ctx, [&](std::string_view e) { error = e; });
        return error;
    }
    GameManager* StartGameManager() {
        auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        gm->text_Money = engine::GameObject::Create("Money")->AddComponent<engine::Text>();
        gm->text_Research = engine::GameObject::Create("Research")->AddComponent<engine::Text>();
        return gm;
    }
    // A small solar panel linked through a small transformer to the central: 50 a tick.
    struct Chain {
        ElectricCentral* central;
        GET* transformer;
        GenericEnergyProducer* panel;
    };
    static Chain SolarChain(glm::vec3 at) {
        Chain c{Bought<ElectricCentral>("ElectricCentral", at), Bought<GET>("Transformator_Small", at + glm::vec3(15, 0, 0)),
                Bought<GenericEnergyProducer>("Solar_Small", at + glm::vec3(30, 0, 0))};
        Link(c.panel, c.transformer);
        Link(c.transformer, c.central);
        return c;
    }
    Capture ctx;
};

TEST_F(TickEconomyTest, ASolarPanelThroughATransformerEarnsFiftyEveryTickOnScreenToo) {
    const Chain chain = SolarChain({0, 0, 0});
    GameManager* gm = StartGameManager();
    ASSERT_EQ(Run("ticks 1"), "");
    EXPECT_EQ(ctx.lines.back().rfind("1 ticks ended", 0), 0u) << ctx.lines.back();
    EXPECT_EQ(GM::Money, 20050.0f);
    EXPECT_EQ(gm->text_Money->text, "20.05K") << "the counter is rewritten every frame";
    EXPECT_FLOAT_EQ(chain.panel->Health, 99.8f);
    EXPECT_FLOAT_EQ(chain.transformer->Health, 99.8f);

    // Between two ticks: nothing changes until the next production phase.
    const json before = BuildStateJson();
    Step(3);
    json after = BuildStateJson();
    EXPECT_EQ(after["buildings"], before["buildings"]);
    EXPECT_EQ(after["money"], before["money"]);

    ASSERT_EQ(Run("ticks 4"), "");
    EXPECT_EQ(GM::Money, 20250.0f);
    EXPECT_EQ(gm->text_Money->text, "20.25K");
    after = BuildStateJson();
    const json& t = after["buildings"][1];
    EXPECT_EQ(t["record"], "Transformator_Small");
    EXPECT_FLOAT_EQ(t["health"].get<float>(), 99.0f);
    EXPECT_EQ(t["energyReceived"], 0.0);
    EXPECT_EQ(t["totalEnergyReceived"], 250.0);
    EXPECT_EQ(t["totalEnergySent"], 250.0);
    EXPECT_EQ(t["capacity"], 100.0);
    EXPECT_EQ(after["buildings"][0]["totalEnergySold"], 250.0);
    EXPECT_EQ(after["buildings"][0]["capacity"], 50.0) << "the central sold 50 of its 550";
    EXPECT_EQ(after["buildings"][2]["totalEnergyProduced"], 250.0);
    EXPECT_EQ(after["buildings"][2]["capacity"], 50.0);

    EXPECT_EQ(Run("ticks 0"), "");
    EXPECT_EQ(Run("ticks -1"), "error: ticks: N must be from 0 to 1000000, got '-1'");
    EXPECT_EQ(Run("ticks many"), "error: ticks: N must be a whole number, got 'many'");
}

TEST_F(TickEconomyTest, TicksAreCountedOnlyWhenTheyRun) {
    LoadGame::LoadingGame = true;
    SolarChain({0, 0, 0});
    StartGameManager();
    const std::string error = Run("ticks 1");
    EXPECT_EQ(error.rfind("error: ticks: 0 of 1 ticks ended", 0), 0u) << error;
    EXPECT_EQ(GM::Money, 20000.0f);
    LoadGame::LoadingGame = false;
    EXPECT_EQ(Run("ticks 2"), "");
    EXPECT_EQ(GM::Money, 20100.0f);
}

TEST_F(TickEconomyTest, AResearchCenterYieldsPointsFromTheFirstTickWithoutEnergyBuildings) {
    Bought<GenericResearch>("ResearchCenter_Big");
    StartGameManager();
    ASSERT_EQ(Run("ticks 1"), "");
    EXPECT_EQ(GM::Research, 45.0f);
    EXPECT_EQ(GM::totalResearch, 45.0f);
}

// Doomed transformers fill the list between the chains; each holds a stock far over its capacity and
// explodes at its first transfer, so buildings leave the list all through the transport phase and the sale
// phase of the same and the next tick.
TEST_F(TickEconomyTest, BuildingsExplodingInTheMiddleOfAPhaseNeitherStallNorBreakTheTick) {
    const Chain first = SolarChain({0, 0, 0});
    std::vector<engine::Ref<engine::GameObject>> doomed;
    for (int i = 0; i < 40; ++i) {
        auto* t = Bought<GET>("Transformator_Small", {10.0f * static_cast<float>(i), 0, 60});
        t->Health = 0.5f;
        t->ReceiveEnergy(5000);
        doomed.emplace_back(t->gameObject());
        if (i == 20) SolarChain({0, 0, 120});
    }
    GET* lastInList = Bought<GET>("Transformator_Small", {0, 0, 200});
    lastInList->ReceiveEnergy(10);
    StartGameManager();

    ASSERT_EQ(Run("ticks 2"), "");
    for (const auto& d : doomed) EXPECT_FALSE(d) << "every doomed transformer exploded and left";
    EXPECT_EQ(GM::GameBuildings.size(), 7u);
    for (const auto& b : GM::GameBuildings) EXPECT_TRUE(b);
    EXPECT_GT(lastInList->TotalEnergyReceived, 10.0f) << "the building after them in the list still had its turns";

    // The chains lost nothing: what the panels sent was sold or is on its way.
    ASSERT_EQ(Run("ticks 3"), "");
    float sent = 0, arrived = 0;
    for (const auto& ref : GM::GameBuildings) {
        if (auto* panel = dynamic_cast<GenericEnergyProducer*>(ref.Get())) sent += panel->TotalEnergySent;
        if (auto* central = dynamic_cast<ElectricCentral*>(ref.Get()))
            arrived += central->TotalEnergySold + central->EnergyReceived;
        else if (auto* node = dynamic_cast<GET*>(ref.Get()); node && node != lastInList)
            arrived += node->EnergyReceived;
    }
    EXPECT_FLOAT_EQ(arrived, sent);
    EXPECT_FLOAT_EQ(sent, 2 * 5 * 50.0f);
    // And from now on both chains earn their 50 each, every tick.
    const float money = GM::Money;
    ASSERT_EQ(Run("ticks 2"), "");
    EXPECT_EQ(GM::Money - money, 200.0f);
    EXPECT_EQ(first.transformer->EnergyReceived, 0.0f);
}

TEST_F(TickEconomyTest, ThePanelsRepairAndSellButtonsFromTheConsole) {
    const Chain chain = SolarChain({0, 0, 0});
    Step();
    chain.transformer->Health = 50;
    ASSERT_EQ(Run("repair 1"), "");
    EXPECT_EQ(ctx.lines.back(), "repaired 1: health 55");
    EXPECT_EQ(GM::Money, 19950.0f) << "5 % of the small transformer's 1000";
    chain.transformer->Health = 100;
    ASSERT_EQ(Run("repair 1"), "");
    EXPECT_EQ(GM::Money, 19950.0f) << "full health costs nothing";
    GameManagerClasses::EnableAutoRepair(chain.transformer->build);  // unlocked: the button switches it
    ASSERT_EQ(Run("repair 1"), "");
    EXPECT_EQ(ctx.lines.back(), "automatic repair of 1 off");
    ASSERT_EQ(Run("repair 1"), "");
    EXPECT_TRUE(chain.transformer->AutoRepairEnabled);
    EXPECT_EQ(Run("repair 0"), "error: repair: building 0 cannot be repaired");

    chain.central->ReceiveEnergy(700.5f);
    ASSERT_EQ(Run("sell 0"), "");
    EXPECT_EQ(GM::Money, 20650.0f);
    EXPECT_EQ(Run("sell 1"), "error: sell: building 1 is not an electric central");
}

// ---------------------------------------------------------------------------------------------------
// The real game

class GameEndToEndTest : public TickEconomyTest {
protected:
    json State() {
        ctx.lines.clear();
        EXPECT_EQ(Run("state"), "");
        return ctx.lines.empty() ? json() : json::parse(ctx.lines.back());
    }
    // The index of the island's central in the state's building list.
    static int IslandCentral(const json& state) {
        for (const json& b : state["buildings"])
            if (b["class"] == "ElectricCentral" && b["map"] == 1) return b["index"].get<int>();
        return -1;
    }
};

TEST_F(GameEndToEndTest, TheBootedGameEarnsMoneyFromASolarPanelLinkedThroughATransformer) {
    RegisterGameCommands();
    ASSERT_TRUE(BootGame());
    ASSERT_EQ(Run("frames 2"), "");
    const int central = IslandCentral(State());
    ASSERT_GE(central, 0) << "the island has its central";
    ASSERT_EQ(Run("spawn Transformator_Small"), "");
    const int transformer = static_cast<int>(GM::GameBuildings.size()) - 1;
    ASSERT_EQ(Run("spawn Solar_Small"), "");
    const int panel = transformer + 1;
    ASSERT_EQ(Run(fmt::format("link {} {}", panel, transformer)), "");
    ASSERT_EQ(Run(fmt::format("link {} {}", transformer, central)), "");

    ASSERT_EQ(Run("ticks 1"), "");
    json state = State();
    EXPECT_EQ(state["money"], 20050.0);
    EXPECT_EQ(state["moneyText"], "20.05K");
    ASSERT_EQ(Run("ticks 2"), "");
    state = State();
    EXPECT_EQ(state["money"], 20150.0);
    EXPECT_EQ(state["moneyText"], "20.15K");
    const json& t = state["buildings"][static_cast<size_t>(transformer)];
    EXPECT_EQ(t["totalEnergyReceived"], 150.0);
    EXPECT_EQ(t["totalEnergySent"], 150.0);
    EXPECT_EQ(t["energyReceived"], 0.0);
    EXPECT_EQ(t["capacity"], 100.0);
    EXPECT_FLOAT_EQ(t["health"].get<float>(), 99.4f);
    EXPECT_EQ(state["buildings"][static_cast<size_t>(central)]["totalEnergySold"], 150.0);
    EXPECT_EQ(state["buildings"][static_cast<size_t>(panel)]["totalEnergyProduced"], 150.0);
}

}  // namespace
