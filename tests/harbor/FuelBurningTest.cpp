// The steam furnaces and the nuclear plant burning the harbor's stock, played as a player plays them: a tap
// on the building, its Settings tab, the on/off switch, the fuel button and the dial pressed there. The
// game runs headless; the economy's ticks are counted one by one.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <variant>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "harbor/FurnaceTechnology.h"
#include "harbor/NuclearTechnology.h"
#include "harbor/Porto.h"
#include "persistence/SaveBytes.h"
#include "platform/Resources.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveGameManager.h"
#include "support/LogCapture.h"
#include "support/Scenario.h"
#include "settings/Palette.h"
#include "ui/Notification.h"
#include "ui/NuclearTechWindow.h"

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
        if (!State()["panel"].is_null()) {
            Run("press BuildingPanel/Panel/Header/Close");
            Run("seconds 0.6");
        }
        const glm::vec3 p = GameManager::GameBuildings.at(static_cast<size_t>(building))->transform().position();
        Run(fmt::format("camera {:.0f} {:.0f} 70", p.x, p.z));
        Run("seconds 0.3");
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
        fs::remove_all(Folder() / "data");  // a new game each time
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
        EXPECT_EQ(panel["stock"], "0");
        EXPECT_TRUE(panel["offersStart"]);
        // Fuel that arrives later does not switch it back on.
        Run(fmt::format("set fuel {} 100", c.fuel));
        Ticks(2);
        EXPECT_FALSE(Building(f)["on"]);
        engine::Engine::Reset();
    }
}

// Switching off is a request: the load burns out, nothing more is taken; switching on before that cancels
// it. The fuel button cycles coal, oil, natural gas and back; the flames follow at the next switch-on.
TEST_F(FuelBurningTest, ASwitchOffWaitsForTheEndOfTheLoadAndTheFuelButtonCycles) {
    ASSERT_TRUE(Boot());
    const int f = Spawn("Steam_Medium", 250, 230);
    Run("set fuel oil 100");
    Run("set fuel gas 100");
    OpenSettings(f, kSteamTab);
    Press("SteamWindow/ChangeFuel");
    ASSERT_EQ(Building(f)["fuel"], 1);
    EXPECT_EQ(State()["panel"]["steam"]["stock"], "100");
    Ticks(1);
    Press("SteamWindow/OnOff");
    Ticks(3);
    ASSERT_EQ(Building(f)["fuelTick"], 7);
    Press("SteamWindow/OnOff");
    json b = Building(f);
    EXPECT_TRUE(b["on"]);
    EXPECT_TRUE(b["stopping"]);
    EXPECT_EQ(State()["panel"]["steam"]["status"], "Stopping...");
    // On again and off again: still the one request.
    Press("SteamWindow/OnOff");
    EXPECT_EQ(State()["panel"]["steam"]["status"], "Working");
    Press("SteamWindow/OnOff");
    const auto [producing, stocks] = RunUntilStopped(f, 20);
    EXPECT_EQ(producing, 7);
    EXPECT_EQ(stocks.back(), 95);
    EXPECT_EQ(State()["panel"]["steam"]["status"], "Stopped");
    EXPECT_FALSE(Building(f)["stopping"]);

    // Oil, natural gas, coal, oil: the flames show only once the furnace is switched on with gas chosen.
    const int expected[] = {2, 0, 1, 2};
    for (int kind : expected) {
        Press("SteamWindow/ChangeFuel");
        EXPECT_EQ(Building(f)["fuel"], kind);
    }
    EXPECT_FALSE(Building(f)["blueFire"]);
    Press("SteamWindow/OnOff");
    b = Building(f);
    EXPECT_TRUE(b["blueFire"]);
    EXPECT_TRUE(b["smoke"]);
    EXPECT_EQ(State()["panel"]["steam"]["fuel"], "Natural gas");
}

// The plant's dial, from cold with fuel enough: above 16 units a step it heats without bound, is warned
// about at 0.88 and explodes at 1.5; up to 16 it settles under its ceiling and never warns. One case a
// row (the rows are long runs, and run side by side).
struct HeatCase {
    int perStep;
    int ticks;         // producing ticks played
    int warnsOn;       // the producing tick of the warning, 0 for none
    int explodesOn;    // the producing tick of the explosion, 0 for none
    double low, high;  // the band over the last 50 ticks played
};
void PrintTo(const HeatCase& c, std::ostream* os) { *os << c.perStep << " units a step"; }
const HeatCase kHeatCases[] = {
    {64, 118, 69, 118, 0.0, 2.0},
    {8, 440, 0, 0, 0.55, 0.6 + 8 / 5000.0},    // warm after 375 ticks: climbs to just past 0.6, drops by 0.05
    {16, 330, 0, 0, 0.80, 0.85 + 16 / 5000.0},  // warm after 266 ticks
};

class PlantHeatTest : public FuelBurningTest, public ::testing::WithParamInterface<HeatCase> {};

TEST_P(PlantHeatTest, ThePlantsTemperatureFollowsItsFuelPerStep) {
    const HeatCase& c = GetParam();
    ASSERT_TRUE(Boot());
    const int n = Spawn("Nuclear_Big", 250, 230);
    Run("set fuel nuclear 50000");
    OpenSettings(n, kNuclearTab);
    EXPECT_EQ(State()["panel"]["nuclear"]["step"], "1");
    Press("NuclearWindow/Add", c.perStep - 1);
    EXPECT_EQ(State()["panel"]["nuclear"]["step"], std::to_string(c.perStep));
    EXPECT_EQ(Building(n)["fuelPerStep"], c.perStep);
    Ticks(1);
    Press("NuclearWindow/OnOff");
    EXPECT_EQ(State()["panel"]["nuclear"]["status"], "Working");
    EXPECT_TRUE(Building(n)["steam"]);
    // A weak handle: an exploded plant is taken out of the game a moment later, maybe within the same tick.
    const engine::Ref<NuclearTechnology> plant(&Of<NuclearTechnology>(n));
    const float perUnit = plant->RecordProduction();
    int warned = 0, exploded = 0;
    double low = 10, high = -10;
    for (int t = 1; t <= c.ticks; ++t) {
        Ticks(1);
        if (!warned && Sent(" is overheating")) warned = t;
        if (!exploded && (!plant || !(plant->Health > 0.0f && plant->Health <= 100.0f))) exploded = t;
        if (exploded) break;
        if (t > c.ticks - 50) {
            low = std::min(low, static_cast<double>(plant->temperature));
            high = std::max(high, static_cast<double>(plant->temperature));
        }
        // The first tick carries no energy; a step of s units lasts 3 + s / 4 ticks and gives s times the
        // table value a tick.
        if (t == 1) EXPECT_EQ(plant->capacity, 0.0f);
        if (t == 2) EXPECT_FLOAT_EQ(plant->capacity, perUnit * static_cast<float>(c.perStep));
        if (t == 2) EXPECT_EQ(plant->fuelTick, 3 + c.perStep / 4 - 2);
    }
    EXPECT_EQ(warned, c.warnsOn);
    EXPECT_EQ(exploded, c.explodesOn);
    if (!c.explodesOn) {
        EXPECT_GE(low, c.low);
        EXPECT_LE(high, c.high);
        EXPECT_FALSE(Building(n)["overheatWarned"]);
        EXPECT_NEAR(State()["panel"]["nuclear"]["gauge"].get<double>(), plant->temperature, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(FuelPerStep, PlantHeatTest, ::testing::ValuesIn(kHeatCases),
                         [](const ::testing::TestParamInfo<HeatCase>& info) { return fmt::format("At{}", info.param.perStep); });

// At 1.5 the plant explodes with every energy node of its map within 200 units, each once: not the
// central, not the buildings farther off or on the other map, and a node already exploding (here the
// second plant, set off by the first in the same tick) is not set off again.
TEST_F(FuelBurningTest, AnExplosionTakesTheNodesOfItsMapWithin200UnitsEachOnce) {
    ASSERT_TRUE(Boot());
    const int first = Spawn("Nuclear_Big", 250, 195);
    const int second = Spawn("Nuclear_Big", 215, 250);        // 65 units off
    Spawn("Solar_Small", 280, 200);                            // 30 units off
    Spawn("Transformator_Small", 445, 195);                    // 195 units off (233 from the second)
    Spawn("Transformator_Small", 460, 195);                    // 210 units off (251 from the second)
    const int otherMap = Spawn("Solar_Small", 260, 180);
    Run("frames 1");  // started: its map is set
    Of<GenericEnergyTechnology>(otherMap).builtMapIndex = 2;  // stands for a valley building at the same spot
    Run("set fuel nuclear 50000");
    for (int plant : {first, second}) {
        OpenSettings(plant, kNuclearTab);
        Press("NuclearWindow/Add", 63);
        Press("NuclearWindow/OnOff");
    }
    const engine::Ref<NuclearTechnology> plant(&Of<NuclearTechnology>(first));
    for (int t = 0; t < 200 && plant && plant->Health <= 100.0f; ++t) Ticks(1);
    Run("seconds 3");
    const json now = State();
    std::vector<std::string> standing;
    for (const json& b : now["buildings"])
        standing.push_back(fmt::format("{}@{:.0f},{:.0f}", b["record"].get<std::string>(), b["position"][0].get<double>(),
                                       b["position"][2].get<double>()));
    EXPECT_EQ(standing, (std::vector<std::string>{"ElectricCentral@232,222", "ElectricCentral@330,300",
                                                   "Transformator_Small@460,195", "Solar_Small@260,180"}));
    EXPECT_EQ(Sent(" was destroyed"), 4);  // the two plants, the panel and the transformer at 195 units
    EXPECT_EQ(Sent(" is overheating"), 2);
}

// Without fuel a working plant goes on with steps of 0 units: no energy, and it cools to its lowest ceiling.
TEST_F(FuelBurningTest, AnEmptyStockGivesEmptyStepsAndThePlantCools) {
    ASSERT_TRUE(Boot());
    const int n = Spawn("Nuclear_Big", 250, 230);
    Run("set fuel nuclear 192");  // three steps of 64
    OpenSettings(n, kNuclearTab);
    Press("NuclearWindow/Add", 63);
    Ticks(1);
    Press("NuclearWindow/OnOff");
    Ticks(3 * 19);
    NuclearTechnology& plant = Of<NuclearTechnology>(n);
    EXPECT_NEAR(plant.temperature, 57 * 64 / 5000.0, 1e-4);
    Ticks(1);  // the next step takes what is left: nothing
    EXPECT_EQ(plant.currentFuelAmount, 0);
    const float produced = plant.TotalEnergyProduced;
    Ticks(20);
    EXPECT_EQ(plant.TotalEnergyProduced, produced);
    EXPECT_EQ(plant.capacity, 0.0f);
    EXPECT_GT(plant.temperature, 0.35f);
    EXPECT_LE(plant.temperature, 0.4f);
    const json panel = State()["panel"]["nuclear"];
    EXPECT_EQ(panel["status"], "Working");
    EXPECT_EQ(panel["stock"], "0");
}

// The dial stops at 0 and at 64.
TEST_F(FuelBurningTest, TheDialKeepsWithin0And64) {
    ASSERT_TRUE(Boot());
    const int n = Spawn("Nuclear_Big", 250, 230);
    OpenSettings(n, kNuclearTab);
    Press("NuclearWindow/Subtract", 3);
    EXPECT_EQ(Building(n)["fuelPerStep"], 0);
    Press("NuclearWindow/Add", 70);
    EXPECT_EQ(Building(n)["fuelPerStep"], 64);
    EXPECT_EQ(State()["panel"]["nuclear"]["step"], "64");
}

// The note under the dial tells what one of the plant's four cables carries at the dial's step against the
// largest transformer unlocked, and warns, in the overload colour, when that transformer cannot take it.
TEST_F(FuelBurningTest, TheDialsNoteWarnsWhenACableOverloadsTheLargestTransformer) {
    ASSERT_TRUE(Boot());
    const int n = Spawn("Nuclear_Big", 250, 230);
    const struct Case {
        int level;
        int presses;  // of +1 from the default step of one unit (-1 when negative)
        const char* note;
        bool warned;
    } cases[] = {
        {14, 0, "Each cable carries 12.50K per second; a High-Voltage Station takes 16.00K.", false},
        {14, -1, "Each cable carries 0.00 per second; a High-Voltage Station takes 16.00K.", false},
        {14, 1, "Each cable carries 25.00K per second, more than a High-Voltage Station takes (16.00K): its transformers "
                "overload and burn, and the excess is not sold.", true},
        {9, 0, "Each cable carries 12.50K per second, more than a Substation takes (4.00K): its transformers overload and "
               "burn, and the excess is not sold.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        Run(fmt::format("set level {}", c.level));
        OpenSettings(n, kNuclearTab);
        Press(c.presses < 0 ? "NuclearWindow/Subtract" : "NuclearWindow/Add", std::abs(c.presses));
        Run("frames 2");
        const auto* window = engine::FindObjectOfType<NuclearTechWindow>();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->CableNoteShown(), c.note);
        ASSERT_TRUE(window->cableNoteText.Get());
        EXPECT_EQ(window->cableNoteText.Get()->color == Palette::Color(PaletteState::Overload), c.warned);
        Press(c.presses < 0 ? "NuclearWindow/Add" : "NuclearWindow/Subtract", std::abs(c.presses));  // back to one unit
    }
}

// The balance model (tools/balance.py) reads the burners' loads, ticks and the harbor's prices from the
// game's headers: what it prints a tick for each burner is what the game's own numbers make of them, so a
// changed number or a header the model no longer reads shows here.
TEST_F(FuelBurningTest, TheBalanceModelPaysTheGamesFuelPrices) {
    const fs::path model = fs::path(engine::Resources::Root()).parent_path() / "tools" / "balance.py";
    if (!fs::exists(model)) GTEST_SKIP() << "no source tree beside the content: " << model;
    std::string out;
    if (FILE* pipe = popen(("python3 '" + model.string() + "' --fuel 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ASSERT_EQ(pclose(pipe), 0) << out;
    }
    const auto price = [](int kind) { return static_cast<double>(Porto::kUnitPrice[static_cast<size_t>(kind)]); };
    const auto steam = [&](int load) {  // the cheapest of the three fuels a tick
        double least = std::numeric_limits<double>::max();
        for (int k = 0; k < FurnaceTechnology::kFuelChoices; ++k)
            least = std::min(least, load * price(k) / FurnaceTechnology::tickCountPerFuelUnit[static_cast<size_t>(k)]);
        return least;
    };
    const auto nuclear = [&](int units) {
        return units * price(3) / (NuclearTechnology::kTickCountPerFuelUnit + units / 4);
    };
    const auto grouped = [](double v) {  // 22857 as "22,857"
        std::string digits = std::to_string(std::lround(v));
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
        return digits;
    };
    const auto row = [&](const char* name, const std::string& setting, float makes, double burns) {
        return fmt::format("| {} | {} | {} | {} |", name, setting, grouped(makes), grouped(burns));
    };
    using ET = GameManager::EnergyType;
    using BL = GameManager::BuildLevel;
    const std::vector<std::string> rows = {
        row("Steam Turbine", "5 units a load", GameManager::GetProductionPerSecond(ET::Steam, BL::Medium), steam(FurnaceTechnology::kLoad)),
        row("Large Steam Turbine", "20 units a load", GameManager::GetProductionPerSecond(ET::Steam, BL::Big),
            steam(FurnaceTechnology::kBigLoad)),
        row("Nuclear Plant", "1 unit a step", GameManager::GetProductionPerSecond(ET::Nuclear, BL::Big), nuclear(1)),
        row("Nuclear Plant", "16 units a step", 16 * GameManager::GetProductionPerSecond(ET::Nuclear, BL::Big), nuclear(16)),
    };
    for (const std::string& r : rows) EXPECT_NE(out.find(r), std::string::npos) << r << "\n" << out;
}

// Fuel burnt empties the partly filled containers first; the Warehouse tab shows the stock and the
// containers against the room, in the player's language.
TEST_F(FuelBurningTest, BurntFuelEmptiesPartlyFilledContainersFirstAndTheWarehouseTabFollows) {
    ASSERT_TRUE(Boot());
    const int f = Spawn("Steam_Medium", 250, 230);
    Run("set fuel coal 5010");
    ASSERT_EQ(Porto::containerInsideValue, (std::vector<Porto::InsideContainerData>{{5000, 0}, {10, 0}}));
    OpenSettings(f, kSteamTab);
    Ticks(1);
    Press("SteamWindow/OnOff");
    Ticks(4);  // two loads
    Run("frames 2");
    EXPECT_EQ(Porto::containerInsideValue, (std::vector<Porto::InsideContainerData>{{5000, 0}}));
    Ticks(2);
    Run("frames 2");
    EXPECT_EQ(Porto::containerInsideValue, (std::vector<Porto::InsideContainerData>{{4995, 0}}));

    Run("press BuildingPanel/Panel/Header/Close");
    Run("seconds 0.6");
    Run("camera 160 160");
    Run("seconds 0.5");
    const json screen = State()["harbor"]["screen"];
    ASSERT_TRUE(screen.is_array());
    Run(fmt::format("tap {:.0f} {:.0f}", screen[0].get<double>(), screen[1].get<double>()));
    Run("seconds 0.6");
    PressTab(kWarehouseTab);
    const int room = State()["harbor"]["room"];
    const struct {
        int language;
        const char* title;
    } languages[] = {{10, "Warehouse"}, {28, "Depósito"}, {34, "Almacén"}};
    for (const auto& l : languages) {
        Run(fmt::format("set language {}", l.language));
        EXPECT_EQ(State()["panel"]["tabTitle"], l.title);
    }
    const json w = State()["panel"]["warehouse"];
    const std::string coal = GameManagerClasses::FormatCount(Porto::storage[0]);
    const std::string none = "0";
    EXPECT_EQ(w["stock"], json({coal, none, none, none}));
    EXPECT_EQ(w["containers"], fmt::format("1 / {}", room));
}

// A save in the middle of a load, with a stop asked, reloads the same load, tick and request, and the
// effects; the plant its step and temperature. A furnace whose last load was worth no tick (its tick at
// -1) saves and loads too.
TEST_F(FuelBurningTest, ASaveMidLoadReloadsTheSameLoadTickAndStopRequest) {
    ASSERT_TRUE(Boot());
    const int f = Spawn("Steam_Medium", 250, 230);
    const int n = Spawn("Nuclear_Big", 250, 195);
    const int last = Spawn("Steam_Medium", 215, 250);
    Run("set fuel oil 100");
    Run("set fuel nuclear 100");
    Run("set fuel coal 5");
    OpenSettings(f, kSteamTab);
    Press("SteamWindow/ChangeFuel");
    Ticks(1);
    Press("SteamWindow/OnOff");
    OpenSettings(last, kSteamTab);
    Press("SteamWindow/OnOff");
    OpenSettings(n, kNuclearTab);
    Press("NuclearWindow/Add", 7);
    Press("NuclearWindow/OnOff");
    Ticks(3);
    OpenSettings(f, kSteamTab);
    Press("SteamWindow/OnOff");
    const json furnace = Building(f), plant = Building(n), lastLoad = Building(last);
    ASSERT_TRUE(furnace["stopping"]);
    ASSERT_EQ(lastLoad["fuelTick"], -1);
    ASSERT_FALSE(lastLoad["on"]);
    Run("save");
    engine::Engine::Reset();
    ASSERT_TRUE(Boot());
    EXPECT_EQ(State()["saveLoad"], "loaded");
    const auto same = [](json a, json b, const char* what) {
        for (const char* volatileField : {"screen", "signScreen", "portIcons", "loopSound", "index"}) {
            a.erase(volatileField);
            b.erase(volatileField);
        }
        for (const char* field : {"fuel", "fuelTick", "on", "stopping", "smoke", "blueFire", "temperature", "fuelPerStep",
                                  "fuelTaken", "overheatWarned", "steam"})
            EXPECT_EQ(a.value(field, json()), b.value(field, json())) << what << " " << field;
    };
    same(Building(f), furnace, "furnace");
    same(Building(n), plant, "plant");
    same(Building(last), lastLoad, "furnace after a load of no tick");
    // The load burns out and the stop asked before the save is honoured: nothing more is taken.
    const int left = Building(f)["fuelTick"];
    ASSERT_GT(left, 0);
    const auto [producing, stocks] = RunUntilStopped(f, 20);
    EXPECT_EQ(producing, left);
    EXPECT_EQ(Porto::storage[1], 95);
    OpenSettings(f, kSteamTab);
    EXPECT_EQ(State()["panel"]["steam"]["status"], "Stopped");
}

// A furnace's or a plant's value in a save that no game holds sets the file aside (the backup loads): a
// fuel kind the furnace's tables have no ticks for, a fuel per step past the dial or below 0 (which would
// put fuel back into the stock), base ticks of a step below 1, a temperature off the gauge's scale or not
// a number (which would never warn nor explode).
TEST_F(FuelBurningTest, ABurnersValueNoGameHoldsSetsTheSaveAside) {
    constexpr int kProducerRecord = 49;  // the producer's record comes first
    const struct {
        const char* what;
        int building;  // 2 the furnace, 3 the plant
        int offset;    // into its record
        std::variant<int32_t, float> value;
        const char* logged;
    } cases[] = {
        {"a furnace burning nuclear fuel", 2, kProducerRecord, int32_t{3}, "furnace fuel kind 3"},
        {"a furnace fuel kind of -1", 2, kProducerRecord, int32_t{-1}, "furnace fuel kind -1"},
        {"65 units a step", 3, kProducerRecord, int32_t{65}, "fuel per step 65"},
        {"no base ticks a step", 3, kProducerRecord + 4, int32_t{0}, "ticks per fuel unit 0"},
        {"-4 units taken", 3, kProducerRecord + 12, int32_t{-4}, "fuel per step -4"},
        {"a temperature of 5", 3, kProducerRecord + 19, 5.0f, "temperature 5"},
        {"a temperature that is not a number", 3, kProducerRecord + 19, std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    const fs::path file = Folder() / "data" / "savegame.data";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Folder() / "data");
        ASSERT_TRUE(Boot());
        Spawn("Steam_Medium", 250, 230);
        Spawn("Nuclear_Big", 250, 195);
        Run("set money 30000");
        Run("save");  // the backup-to-be
        Run("set money 40000");
        Run("save");
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        const SaveFile parsed = ParseSaveFile(bytes, SaveGameManager::CurrentSchema(SaveGameManager::BuildingItems()));
        std::vector<uint8_t> value;
        std::visit([&](auto v) { SaveBytes::Put(value, v); }, c.value);
        std::memcpy(bytes.data() + 4 + parsed.buildings.at(static_cast<size_t>(c.building)).record.offset + c.offset,
                    value.data(), value.size());
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                     static_cast<std::streamsize>(bytes.size()));
        engine::Engine::Reset();
        {
            LogCapture log(engine::LogLevel::Warning);
            ASSERT_TRUE(Boot());
            EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.lines);
        }
        EXPECT_EQ(State()["saveLoad"], "loadedBackup");
        EXPECT_EQ(State()["money"], 30000.0);
        engine::Engine::Reset();
    }
}

}  // namespace
