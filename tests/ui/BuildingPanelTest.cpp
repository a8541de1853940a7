// The building panel, its home actions and its information and connection tabs, played on the real game
// through taps and presses.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "catalog/Catalog.h"
#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EnergyTestUtil.h"
#include "support/Scenario.h"
#include "ui/InformationPanel.h"
#include "ui/UIHomeWindow.h"

namespace {

using nlohmann::json;

constexpr const char* kHome = "BuildingPanel/Panel/Windows/Strip/HomeWindow/Buttons/";
constexpr const char* kStrip = "BuildingPanel/Panel/Windows/Strip/";

class BuildingPanelTest : public Scenario {
protected:
    json Building(int i) { return State()["buildings"][static_cast<size_t>(i)]; }
};

TEST_F(BuildingPanelTest, TabsAndButtonsFollowTheKindOfBuilding) {
    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small 250 230");  // 2
    Run("spawn Solar_Small 262 236");          // 3
    Run("spawn Eolic_Small 244 244");          // 4
    Run("spawn ResearchCenter_Small 270 224"); // 5
    Run("frames 2");
    struct Case {
        int building;
        json tabs, buttons;
    };
    const Case cases[] = {
        {0, {0, 1, 8}, {"SellElectricity"}},
        {2, {0, 1, 2, 8}, {"Move", "Repair", "Destroy"}},
        {3, {0, 2, 8}, {"Move", "Repair", "Destroy"}},
        {4, {0, 2, 8}, {"Move", "Repair", "Destroy", "WindSpeed"}},
        {5, {0, 8}, {"Move", "Destroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.building);
        OpenPanel(c.building);
        const json panel = State()["panel"];
        EXPECT_EQ(panel["tabs"], c.tabs);
        EXPECT_EQ(panel["buttons"], c.buttons);
        Run("key escape");
        Run("seconds 0.6");
        EXPECT_TRUE(State()["panel"].is_null());
    }
}

TEST_F(BuildingPanelTest, RepairAndSellCostWhatTheyShouldAndDestroyFreesTheNeighbours) {
    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small 250 230");  // 2
    Run("spawn Solar_Small 262 236");          // 3
    Run("link 3 2");                           // 2 has no output: it keeps the energy and wears
    Ticks(4);
    const float price = Catalog::Find("Transformator_Small")->price;
    OpenPanel(2);

    // Repair: 5 health for the truncated 5 % of the price; at full health, nothing.
    Run("set money 1000");
    const double before = Building(2)["health"].get<double>();
    ASSERT_LT(before, 95.0);
    Run(std::string("press ") + kHome + "RepairButton");
    EXPECT_DOUBLE_EQ(State()["money"].get<double>(), 1000.0 - std::trunc(price * 0.05f));
    EXPECT_NEAR(Building(2)["health"].get<double>(), before + 5.0, 1.5);
    Run("set money 1");
    const double health = Building(2)["health"].get<double>();
    Run(std::string("press ") + kHome + "RepairButton");
    EXPECT_EQ(State()["money"], 1.0) << "too little money: no repair";
    EXPECT_LE(Building(2)["health"].get<double>(), health);

    // Destroy: no refund, the solar panel's output is free at once, the panel closes. (With the last
    // transformer gone, less than 15000 would be game over.)
    Run("set money 20000");
    Run(std::string("press ") + kHome + "DestroyButton");
    Run("frames 2");
    const json s = State();
    EXPECT_TRUE(s["panel"].is_null());
    EXPECT_EQ(s["money"], 20000.0);
    ASSERT_EQ(s["buildings"].size(), 3u);
    EXPECT_EQ(s["buildings"][2]["record"], "Solar_Small");
    EXPECT_EQ(s["buildings"][2]["outputs"], json({nullptr}));
    EXPECT_EQ(s["buildings"][2]["freeOutputs"], 1);

    // Sell: the central's waiting energy, truncated, at once.
    auto* central = static_cast<ElectricCentral*>(GameManager::GameBuildings[0].Get());
    Run("key escape");
    Run("seconds 0.6");
    OpenPanel(0);
    central->EnergyReceived = 1234.75f;
    Run(std::string("press ") + kHome + "SellElectricityButton");
    EXPECT_EQ(State()["money"], 20000.0 + 1234.0);
    EXPECT_EQ(central->EnergyReceived, 0.0f);
}

// The central's panel: its Sell button shows what a sale pays (all the energy waiting, truncated), it has no
// wear gauge (it never wears), and its time in game counts from when it was built.
TEST_F(BuildingPanelTest, TheCentralsPanelShowsWhatASalePaysAndNoWear) {
    ASSERT_TRUE(Boot());
    auto* central = static_cast<ElectricCentral*>(GameManager::GameBuildings[0].Get());
    const int64_t built = engine::Device::Ticks(central->buildDate);
    Ticks(3);  // ticks with nothing sold
    EXPECT_EQ(engine::Device::Ticks(central->buildDate), built) << "the build date stays";

    OpenPanel(0);
    central->EnergyReceived = 1234.75f;
    Run("seconds 1.1");
    const engine::GameObject* sell = engine::FindGameObject(std::string(kHome) + "SellElectricityButton");
    ASSERT_NE(sell, nullptr);
    bool shown = false;
    for (const engine::Text* t : sell->GetComponentsInChildren<engine::Text>())
        shown = shown || t->text == GameManagerClasses::FormatCurrency(1234.0f);
    EXPECT_TRUE(shown) << "the Sell button shows " << GameManagerClasses::FormatCurrency(1234.0f);
    const UIHomeWindow* home = engine::FindObjectOfType<UIHomeWindow>();
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->fillImage.Get(), nullptr);
    const engine::GameObject* gauge = home->fillImage->transform().parent()->gameObject();  // the gauge and its label
    EXPECT_FALSE(gauge->activeInHierarchy()) << "no wear gauge on the central";

    Run("key escape");
    Run("seconds 0.6");
    Run("spawn Solar_Small 262 236");  // 2
    Run("frames 2");
    OpenPanel(2);
    EXPECT_TRUE(gauge->activeInHierarchy()) << "a solar panel wears";
}

TEST_F(BuildingPanelTest, TheInformationTabFollowsTheEconomyOnceASecond) {
    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small 250 230");  // 2
    Run("spawn Solar_Small 262 236");          // 3
    Run("link 3 2");
    Run("link 2 0");
    Ticks(2);
    OpenPanel(2);
    PressTab(8);
    Run("seconds 1.1");
    json s = State();
    EXPECT_EQ(s["panel"]["tab"], 8);
    const json info = s["panel"]["info"];
    ASSERT_EQ(info.size(), 5u) << info.dump();
    EXPECT_EQ(info[0][0], "Input p/ second");
    EXPECT_EQ(info[1][0], "Overload");
    EXPECT_EQ(info[2][0], "Total input");
    EXPECT_EQ(info[3][0], "Total output");
    EXPECT_EQ(info[0][1], GameManagerClasses::FormatCurrency(50.0f));
    EXPECT_EQ(info[4][0], "Load / capacity");
    EXPECT_EQ(info[4][1], InformationPanel::LoadText(50.0f, 100.0f));

    // The rows show the totals as they were at the last refresh: between the totals before and after it.
    Ticks(3);
    const double receivedBefore = Building(2)["totalEnergyReceived"].get<double>();
    const double sentBefore = Building(2)["totalEnergySent"].get<double>();
    Run("seconds 1.1");
    s = State();
    const json& t = s["buildings"][2];
    const double received = std::stod(s["panel"]["info"][2][1].get<std::string>());
    const double sent = std::stod(s["panel"]["info"][3][1].get<std::string>());
    EXPECT_GE(received, receivedBefore);
    EXPECT_LE(received, t["totalEnergyReceived"].get<double>());
    EXPECT_GE(sent, sentBefore);
    EXPECT_LE(sent, t["totalEnergySent"].get<double>());
    EXPECT_GT(sent, 100.0) << "the figures moved on with the economy";

    // The solar panel: two production rows and the total output; the central: the money row.
    Run("key escape");
    Run("seconds 0.6");
    OpenPanel(3);
    PressTab(8);
    Run("seconds 1.1");
    EXPECT_EQ(State()["panel"]["info"][0][0], "Production p/ second");
    Run("key escape");
    Run("seconds 0.6");
    OpenPanel(0);
    PressTab(8);
    Run("seconds 1.1");
    EXPECT_EQ(State()["panel"]["info"][2][0], "Total profit");
}

TEST_F(BuildingPanelTest, ATransformersLoadShowsAgainstItsCapacityInEachLanguage) {
    EXPECT_EQ(InformationPanel::LoadText(50.0f, 100.0f), "50.00 / 100.00 (50 %)");
    EXPECT_EQ(InformationPanel::LoadText(0.0f, 0.0f), "0.00 / 0.00") << "no percent without a capacity";

    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small 250 230");  // 2
    Run("spawn Solar_Small 262 236");          // 3
    Run("spawn Solar_Small 244 220");          // 4
    Run("spawn Solar_Big 270 226");            // 5: a solar farm, 200 over three cables
    Run("link 3 2");
    Run("link 2 0");
    Ticks(1);
    struct Case {
        int extraPanels;  // 0: the first panel alone; 1: a second panel; 2: a solar farm's cable instead
        const char* language;
        const char* label;
        std::string figure;
    };
    const Case cases[] = {
        {0, "10", "Load / capacity", InformationPanel::LoadText(50.0f, 100.0f)},
        {1, "28", "Carga / capacidade", InformationPanel::LoadText(100.0f, 100.0f)},  // full: two small panels
        {2, "34", "Carga / capacidad", "116.00 / 100.00 (117 %)"},                     // overloaded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The second input holds the other panel, then a solar farm's cable (66.7 a tick) in its place.
        if (c.extraPanels == 1) Run("link 4 2");
        if (c.extraPanels == 2) {
            Run("unlink 4 2");
            Run("link 5 2");
        }
        Run(fmt::format("set language {}", c.language));
        ASSERT_TRUE(OpenPanel(2));
        PressTab(8);
        Run("seconds 1.1");
        const json info = State()["panel"]["info"];
        ASSERT_EQ(info.size(), 5u) << info.dump();
        EXPECT_EQ(info[4][0], c.label);
        EXPECT_EQ(info[4][1], c.figure);
        Run("key escape");
        Run("seconds 0.6");
    }
}

TEST_F(BuildingPanelTest, TheConnectionTabsListLinksAndCutThemByRow) {
    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small 250 230");  // 2
    Run("spawn Solar_Small 262 236");          // 3
    Run("spawn Solar_Small 244 240");          // 4
    Run("link 3 2");
    Run("link 4 2");
    Run("unlink 3 2");  // slot 0 free, slot 1 holds building 4
    OpenPanel(2);
    PressTab(1);
    // The one row is the slot-1 building; the add button shows for the free slot.
    Run(std::string("press ") + kStrip + "InputWindow/Container/Row1");
    Run("frames 2");
    json s = State();
    EXPECT_EQ(s["buildings"][2]["inputs"], json({nullptr, nullptr}));
    EXPECT_EQ(s["buildings"][4]["outputs"], json({nullptr}));
    EXPECT_TRUE(s["buildings"][2]["inputPorts"][1]["cable"].is_null());
    // Both inputs free: the add button starts connection mode from the input side.
    Run(std::string("press ") + kStrip + "InputWindow/AddConnection");
    Run("seconds 1.1");
    s = State();
    EXPECT_EQ(s["connectionMode"], json({{"building", 2}, {"side", "input"}}));
}

}  // namespace

namespace {

// In a portrait or small window the grown panel still lies wholly on the screen.
TEST_F(BuildingPanelTest, ThePanelFitsTheScreenAtEveryWindowShape) {
    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small 250 230");  // 2
    for (const glm::ivec2 size : {glm::ivec2(1920, 1080), glm::ivec2(720, 1280), glm::ivec2(800, 600)}) {
        SCOPED_TRACE(size.x);
        engine::Screen::SetSize(size.x, size.y);
        Run("frames 2");
        OpenPanel(2);
        const engine::GameObject* panel = engine::FindGameObject("BuildingPanel/Panel");
        ASSERT_NE(panel, nullptr);
        const engine::Rect r = engine::RectTransform::Of(panel)->GetWorldRect();
        EXPECT_GE(r.x, 0.0f);
        EXPECT_GE(r.y, 0.0f);
        EXPECT_LE(r.x + r.width, static_cast<float>(size.x) + 0.5f);
        EXPECT_LE(r.y + r.height, static_cast<float>(size.y) + 0.5f);
        Run("key escape");
        Run("seconds 0.6");
    }
}

}  // namespace

namespace {

// Move: the build window's placement on a copy; confirmed at a free spot, the building keeps its state and
// its links (laid again with new cables); cancelled, nothing changes.
TEST_F(BuildingPanelTest, MoveKeepsTheStateAndTheLinksAndCancelChangesNothing) {
    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small 250 230");  // 2
    Run("spawn Solar_Small 262 236");          // 3
    Run("link 3 2");
    Run("link 2 0");
    Ticks(2);
    const json before = Building(2);

    // Cancel: the copy goes, the building stays as it was.
    OpenPanel(2);
    EXPECT_EQ(State()["panel"]["disabled"], json::array());
    Run(std::string("press ") + kHome + "MoveButton");
    Run("seconds 1.2");
    EXPECT_EQ(State()["window"], 3);
    Run("press WindowManager/BuildWindow/Panel/Cancel_");
    Run("seconds 1.2");
    json s = State();
    EXPECT_EQ(s["window"], -1);
    ASSERT_EQ(s["buildings"].size(), 4u);
    EXPECT_EQ(s["buildings"][2]["position"], before["position"]);
    EXPECT_EQ(s["buildings"][2]["inputs"], json({3, nullptr}));

    // Confirm at a free spot: same index, new place, links and wear kept, one cable per link.
    OpenPanel(2);
    Run(std::string("press ") + kHome + "MoveButton");
    Run("seconds 1.2");
    const json at = Building(2)["screen"];
    Run(fmt::format("drag {:.0f} {:.0f} {:.0f} {:.0f} 0.5", at[0].get<double>(), at[1].get<double>(),
                    at[0].get<double>() - 280, at[1].get<double>() - 350));
    Run("seconds 0.3");
    Run("press WindowManager/BuildWindow/Panel/Ok_");
    Run("seconds 1.2");
    s = State();
    EXPECT_EQ(s["window"], -1);
    ASSERT_EQ(s["buildings"].size(), 4u);
    const json& moved = s["buildings"][2];
    EXPECT_EQ(moved["record"], "Transformator_Small");
    EXPECT_NE(moved["position"], before["position"]);
    EXPECT_EQ(moved["inputs"], json({3, nullptr}));
    EXPECT_EQ(moved["outputs"], json({0, nullptr}));
    EXPECT_EQ(s["buildings"][3]["outputs"], json({2}));
    EXPECT_LE(moved["health"].get<double>(), before["health"].get<double>());
    EXPECT_GE(moved["totalEnergyReceived"].get<double>(), before["totalEnergyReceived"].get<double>());
    Run("frames 2");
    EXPECT_EQ(engine::FindGameObjectsWithTag("ElectricCable").size(), 2u);
    Ticks(1);
    EXPECT_GT(State()["buildings"][2]["totalEnergySent"].get<double>(), before["totalEnergySent"].get<double>());
}

// A link the move cannot lay again (a double link between two transformers, as an older save may hold:
// the second is refused as already connected) is told, in the player's language.
TEST_F(BuildingPanelTest, AMovedBuildingsLinkThatCannotBeLaidAgainIsToldInANotification) {
    const struct {
        int language;
        const char* text;
    } languages[] = {
        {10, "The cable between Small Transformer and Small Transformer could not be laid again after the move"},
        {28, "O cabo entre Transformador Pequeno e Transformador Pequeno não foi refeito após a mudança"},
        {34, "El cable entre Transformador Pequeño y Transformador Pequeño no se pudo tender de nuevo tras el traslado"},
    };
    for (const auto& c : languages) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(Boot());
        GameManager::language = c.language;
        Run("spawn Transformator_Small 250 230");  // 2
        Run("spawn Transformator_Small 262 236");  // 3
        auto* a = dynamic_cast<GenericEnergyTechnology*>(GameManager::GameBuildings[2].Get());
        auto* b = dynamic_cast<GenericEnergyTechnology*>(GameManager::GameBuildings[3].Get());
        ASSERT_TRUE(a && b);
        energytest::Link(a, b);
        energytest::Link(a, b);
        Run("frames 2");
        OpenPanel(3);
        Run(std::string("press ") + kHome + "MoveButton");
        Run("seconds 1.2");
        const json at = Building(3)["screen"];
        Run(fmt::format("drag {:.0f} {:.0f} {:.0f} {:.0f} 0.5", at[0].get<double>(), at[1].get<double>(),
                        at[0].get<double>() + 200, at[1].get<double>() - 250));
        Run("seconds 0.3");
        Run("press WindowManager/BuildWindow/Panel/Ok_");
        Run("seconds 0.5");
        const json s = State();
        EXPECT_EQ(s["buildings"][3]["inputs"], json({2, nullptr})) << "the first link is laid again";
        EXPECT_NE(std::find(s["notifications"].begin(), s["notifications"].end(), c.text), s["notifications"].end())
            << s["notifications"];
        engine::Engine::Reset();
    }
}

}  // namespace
