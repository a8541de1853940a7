// The economy under the GameManager's tick routine: money every tick, the `ticks` command, buildings that
// explode in the middle of a phase, research from the first tick; and the real game booted headless.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "core/GameState.h"
#include "platform/Console.h"
#include "platform/Time.h"
#include "platform/ui/Text.h"
#include "support/ConsoleCapture.h"
#include "support/EnergyTestUtil.h"
#include "support/Scenario.h"

namespace {

using energytest::Bought;
using energytest::Link;
using GET = GenericEnergyTechnology;
using GM = GameManager;
using nlohmann::json;

// Each test buys and links its buildings first, starts a GameManager where ticks are needed, then
// drives it with console commands and reads the results from GameManager's static counters, the
// building objects or GameState's JSON. The expected sums rest on a start of 20000 money and on
// Bought taking none of it.
class TickEconomyTest : public energytest::EconomyTest {
protected:
    GameManager* StartGameManager() {
        auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        // Both counters are attached before a frame can run, because the manager rewrites the
        // money text every frame.
        gm->text_Money = engine::GameObject::Create("Money")->AddComponent<engine::Text>();
        gm->text_Research = engine::GameObject::Create("Research")->AddComponent<engine::Text>();
        return gm;
    }
    // A small solar panel linked through a small transformer to the central: 50 a tick.
    struct Chain {
        // Plain pointers into the scene that own nothing: they hold only while the building
        // stands.
        ElectricCentral* central;
        GET* transformer;
        GenericEnergyProducer* panel;
    };
    static Chain SolarChain(glm::vec3 at) {
        // Braces evaluate their elements from left to right, so the buildings enter the list as
        // central, transformer, panel. The tests rely on this when they use 0, 1 and 2 as JSON
        // indices and as console arguments.
        Chain c{Bought<ElectricCentral>("ElectricCentral", at), Bought<GET>("Transformator_Small", at + glm::vec3(15, 0, 0)),
                Bought<GenericEnergyProducer>("Solar_Small", at + glm::vec3(30, 0, 0))};
        // Links run from the giver to the taker, so energy flows from panel to transformer to
        // central.
        Link(c.panel, c.transformer);
        Link(c.transformer, c.central);
        return c;
    }
    ConsoleCapture console;
};

TEST_F(TickEconomyTest, ASolarPanelThroughATransformerEarnsFiftyEveryTickOnScreenToo) {
    const Chain chain = SolarChain({0, 0, 0});
    GameManager* gm = StartGameManager();
    const std::string ended = console.Run("ticks 1");
    // rfind with position 0 tests for a prefix, which leaves the rest of the message free to
    // change.
    EXPECT_EQ(ended.rfind("1 ticks ended", 0), 0u) << ended;
    // One tick is enough for money to arrive: production, both hops and the sale all fit in it.
    EXPECT_EQ(GM::Money, 20050.0f);
    EXPECT_EQ(gm->text_Money->text, "20.05K") << "the counter is rewritten every frame";
    // Each tick wears a building by 0.2, which binary floats cannot hold exactly, hence the
    // tolerant comparison; the money sums are whole numbers and compare exactly.
    EXPECT_FLOAT_EQ(chain.panel->Health, 99.8f);
    EXPECT_FLOAT_EQ(chain.transformer->Health, 99.8f);

    // Between two ticks: nothing changes until the next production phase.
    const json before = GameState::Build();
    Step(3);
    json after = GameState::Build();
    EXPECT_EQ(after["buildings"], before["buildings"]);
    EXPECT_EQ(after["money"], before["money"]);

    console.Run("ticks 4");
    // Five ticks in all, 5 × 50 = 250 on top of 20000.
    EXPECT_EQ(GM::Money, 20250.0f);
    EXPECT_EQ(gm->text_Money->text, "20.25K");
    after = GameState::Build();
    const json& t = after["buildings"][1];
    EXPECT_EQ(t["record"], "Transformator_Small");
    EXPECT_FLOAT_EQ(t["health"].get<float>(), 99.0f);
    // Nothing stays behind in the transformer, so its received and sent totals below must agree.
    EXPECT_EQ(t["energyReceived"], 0.0);
    EXPECT_EQ(t["totalEnergyReceived"], 250.0);
    EXPECT_EQ(t["totalEnergySent"], 250.0);
    EXPECT_EQ(t["capacity"], 100.0);
    EXPECT_EQ(after["buildings"][0]["totalEnergySold"], 250.0);
    EXPECT_EQ(after["buildings"][0]["capacity"], 50.0) << "the central sold 50 of its 550";
    EXPECT_EQ(after["buildings"][2]["totalEnergyProduced"], 250.0);
    EXPECT_EQ(after["buildings"][2]["capacity"], 50.0);

    console.Run("ticks 0");
    EXPECT_EQ(console.Error("ticks -1"), "error: ticks: N must be from 0 to 1000000, got '-1'");
    EXPECT_EQ(console.Error("ticks many"), "error: ticks: N must be a whole number, got 'many'");
    // A count the command could not run in its frames is refused before any frame runs.
    const uint64_t frame = engine::Time::frameCount();
    // One million passes the range check tested above, so this reaches the second check, on the
    // frames the run would need.
    const std::string tooMany = console.Error("ticks 1000000");
    EXPECT_EQ(tooMany.rfind("error: ticks: 1000000 ticks of about ", 0), 0u) << tooMany;
    EXPECT_NE(tooMany.find("split longer runs"), std::string::npos) << tooMany;
    EXPECT_EQ(engine::Time::frameCount(), frame);
}

TEST_F(TickEconomyTest, TicksAreCountedOnlyWhenTheyRun) {
    // While this flag is set no tick ends, and the command must report that as an error instead of
    // claiming success.
    LoadGame::LoadingGame = true;
    SolarChain({0, 0, 0});
    StartGameManager();
    const std::string error = console.Error("ticks 1");
    EXPECT_EQ(error.rfind("error: ticks: 0 of 1 ticks ended", 0), 0u) << error;
    EXPECT_EQ(GM::Money, 20000.0f);
    LoadGame::LoadingGame = false;
    // The refused run leaves no tick owed: exactly two are paid, 2 × 50 on 20000.
    console.Run("ticks 2");
    EXPECT_EQ(GM::Money, 20100.0f);
}

TEST_F(TickEconomyTest, AResearchCenterYieldsPointsFromTheFirstTickWithoutEnergyBuildings) {
    Bought<GenericResearch>("ResearchCenter_Big");
    StartGameManager();
    console.Run("ticks 1");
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
        // Ordinary wear of 0.2 would leave this health above zero for two ticks; the overload is
        // what finishes it in time.
        t->Health = 0.5f;
        t->ReceiveEnergy(5000);
        // The handle turns false once its object is destroyed, where the raw pointer would dangle.
        doomed.emplace_back(t->gameObject());
        // The second chain lands between doomed buildings, 21 before it and 19 after, so removals
        // on both sides can shift its place in the list during a phase.
        if (i == 20) SolarChain({0, 0, 120});
    }
    GET* lastInList = Bought<GET>("Transformator_Small", {0, 0, 200});
    // These 10 units are a baseline: a total above it shows that the building was processed during
    // the ticks.
    lastInList->ReceiveEnergy(10);
    StartGameManager();

    ASSERT_NO_FATAL_FAILURE(console.Run("ticks 2"));
    for (const auto& d : doomed) EXPECT_FALSE(d) << "every doomed transformer exploded and left";
    // Two chains of three and the last transformer remain.
    EXPECT_EQ(GM::GameBuildings.size(), 7u);
    for (const auto& b : GM::GameBuildings) EXPECT_TRUE(b);
    EXPECT_GT(lastInList->TotalEnergyReceived, 10.0f) << "the building after them in the list still had its turns";

    // The chains lost nothing: what the panels sent was sold or is on its way.
    ASSERT_NO_FATAL_FAILURE(console.Run("ticks 3"));
    float sent = 0, arrived = 0;
    for (const auto& ref : GM::GameBuildings) {
        if (auto* panel = dynamic_cast<GenericEnergyProducer*>(ref.Get())) sent += panel->TotalEnergySent;
        // A central counts what it sold plus what it still holds. The else keeps it from being
        // counted again as a node, and lastInList is left out because its 10 units came from no
        // panel.
        if (auto* central = dynamic_cast<ElectricCentral*>(ref.Get()))
            arrived += central->TotalEnergySold + central->EnergyReceived;
        else if (auto* node = dynamic_cast<GET*>(ref.Get()); node && node != lastInList)
            arrived += node->EnergyReceived;
    }
    EXPECT_FLOAT_EQ(arrived, sent);
    // Two panels, 2 + 3 ticks, 50 each: 500, so neither panel missed a tick during the explosions.
    EXPECT_FLOAT_EQ(sent, 2 * 5 * 50.0f);
    // And from now on both chains earn their 50 each, every tick.
    const float money = GM::Money;
    console.Run("ticks 2");
    EXPECT_EQ(GM::Money - money, 200.0f);
    EXPECT_EQ(first.transformer->EnergyReceived, 0.0f);
}

TEST_F(TickEconomyTest, ThePanelsRepairAndSellButtonsFromTheConsole) {
    const Chain chain = SolarChain({0, 0, 0});
    // No GameManager is started here, so no tick wears health or pays money, and the changes below
    // come from the commands alone.
    Step();
    chain.transformer->Health = 50;
    EXPECT_EQ(console.Run("repair 1"), "repaired 1: health 55");
    EXPECT_EQ(GM::Money, 19950.0f) << "5 % of the small transformer's 1000";
    chain.transformer->Health = 100;
    console.Run("repair 1");
    EXPECT_EQ(GM::Money, 19950.0f) << "full health costs nothing";
    GameManagerClasses::EnableAutoRepair(chain.transformer->build);  // unlocked: the button switches it
    // The same command now toggles instead of repairing. Its first use answers off, so unlocking
    // had left automatic repair on.
    EXPECT_EQ(console.Run("repair 1"), "automatic repair of 1 off");
    console.Run("repair 1");
    EXPECT_TRUE(chain.transformer->AutoRepairEnabled);
    EXPECT_EQ(console.Error("repair 0"), "error: repair: building 0 cannot be repaired");

    chain.central->ReceiveEnergy(700.5f);
    console.Run("sell 0");
    // 19950 + 700: the half unit of the 700.5 brings no money.
    EXPECT_EQ(GM::Money, 20650.0f);
    EXPECT_EQ(console.Error("sell 1"), "error: sell: building 1 is not an electric central");
}

// ---------------------------------------------------------------------------------------------------
// The real game

class GameEndToEndTest : public Scenario {};

TEST_F(GameEndToEndTest, TheBootedGameEarnsMoneyFromASolarPanelLinkedThroughATransformer) {
    ASSERT_TRUE(Boot());
    // The index is looked up because two centrals are listed and only this one should receive the
    // link.
    const int central = IndexOf(State(), "ElectricCentral", 1);
    ASSERT_GE(central, 0) << "the island has its central";
    // The two centrals take 0 and 1, which is what makes the fixed numbers 2 and 3 in the commands
    // below right.
    EXPECT_EQ(GM::GameBuildings.size(), 2u) << "both maps' centrals, listed before anything is bought";
    Run("spawn Transformator_Small");  // 2
    Run("spawn Solar_Small");          // 3
    Run("link 3 2");
    Run(fmt::format("link 2 {}", central));

    Ticks(1);
    json state = State();
    // 20000 + 50, so spawning and linking cost nothing.
    EXPECT_EQ(state["money"], 20050.0);
    EXPECT_EQ(state["moneyText"], "20.05K");
    Ticks(2);
    state = State();
    EXPECT_EQ(state["money"], 20150.0);
    EXPECT_EQ(state["moneyText"], "20.15K");
    const json& t = state["buildings"][2];
    // Checking the record first makes a shifted index fail here rather than as puzzling energy
    // figures.
    EXPECT_EQ(t["record"], "Transformator_Small");
    EXPECT_EQ(t["totalEnergyReceived"], 150.0);
    EXPECT_EQ(t["totalEnergySent"], 150.0);
    EXPECT_EQ(t["energyReceived"], 0.0);
    EXPECT_EQ(t["capacity"], 100.0);
    // Three ticks of 0.2 wear: 100 - 0.6.
    EXPECT_FLOAT_EQ(t["health"].get<float>(), 99.4f);
    EXPECT_EQ(state["buildings"][static_cast<size_t>(central)]["totalEnergySold"], 150.0);
    EXPECT_EQ(state["buildings"][3]["record"], "Solar_Small");
    EXPECT_EQ(state["buildings"][3]["totalEnergyProduced"], 150.0);
}

}  // namespace
