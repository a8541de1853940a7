// The steam furnaces and the nuclear plant burning the harbor's stock, played as a player plays them: a tap
// on the building, its Settings tab, the on/off switch, the fuel button and the dial pressed there. The
// game runs headless; the economy's ticks are counted one by one.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "harbor/FurnaceTechnology.h"
#include "harbor/NuclearTechnology.h"
#include "harbor/Porto.h"
#include "persistence/SaveBytes.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveGameManager.h"
#include "support/LogCapture.h"
#include "support/Scenario.h"
#include "ui/Notification.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr int kSteamTab = 5, kNuclearTab = 6, kWarehouseTab = 7;

class FuelBurningTest : public Scenario {
protected:
    // Builds a record where the view shows it; its index in the building list.
    int Spawn(const std::string& record, int x, int z) {
        Run(fmt::format("spawn {} {} {} force", record, x, z));
        return static_cast<int>(GameManager::GameBuildings.size()) - 1;
    }
    // The building's Settings tab, reached by a tap on it.
    void OpenSettings(int building, int tab) {
        ASSERT_TRUE(OpenPanel(building));
        PressTab(tab);
        ASSERT_EQ(State()["panel"]["tab"], tab);
    }
    // A press of a button of a tab window ("SteamWindow/OnOff").
    void Press(const std::string& button, int n = 1) {
        for (int i = 0; i < n; ++i) Run("press BuildingPanel/Panel/Windows/Strip/" + button);
    }
    json Building(int i) { return State()["buildings"][static_cast<size_t>(i)]; }
    template <class T>
    T& Of(int i) {
        auto* b = dynamic_cast<T*>(GameManager::GameBuildings.at(static_cast<size_t>(i)).Get());
        EXPECT_NE(b, nullptr);
        return *b;
    }
    static int Sent(const std::string& part) {
        const auto& log = Notification::SentLog();
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const Notification::Sent& s) {
            return s.text.find(part) != std::string::npos;
        }));
    }
    // Ticks until the furnace has stopped (at most `most`): the ticks on which it produced, and the stock of
    // its fuel after each tick.
    std::pair<int, std::vector<int>> RunUntilStopped(int i, int most) {
        int producing = 0;
        std::vector<int> stocks;
        FurnaceTechnology& furnace = Of<FurnaceTechnology>(i);
        for (int t = 0; t < most && furnace.isOn; ++t) {
            const float before = furnace.TotalEnergyProduced;
            Ticks(1);
            if (furnace.TotalEnergyProduced > before) ++producing;
            stocks.push_back(Porto::storage[static_cast<size_t>(furnace.fuelType)]);
        }
        return {producing, stocks};
    }
};

// A furnace switched on in its tab burns whole loads while the stock lasts, the last partial load for its
// ticks a unit in whole numbers, then stops itself.
TEST_F(FuelBurningTest, AFurnaceBurnsItsLoadsThenStopsItselfWhenTheStockRunsDry) {
    const struct {
        const char* what;
        const char* record;
        const char* fuel;
        int fuelPresses;  // presses of the fuel button from coal
        int stock;
        int producingTicks;
        std::vector<int> firstStocks;  // the stock after each of the first ticks
    } cases[] = {
        // 199 full loads of 2 ticks, then 5 units worth 5 × (2 / 5) = 0 ticks, burning for the tick that took them.
        {"1,000 coal in a medium turbine", "Steam_Medium", "coal", 0, 1000, 399, {995, 995, 990, 990, 985}},
        {"3 oil: 3 × (10 / 5) ticks", "Steam_Medium", "oil", 1, 3, 6, {0, 0, 0}},
        {"15 natural gas in a big turbine: 15 × (8 / 20) ticks", "Steam_Big", "gas", 2, 15, 1, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Boot());
        const int f = Spawn(c.record, 250, 230);
        Run(fmt::format("set fuel {} {}", c.fuel, c.stock));
        OpenSettings(f, kSteamTab);
        EXPECT_EQ(State()["panel"]["steam"]["status"], "Stopped");
        Press("SteamWindow/ChangeFuel", c.fuelPresses);
        EXPECT_EQ(Building(f)["fuel"], c.fuelPresses);
        Ticks(1);  // the switch comes between two ticks: the next one burns whole
        Press("SteamWindow/OnOff");
        json b = Building(f);
        EXPECT_TRUE(b["on"]);
        EXPECT_TRUE(b["smoke"]);
        EXPECT_EQ(b["blueFire"], c.fuelPresses == 2);
        EXPECT_EQ(State()["panel"]["steam"]["status"], "Working");

        const float production = Of<FurnaceTechnology>(f).RecordProduction();
        const auto [producing, stocks] = RunUntilStopped(f, 500);
        EXPECT_EQ(producing, c.producingTicks);
        ASSERT_GE(stocks.size(), c.firstStocks.size());
        EXPECT_EQ(std::vector<int>(stocks.begin(), stocks.begin() + static_cast<long>(c.firstStocks.size())), c.firstStocks);
        EXPECT_EQ(stocks.size(), static_cast<size_t>(c.producingTicks + 1));  // the tick after the last load stops it
        EXPECT_FLOAT_EQ(Of<FurnaceTechnology>(f).TotalEnergyProduced, production * static_cast<float>(c.producingTicks));
        b = Building(f);
        EXPECT_FALSE(b["on"]);
        EXPECT_FALSE(b["smoke"]);
        EXPECT_FALSE(b["blueFire"]);
        EXPECT_EQ(State()["harbor"]["storage"][c.fuelPresses], 0);
        const json panel = State()["panel"]["steam"];
        EXPECT_EQ(panel["status"], "Stopped");
        EXPECT_EQ(panel["stock"], GameManagerClasses::FormatCurrency(0.0f));
        EXPECT_TRUE(panel["offersStart"]);
        // Fuel that arrives later does not switch it back on.
        Run(fmt::format("set fuel {} 100", c.fuel));
        Ticks(2);
        EXPECT_FALSE(Building(f)["on"]);
        engine::Engine::Reset();
    }
}

}  // namespace
