// The build menu, the purchase and the research shop in the real game, played as a script plays it:
// press the left menu's buttons and the entries, drag the new building with a finger, press confirm or
// cancel, reading `widgets` and `state` only.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <string>

#include "catalog/AdjustRedMesh.h"
#include "catalog/PlaceableObject.h"
#include "catalog/SO_UI_Item.h"
#include "catalog/SO_UI_Root.h"
#include "core/GameManager.h"
#include "energy/PObject_Base.h"
#include "catalog/SO_UI_Research.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/Scenario.h"

namespace {

using nlohmann::json;

constexpr const char* kBuildButton = "MenuFrame/SafeArea/LeftMenu/Mask/BuildButton";
constexpr const char* kUpgradesButton = "MenuFrame/SafeArea/LeftMenu/Mask/UpgradesButton";
constexpr const char* kResearchButton = "MenuFrame/SafeArea/LeftMenu/Mask/ResearchButton";
constexpr const char* kBuildList = "WindowManager/BuildMenuWindow/Panel/Scroll/Viewport/Content/";
constexpr const char* kUpgradeList = "WindowManager/UpgradesWindow/Panel/Scroll/Viewport/Content/";
constexpr const char* kResearchList = "WindowManager/ResearchWindow/Panel/Scroll/Viewport/Content/";
constexpr const char* kOk = "WindowManager/BuildWindow/Panel/Ok_";
constexpr const char* kCancel = "WindowManager/BuildWindow/Panel/Cancel_";

class BuildMenuTest : public Scenario {
protected:
    // Opens a window of the left menu and waits for its slide.
    void Open(const char* button) {
        Run(fmt::format("press {}", button));
        Run("seconds 1.1");
    }
    // The widget whose path ends with `end`, or null.
    json Widget(std::string_view end) {
        for (const json& w : json::parse(Run("widgets")))
            if (w["path"].get<std::string>().ends_with(end)) return w;
        return nullptr;
    }
    static glm::vec2 Centre(const json& widget) {
        const json& r = widget["rect"];
        return {r[0].get<float>() + r[2].get<float>() / 2.0f, r[1].get<float>() + r[3].get<float>() / 2.0f};
    }
    void Tap(glm::vec2 p) { Run(fmt::format("tap {:.0f} {:.0f}", p.x, p.y)); }
    // Taps a building entry of the open build list, then waits for the list to slide away.
    void Buy(const std::string& record) {
        Run(fmt::format("press {}Item_{}", kBuildList, record));
        Run("seconds 1.1");
    }
    // Drags the building under placement by (dx, dy) pixels, from where it shows.
    json DragPlacement(float dx, float dy) {
        const json p = State()["placement"];
        EXPECT_FALSE(p.is_null());
        if (p.is_null()) return p;
        const float x = p["screen"][0].get<float>(), y = p["screen"][1].get<float>();
        Run(fmt::format("drag {:.0f} {:.0f} {:.0f} {:.0f} 0.5", x, y, x + dx, y + dy));
        return State()["placement"];
    }
    // The screen point of the island's central.
    glm::vec2 CentralOnScreen() {
        const json s = State();
        const json& c = s["buildings"][static_cast<size_t>(IndexOf(s, "ElectricCentral", 1))]["screen"];
        return {c[0].get<float>(), c[1].get<float>()};
    }
};

TEST_F(BuildMenuTest, ABuildingIsPaidOnlyWhenConfirmedAtAValidSpot) {
    ASSERT_TRUE(Boot());
    Open(kBuildButton);
    EXPECT_EQ(State()["window"], 0);
    Buy("Solar_Small");
    json s = State();
    EXPECT_EQ(s["window"], 3) << "the build window";
    ASSERT_FALSE(s["placement"].is_null());
    EXPECT_EQ(s["placement"]["record"], "Solar_Small");
    EXPECT_EQ(s["money"], 20000.0) << "nothing is paid before the confirm";
    const size_t listed = s["buildings"].size();
    // The red no-build areas show while a building is placed: the central's, the harbor's and the new
    // building's.
    EXPECT_EQ(engine::FindObjectsOfType<AdjustRedMesh>().size(), 3u);

    const json moved = DragPlacement(-300.0f, -150.0f);
    EXPECT_NE(moved["position"], s["placement"]["position"]) << "the building follows the finger";
    EXPECT_TRUE(moved["valid"].get<bool>());
    EXPECT_EQ(State()["money"], 20000.0);

    Run(fmt::format("press {}", kOk));
    Run("frames 2");
    s = State();
    EXPECT_EQ(s["money"], 18500.0);
    EXPECT_TRUE(s["placement"].is_null());
    ASSERT_EQ(s["buildings"].size(), listed + 1);
    const json& bought = s["buildings"].back();
    EXPECT_EQ(bought["record"], "Solar_Small");
    EXPECT_EQ(bought["position"], moved["position"]);
    Run("seconds 1.1");
    EXPECT_EQ(State()["window"], -1) << "the build window has closed";
    EXPECT_TRUE(engine::FindObjectsOfType<AdjustRedMesh>().empty()) << "the red areas are hidden again";
    // The menu works again.
    Open(kBuildButton);
    EXPECT_EQ(State()["window"], 0);
}

TEST_F(BuildMenuTest, CancelCostsNothingAndLeavesNothing) {
    ASSERT_TRUE(Boot());
    const json before = State();
    Open(kBuildButton);
    Buy("Transformator_Small");
    DragPlacement(200.0f, 100.0f);
    Run(fmt::format("press {}", kCancel));
    Run("seconds 1.1");
    const json after = State();
    EXPECT_EQ(after["money"], before["money"]);
    EXPECT_EQ(after["buildings"].size(), before["buildings"].size());
    EXPECT_TRUE(after["placement"].is_null());
    EXPECT_EQ(after["window"], -1);
    EXPECT_EQ(Run("widgets").find("BuildWindow"), std::string::npos) << "the build window has slid away";
}

// On the desktop Esc and a right click (a press and release without a drag) do what Cancel does.
TEST_F(BuildMenuTest, EscOrARightClickCancelsAPlacementAsCancelDoes) {
    ASSERT_TRUE(Boot());
    const json before = State();
    for (const char* line : {"key escape", "mousedrag right 300 300 302 301"}) {
        SCOPED_TRACE(line);
        Open(kBuildButton);
        Buy("Transformator_Small");
        DragPlacement(200.0f, 100.0f);
        ASSERT_FALSE(State()["placement"].is_null());
        Run(line);
        Run("seconds 1.1");
        const json after = State();
        EXPECT_EQ(after["money"], before["money"]);
        EXPECT_EQ(after["buildings"].size(), before["buildings"].size());
        EXPECT_TRUE(after["placement"].is_null());
        EXPECT_EQ(after["window"], -1);
        EXPECT_EQ(after["camera"]["frozen"], false);
    }
    Open(kBuildButton);
    EXPECT_EQ(State()["window"], 0) << "the menu works again";
}

TEST_F(BuildMenuTest, AnInvalidSpotRefusesTheConfirmAndKeepsTheBuildingInPlacement) {
    ASSERT_TRUE(Boot());
    Open(kBuildButton);
    Buy("Solar_Small");
    const json start = State()["placement"];
    const glm::vec2 central = CentralOnScreen();
    const glm::vec2 from(start["screen"][0].get<float>(), start["screen"][1].get<float>());
    Run(fmt::format("drag {:.0f} {:.0f} {:.0f} {:.0f} 0.5", from.x, from.y, central.x + 4, central.y - 4));
    json p = State()["placement"];
    EXPECT_FALSE(p["valid"].get<bool>()) << "on top of the central";

    Run(fmt::format("press {}", kOk));
    Run("frames 2");
    json s = State();
    EXPECT_EQ(s["money"], 20000.0);
    ASSERT_FALSE(s["placement"].is_null()) << "still in placement";
    EXPECT_EQ(s["window"], 3);

    // Moved clear, the same confirm goes through.
    const glm::vec2 now(p["screen"][0].get<float>(), p["screen"][1].get<float>());
    Run(fmt::format("drag {:.0f} {:.0f} {:.0f} {:.0f} 0.5", now.x, now.y, now.x - 320, now.y - 160));
    EXPECT_TRUE(State()["placement"]["valid"].get<bool>());
    Run(fmt::format("press {}", kOk));
    Run("frames 2");
    EXPECT_EQ(State()["money"], 18500.0);
}

TEST_F(BuildMenuTest, TheRotationSliderTurnsTheBuilding) {
    ASSERT_TRUE(Boot());
    Open(kBuildButton);
    Buy("Solar_Small");
    const json slider = Widget("Rotation/Slider");
    ASSERT_FALSE(slider.is_null());
    EXPECT_EQ(slider["value"], 0.0);
    const json& r = slider["rect"];
    // Three quarters along the track: about 270 degrees.
    const float x = r[0].get<float>() + r[2].get<float>() * 0.75f, y = r[1].get<float>() + r[3].get<float>() / 2.0f;
    Tap({x, y});
    Run("frames 2");
    const float turned = State()["placement"]["rotation"].get<float>();
    EXPECT_NEAR(turned, Widget("Rotation/Slider")["value"].get<float>(), 0.5f);
    EXPECT_GT(turned, 200.0f);
}

// Refusals leave no trace: no money taken, no window, no building.
TEST_F(BuildMenuTest, TooLittleMoneyOrALockedEntryIsSilentlyRefused) {
    struct Case {
        const char* money;
        int level;
        const char* record;
    };
    const Case cases[] = {
        {"1499", 0, "Solar_Small"},          // one unit short of the price
        {"100000", 0, "Eolic_Small"},        // unlocked at level 1
        {"1e9", 14, "WaterWheel_Small"},     // the valley only
        {"1e9", 13, "Nuclear_Big"},          // money enough, one level short of its unlock level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        ASSERT_TRUE(Boot());
        Run(fmt::format("set money {}", c.money));
        Run(fmt::format("set level {}", c.level));
        Open(kBuildButton);
        for (int i = 0; i < 30 && std::string(c.record) == "Nuclear_Big"; ++i) Run("scroll 960 540 -1");  // the end of the list
        const json entry = Widget(std::string("Item_") + c.record);
        const json before = State();
        if (entry.is_null()) {
            // A locked entry is not offered as interactable; a tap on where it shows does nothing either.
            EXPECT_NE(Error(fmt::format("press {}Item_{}", kBuildList, c.record)).find("not interactable"), std::string::npos);
        } else {
            Tap(Centre(entry));
            Run("seconds 1.1");
        }
        const json after = State();
        EXPECT_EQ(after["money"], before["money"]);
        EXPECT_TRUE(after["placement"].is_null());
        EXPECT_EQ(after["window"], 0) << "the list stays open";
        EXPECT_EQ(after["buildings"].size(), before["buildings"].size());
        engine::Engine::Reset();
    }
    // Money equal to the price is enough.
    ASSERT_TRUE(Boot());
    Run("set money 1500");
    Open(kBuildButton);
    Buy("Solar_Small");
    EXPECT_FALSE(State()["placement"].is_null());
}

TEST_F(BuildMenuTest, ADragAcrossTheListScrollsItAndBuysNothing) {
    ASSERT_TRUE(Boot());
    Open(kBuildButton);
    const json scroll = Widget("BuildMenuWindow/Panel/Scroll");
    ASSERT_FALSE(scroll.is_null());
    EXPECT_EQ(scroll["position"][1], 1.0) << "at the top";
    const glm::vec2 entry = Centre(Widget("Item_Solar_Small"));
    Run(fmt::format("drag {:.0f} {:.0f} {:.0f} {:.0f} 0.5", entry.x, entry.y - 300, entry.x, entry.y + 200));
    Run("seconds 2");
    const json s = State();
    EXPECT_TRUE(s["placement"].is_null());
    EXPECT_EQ(s["money"], 20000.0);
    EXPECT_LT(Widget("BuildMenuWindow/Panel/Scroll")["position"][1].get<float>(), 1.0f) << "the list has scrolled";
    // The mouse wheel scrolls it to the end.
    for (int i = 0; i < 30; ++i) Run("scroll 960 540 -1");
    EXPECT_EQ(Widget("BuildMenuWindow/Panel/Scroll")["position"][1], 0.0);
    EXPECT_TRUE(Widget("Item_Solar_Small").is_null()) << "the first entry has scrolled out of view";
}

TEST_F(BuildMenuTest, AnUpgradeIsPaidAtOnceAndRaisesTheNextTicksProduction) {
    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small");
    Run("spawn Solar_Small");
    const json listed = State();
    const int central = IndexOf(listed, "ElectricCentral", 1);
    const int panel = listed["buildings"].back()["index"].get<int>(), transformer = panel - 1;
    Run(fmt::format("link {} {}", panel, transformer));
    Run(fmt::format("link {} {}", transformer, central));
    Ticks(1);
    const double before = State()["money"].get<double>();
    Ticks(1);
    const double perTick = State()["money"].get<double>() - before;
    EXPECT_DOUBLE_EQ(perTick, 50.0);

    Open(kUpgradesButton);
    const json entry = Widget("Item_Upgrade_Solar");
    ASSERT_FALSE(entry.is_null());
    EXPECT_EQ(entry["text"], "Solar Efficiency");
    const double paidFrom = State()["money"].get<double>();
    Tap(Centre(entry));
    json s = State();
    EXPECT_EQ(s["technologies"][0]["upgradeLevel"], 1);
    EXPECT_DOUBLE_EQ(s["money"].get<double>(), paidFrom - 3000.0);
    EXPECT_EQ(s["window"], 1) << "no build window for an upgrade";
    Ticks(1);
    const double start = State()["money"].get<double>();
    Ticks(1);
    EXPECT_DOUBLE_EQ(State()["money"].get<double>() - start, 55.0) << "50 × 1.1";
    // The entry shows the doubled price after its refresh.
    Run("frames 20");
    const engine::GameObject* shown = engine::FindGameObject(std::string(kUpgradeList) + "Item_Upgrade_Solar");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetComponent<SO_UI_Item>()->Price->text, "6.00K");
}

TEST_F(BuildMenuTest, TheResearchShopSellsEachLevelOnceAtItsLevelsPrice) {
    ASSERT_TRUE(Boot());
    Open(kResearchButton);
    // One entry per level still to reach, by the first building of the list at that level.
    const SO_UI_Research* shop = engine::FindObjectOfType<SO_UI_Research>(true);
    ASSERT_NE(shop, nullptr);
    int unlocks = 0;
    for (const engine::Ref<SO_UI_Item>& entry : shop->items) unlocks += entry.Get() != nullptr;
    EXPECT_EQ(unlocks, 14);
    ASSERT_EQ(shop->unlockPrices.size(), 14u);
    for (size_t i = 1; i < shop->unlockPrices.size(); ++i)
        EXPECT_GT(shop->unlockPrices[i], shop->unlockPrices[i - 1]) << "level " << i + 1 << " costs more than the one before";
    // Level 1 is the medium transformer's; automatic repair of a level-0 building costs half of it.
    const json unlock = Widget("Unlock_Transformator_Medium");
    ASSERT_FALSE(unlock.is_null());
    const double price = shop->UnlockPrice(1);
    EXPECT_EQ(shop->RepairPrice(0), price / 2);
    EXPECT_EQ(shop->UnlockPrice(20), shop->unlockPrices.back()) << "beyond the list: the last price";

    Run(fmt::format("set research {}", price - 1));
    Tap(Centre(unlock));
    EXPECT_EQ(State()["level"], 0) << "one point short";
    Run(fmt::format("set research {}", price));
    Tap(Centre(unlock));
    json s = State();
    EXPECT_EQ(s["level"], 1);
    EXPECT_EQ(s["research"], 0.0);
    EXPECT_TRUE(Widget("Unlock_Transformator_Medium").is_null()) << "a bought unlock is gone";

    // Steam comes in two sizes at one level: one unlock entry for that level, never two.
    EXPECT_EQ(Run("widgets").find("Unlock_Steam_Big"), std::string::npos);
    // Automatic repair of the small solar panel, at once, on every panel.
    Run("spawn Solar_Small");
    Run(fmt::format("set research {}", shop->RepairPrice(0)));
    Run("frames 2");
    Tap(Centre(Widget("Repair_Solar_Small")));
    s = State();
    EXPECT_EQ(s["research"], 0.0);
    EXPECT_TRUE(s["buildings"].back()["autoRepair"].get<bool>());

    // The building list follows the new level: the small wind turbine is unlocked there.
    Run(fmt::format("press {}", kBuildButton));
    Run("seconds 1.1");
    EXPECT_FALSE(Widget("Item_Transformator_Medium").is_null());
}

}  // namespace

namespace {

// The building panel's Move borrows the build window: a copy of the building in placement at its pose, the
// building itself still standing and listed, until the move ends.
TEST_F(BuildMenuTest, AMoveBorrowsTheBuildWindowWithACopyInPlacement) {
    ASSERT_TRUE(Boot());
    Run("spawn Solar_Small");
    PObject_Base* building = GameManager::GameBuildings.back().Get();
    const glm::vec3 at = building->transform().position();
    SO_UI_Root* list = SO_UI_Root::Find(0);
    ASSERT_NE(list, nullptr);
    PObject_Base* copy = list->BeginMove(building);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, building);
    EXPECT_FALSE(copy->enabled()) << "the copy takes no part in ticks";
    Run("seconds 1.1");
    json s = State();
    EXPECT_EQ(s["window"], 3);
    ASSERT_FALSE(s["placement"].is_null());
    EXPECT_EQ(s["placement"]["position"], json({at.x, at.y, at.z}));
    EXPECT_EQ(s["buildings"].back()["record"], "Solar_Small") << "the building stays listed";
    ASSERT_NE(list->ConfirmButton(), nullptr);
    ASSERT_NE(list->CancelButton(), nullptr);

    const json moved = DragPlacement(-250.0f, -120.0f);
    EXPECT_NE(moved["position"], s["placement"]["position"]);
    ASSERT_TRUE(copy->GetComponent<PlaceableObject>()->Place());
    list->EndMove();
    Run("seconds 1.1");
    s = State();
    EXPECT_EQ(s["window"], -1);
    EXPECT_TRUE(s["placement"].is_null());
    EXPECT_EQ(s["money"], 20000.0) << "a move costs nothing";
    Open(kBuildButton);
    EXPECT_EQ(State()["window"], 0) << "window switching works again";
}

}  // namespace

TEST_F(BuildMenuTest, EveryUpgradeIconIsDrawnUntinted) {
    ASSERT_TRUE(Boot());
    Open(kUpgradesButton);
    Run("frames 20");  // past the entries' refresh
    for (const char* item : {"Item_Upgrade_Solar", "Item_Upgrade_ElectricCentral", "Item_OfflineBonus"}) {
        const engine::GameObject* shown = engine::FindGameObject(std::string(kUpgradeList) + item);
        ASSERT_NE(shown, nullptr) << item;
        const engine::Image* icon = shown->GetComponent<SO_UI_Item>()->Image.Get();
        ASSERT_NE(icon, nullptr) << item;
        EXPECT_EQ(icon->color, glm::vec4(1.0f)) << item << " has its icon tinted";
    }
}
