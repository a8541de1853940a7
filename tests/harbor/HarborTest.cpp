// The harbor on the island: orders, the ship's trip, unloading, the stock and its containers, saves
// taken in the middle of an order. The game runs headless; most orders are placed through the harbor's
// own rules, and the Orders tab's cases play them as a player does, by taps and presses.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <algorithm>
#include <limits>
#include <set>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "catalog/Catalog.h"
#include "catalog/SO_Base.h"
#include "platform/Audio.h"
#include "platform/Particles.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "harbor/Navio.h"
#include "harbor/Porto.h"
#include "support/Scenario.h"
#include "ui/TopWindowMenu.h"
#include "ui/UIPanelItem.h"
#include "ui/Notification.h"

namespace {

using Fuel = Porto::Fuel;

class HarborTest : public Scenario {
protected:
    Porto& Harbor() {
        Porto* p = engine::SceneService<Porto>::Get();
        EXPECT_NE(p, nullptr);
        return *p;
    }
    std::vector<std::string> Hints() {
        std::vector<std::string> out;
        for (const Notification::Sent& s : Notification::SentLog())
            if (s.text.find("harbor") != std::string::npos) out.push_back(s.text);
        return out;
    }
    // The harbor's panel, reached as a player reaches it: a tap on the harbor.
    void OpenHarborPanel() {
        Run("camera 160 160");
        Run("seconds 0.5");
        const nlohmann::json screen = State()["harbor"]["screen"];
        ASSERT_TRUE(screen.is_array()) << "the harbor is not on screen";
        Run(fmt::format("tap {:.0f} {:.0f}", screen[0].get<double>(), screen[1].get<double>()));
        Run("seconds 0.6");
        ASSERT_EQ(State()["panel"]["building"], "Harbor");
    }
    // The description the open panel shows.
    std::string PanelDescription() {
        const UIPanelItem* panel = engine::FindObjectOfType<UIPanelItem>();
        if (!panel || panel->itemDescription.empty() || !panel->itemDescription[0].Get()) return "(no panel)";
        return panel->itemDescription[0].Get()->text;
    }
    // The harbor's panel on its Orders tab.
    void OpenOrders() {
        OpenHarborPanel();
        PressTab(3);
        ASSERT_EQ(State()["panel"]["tabTitle"], "Orders");
    }
    // A press of a button of the Orders tab ("BuyView/Confirm"), n times.
    void Press(const std::string& button, int n = 1) {
        for (int i = 0; i < n; ++i) Run("press BuildingPanel/Panel/Windows/Strip/OrdersWindow/" + button);
    }
    // A fuel row's dial: step 0 to 3 is -1000, -100, +100, +1000.
    void Dial(int kind, int step, int n) { Press(fmt::format("BuyView/Row{}/Dial{}", kind, step), n); }
    // 5,000 coal and 2,500 oil dialled.
    void DialOilAndCoal() {
        Dial(0, 3, 5);
        Dial(1, 3, 2);
        Dial(1, 2, 5);
    }
    nlohmann::json Orders() { return State()["panel"]["orders"]; }

    static constexpr const char* kHarborEntry = "WindowManager/UpgradesWindow/Panel/Scroll/Viewport/Content/Item_Harbor";
    // The harbor's entry of the Upgrades list, tapped as a player does: the list opened from the left
    // menu and scrolled to its end; the list stays open (CloseUpgrades slides it away).
    void TapHarborUpgrade() {
        if (!engine::FindGameObject(kHarborEntry)) {
            Run("press MenuFrame/SafeArea/LeftMenu/Mask/UpgradesButton");
            Run("seconds 1.1");
            for (int i = 0; i < 30; ++i) Run("scroll 960 540 -1");
        }
        // Where the entry is drawn (a locked entry is not among the widgets, but a finger still lands on it).
        if (const engine::GameObject* entry = engine::FindGameObject(kHarborEntry))
            if (const engine::RectTransform* rect = engine::RectTransform::Of(entry)) {
                const engine::Rect r = rect->GetWorldRect();
                Run(fmt::format("tap {:.0f} {:.0f}", r.x + r.width / 2, r.y + r.height / 2));
                Run("frames 2");
                return;
            }
        ADD_FAILURE() << "the harbor's entry is not on screen";
    }
    void CloseUpgrades() {
        Run("press MenuFrame/SafeArea/LeftMenu/Mask/UpgradesButton");
        Run("seconds 1.1");
    }
    // The level model shown (the child "Level1" .. "Level3" that is active), "" when none or several.
    std::string ShownModel() {
        std::string shown;
        engine::Transform& t = Harbor().gameObject()->transform();
        for (int i = 0; i < t.childCount(); ++i) {
            const engine::GameObject* child = t.GetChild(i)->gameObject();
            if (child->name().starts_with("Level") && child->activeSelf()) shown += child->name();
        }
        return shown;
    }
    // The containers standing on a level's areas, counted from the objects under their start points.
    int StackedOn(int level) {
        int n = 0;
        for (const Navio::ContainerArea& a : Harbor().AreasOf(level))
            if (const engine::GameObject* start = a.startPoint.Get()) n += start->transform().childCount();
        return n;
    }
};

constexpr Fuel kOilAndCoal{5000, 2500, 0, 0};
const std::vector<Porto::InsideContainerData> kDelivered{{5000, 0}, {1000, 1}, {1000, 1}, {500, 1}};

TEST_F(HarborTest, AnOrderIsLoadedSailedUnloadedAndStocked) {
    ASSERT_TRUE(Boot());
    Run("set money 100000000");
    ASSERT_TRUE(Harbor().ConfirmOrder(kOilAndCoal));
    const int64_t price = 5000 * Porto::kUnitPrice[0] + 2500 * Porto::kUnitPrice[1];
    EXPECT_EQ(State()["money"], 100000000.0 - static_cast<double>(price));
    nlohmann::json h = State()["harbor"];
    EXPECT_EQ(h["order"]["containers"], 4);
    EXPECT_EQ(h["initialTime"], 120.0);
    EXPECT_NEAR(h["arrivalIn"].get<double>(), 120.0 + Porto::GetShipRealTripTime(), 0.1);

    Run("seconds 121");
    nlohmann::json ship = State()["ship"];
    EXPECT_TRUE(ship["moving"]);
    EXPECT_TRUE(ship["towardHarbor"]);
    EXPECT_EQ(ship["cargo"][0].get<int>() + ship["cargo"][1].get<int>() + ship["cargo"][2].get<int>(), 4);

    Run("seconds " + std::to_string(static_cast<int>(Porto::GetShipRealTripTime()) + 15));
    h = State()["harbor"];
    EXPECT_EQ(h["storage"], nlohmann::json({5000, 2500, 0, 0}));
    EXPECT_EQ(Porto::containerInsideValue, kDelivered);
    EXPECT_EQ(h["containers"], 4);
    EXPECT_EQ(Hints(), (std::vector<std::string>{"The ship arrived at the harbor.", "Your order was delivered to the harbor."}));
    ship = State()["ship"];
    EXPECT_FALSE(ship["towardHarbor"]);
    EXPECT_EQ(ship["cargo"], nlohmann::json({0, 0, 0}));

    // A new order waits until the ship has sailed out of sight.
    EXPECT_FALSE(Harbor().OrderRefused({0, 100, 0, 0}).empty());
    Run("seconds 80");
    EXPECT_FALSE(State()["ship"]["modelShown"]);
    EXPECT_EQ(Harbor().OrderRefused({0, 100, 0, 0}), "");
}

TEST_F(HarborTest, ARefundReturnsTheShareNotLoadedAndNoArrivalFollows) {
    ASSERT_TRUE(Boot());
    Run("set money 100000000");
    ASSERT_TRUE(Harbor().ConfirmOrder(kOilAndCoal));
    const int64_t price = Porto::currentShippingPrice;
    Run("seconds 30");
    EXPECT_NEAR(static_cast<double>(Porto::RefundValue()), price * 0.75, price * 0.001);
    const double before = GameManager::Money;
    ASSERT_TRUE(Porto::Refund());
    EXPECT_NEAR(GameManager::Money - before, price * 0.75, price * 0.001);
    Run("seconds 300");
    EXPECT_TRUE(Hints().empty());
    EXPECT_TRUE(State()["harbor"]["order"].is_null());
}

TEST_F(HarborTest, OrdersThatCannotBeServedAreRefused) {
    ASSERT_TRUE(Boot());
    Run("set money 1000000000");
    const int32_t big = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* what;
        Fuel amounts;
        const char* says;
    } cases[] = {
        {"nothing", {0, 0, 0, 0}, "nothing is ordered"},
        {"over the limit", {0, 28000, 0, 0}, "more than 27"},
        {"over the room", {0, 15000, 0, 0}, "no room"},
        {"more than money can hold", {0, 0, 0, big}, "more than 27"},
        {"too little money", {0, 0, 0, 5000}, ""},
    };
    for (const Case& c : cases) {
        const std::string why = Harbor().OrderRefused(c.amounts);
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    }
    // The price is summed in 64 bits: what 32 bits would wrap is refused, not charged.
    EXPECT_EQ(Porto::PriceOf({0, 0, 0, big}), int64_t{big} * Porto::kUnitPrice[3]);
    Run("set money 10");
    EXPECT_EQ(Harbor().OrderRefused({0, 1000, 0, 0}), "too little money");
    EXPECT_FALSE(Harbor().ConfirmOrder({0, 1000, 0, 0}));
    EXPECT_EQ(State()["money"], 10.0);
}

TEST_F(HarborTest, FuelTakenEmptiesPartlyFilledContainersFirst) {
    ASSERT_TRUE(Boot());
    Run("set fuel oil 2500");
    Run("set fuel nuclear 200");
    EXPECT_EQ(Porto::GetFromStorage(Porto::stackItem::Nuclear, 300), 200);
    EXPECT_EQ(Porto::GetFromStorage(Porto::stackItem::Oil, 600), 600);
    Run("frames 2");
    // The emptiest first, then among equals the later one: 500 goes, the second 1000 keeps 900.
    EXPECT_EQ(Porto::containerInsideValue, (std::vector<Porto::InsideContainerData>{{1000, 1}, {900, 1}}));
    nlohmann::json h = State()["harbor"];
    EXPECT_EQ(h["storage"], nlohmann::json({0, 1900, 0, 0}));
    EXPECT_EQ(h["containers"], 2);
}

// The Orders tab: the dials, the room and the limit, the price paid on Confirm, the progress view, the
// trip and its two hints, and the stock, all through taps and presses.
TEST_F(HarborTest, AnOrderPlayedThroughTheOrdersTab) {
    ASSERT_TRUE(Boot());
    Run("set money 100000000");
    OpenOrders();
    // Each dialled row says what a unit of its fuel costs.
    const std::vector<std::string> unitPrices = {"780.00 a unit", "3.90K a unit", "3.12K a unit", "10.00K a unit"};
    for (int k = 0; k < Porto::kFuelKinds; ++k) {
        const engine::GameObject* price =
            engine::FindGameObject(fmt::format("BuildingPanel/Panel/Windows/Strip/OrdersWindow/BuyView/Row{}/Price", k));
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->GetComponent<engine::Text>()->text, unitPrices[static_cast<size_t>(k)]);
    }
    DialOilAndCoal();
    const int64_t price = 5000 * Porto::kUnitPrice[0] + 2500 * Porto::kUnitPrice[1];
    const int room = State()["harbor"]["room"];
    nlohmann::json o = Orders();
    EXPECT_EQ(o["amounts"], nlohmann::json({5000, 2500, 0, 0}));
    EXPECT_EQ(o["info"][0], fmt::format("4 / {}", room));
    EXPECT_EQ(o["info"][1], "4 / 27");
    EXPECT_EQ(o["info"][2], GameManagerClasses::FormatCurrency(static_cast<float>(price)));
    // The dialled units in full, and the order's count against the ship's containers.
    const auto shown = [](const std::string& path) {
        const engine::GameObject* go = engine::FindGameObject("BuildingPanel/Panel/Windows/Strip/OrdersWindow/" + path);
        return go && go->GetComponent<engine::Text>() ? go->GetComponent<engine::Text>()->text : std::string("(none)");
    };
    EXPECT_EQ(shown("BuyView/Row0/Value"), "5,000");
    EXPECT_EQ(shown("BuyView/Row1/Value"), "2,500");
    EXPECT_EQ(shown("BuyView/Row2/Value"), "0");
    EXPECT_EQ(shown("BuyView/InfoTitle1"), "Containers");

    Press("BuyView/Confirm");
    EXPECT_EQ(State()["money"], 100000000.0 - static_cast<double>(price));
    nlohmann::json h = State()["harbor"];
    EXPECT_EQ(h["order"]["containers"], 4);
    EXPECT_EQ(h["order"]["price"], price);
    EXPECT_EQ(h["initialTime"], 120.0);
    o = Orders();
    EXPECT_EQ(o["view"], "progress");
    EXPECT_EQ(o["progress"][1], "4");
    EXPECT_EQ(shown("ProgressView/Row0/Value"), "5,000");

    Run("seconds " + std::to_string(121 + static_cast<int>(Porto::GetShipRealTripTime()) + 15));
    h = State()["harbor"];
    EXPECT_EQ(h["storage"], nlohmann::json({5000, 2500, 0, 0}));
    EXPECT_EQ(Porto::containerInsideValue, kDelivered);
    EXPECT_EQ(h["containers"], 4);
    EXPECT_EQ(Hints(), (std::vector<std::string>{"The ship arrived at the harbor.", "Your order was delivered to the harbor."}));
    o = Orders();
    EXPECT_EQ(o["view"], "buy");
    EXPECT_EQ(o["info"][0], fmt::format("4 / {}", room));  // the containers standing count against the room

    // The ship is still in sight: the next order is refused with the reason, and nothing is paid.
    const double before = State()["money"];
    Dial(1, 2, 1);
    Press("BuyView/Confirm");
    EXPECT_NE(Orders()["message"].get<std::string>().find("The last ship is still in sight."), std::string::npos);
    EXPECT_EQ(State()["money"], before);
    EXPECT_EQ(State()["harbor"]["order"], nullptr);
}

// The refund button with 90 of 120 loading seconds left gives three quarters of the price back, and no
// ship comes.
TEST_F(HarborTest, TheRefundButtonReturnsTheShareNotLoaded) {
    ASSERT_TRUE(Boot());
    Run("set money 100000000");
    OpenOrders();
    DialOilAndCoal();
    Press("BuyView/Confirm");
    const double price = State()["harbor"]["order"]["price"];
    const double paid = State()["money"];
    Run("seconds 30");
    Press("ProgressView/Refund");
    EXPECT_NEAR(State()["money"].get<double>() - paid, price * 0.75, price / 120 * 0.1);  // within a tenth of a second
    EXPECT_EQ(State()["harbor"]["order"], nullptr);
    EXPECT_EQ(Orders()["view"], "buy");
    Run("seconds 200");
    EXPECT_TRUE(Hints().empty());
    EXPECT_FALSE(State()["ship"]["modelShown"]);
}

// The dials never go below 0 nor past what the room and the 27-container limit leave; a confirm the money
// cannot pay is refused with the reason in the player's language.
TEST_F(HarborTest, TheDialsKeepToTheRoomAndAShortPurseIsRefusedInEachLanguage) {
    ASSERT_TRUE(Boot());
    Run("set money 10");
    OpenOrders();
    const int room = State()["harbor"]["room"];
    const int fits = std::min(room, Porto::kOrderLimit);
    Dial(0, 0, 1);
    EXPECT_EQ(Orders()["amounts"][0], 0);
    Dial(1, 3, fits + 3);
    EXPECT_EQ(Orders()["amounts"][1], fits * Porto::containerCapacity[1]);
    Dial(2, 2, 1);  // nothing more fits
    EXPECT_EQ(Orders()["amounts"][2], 0);
    Dial(1, 0, fits - 1);
    Dial(2, 2, 1);
    EXPECT_EQ(Orders()["amounts"], nlohmann::json({0, 1000, 100, 0}));
    EXPECT_EQ(Orders()["info"][1], "2 / 27");

    const struct {
        int language;
        const char* says;
    } cases[] = {{10, "Too little money."}, {28, "Dinheiro insuficiente."}, {34, "Dinero insuficiente."}};
    for (const auto& c : cases) {
        Run(fmt::format("set language {}", c.language));
        Press("BuyView/Confirm");
        EXPECT_NE(Orders()["message"].get<std::string>().find(c.says), std::string::npos) << Orders()["message"];
    }
    EXPECT_EQ(State()["money"], 10.0);
    EXPECT_EQ(State()["harbor"]["order"], nullptr);
}

// A save in each phase of an order reloads into that phase, and the order ends with the stock and the
// containers it should have: nothing doubled, nothing lost.
TEST_F(HarborTest, ASaveInEachPhaseReloadsIntoIt) {
    enum Phase { Loading, Sailing, Unloading, Leaving };
    auto phaseNow = [] {
        if (Porto::startedShipUnload) return Unloading;
        if (Porto::shipIsComing) return Sailing;
        if (!Porto::shippingIncoming && Navio::IsMovingOut()) return Leaving;
        return Loading;
    };
    for (Phase phase : {Loading, Sailing, Unloading, Leaving}) {
        SCOPED_TRACE(phase);
        std::filesystem::remove_all(Folder() / "data");  // a new game each time
        ASSERT_TRUE(Boot());
        Run("set money 100000000");
        ASSERT_TRUE(Harbor().ConfirmOrder(kOilAndCoal));
        Run("seconds 60");
        for (int i = 0; i < 400 && phaseNow() != phase; ++i) Run("seconds 0.5");
        if (phase == Sailing) Run("seconds 20");
        if (phase == Unloading) Run("seconds 2");
        ASSERT_EQ(phaseNow(), phase);
        const nlohmann::json saved = State();
        Run("save");
        engine::Engine::Reset();
        ASSERT_TRUE(Boot());
        EXPECT_EQ(phaseNow(), phase) << saved["harbor"].dump() << saved["ship"].dump() << "\n"
                                     << State()["harbor"].dump() << State()["ship"].dump();
        Run("seconds 260");
        EXPECT_EQ(Porto::storage, (Fuel{5000, 2500, 0, 0}));
        EXPECT_EQ(Porto::containerInsideValue, kDelivered);
        EXPECT_EQ(State()["harbor"]["containers"], 4);
        EXPECT_EQ(StackedOn(1), 4) << "no ghost containers on the quay";
        EXPECT_EQ(Navio::CargoCount(), 0);
        EXPECT_FALSE(State()["ship"]["modelShown"]);
        engine::Engine::Reset();
    }
}

// The cargo is stacked on the ship at the frame after its trip starts; a save written between keeps it
// to be stacked, neither lost nor stacked twice.
TEST_F(HarborTest, TheCargoIsStackedOnceTheFrameAfterTheShipSetsOff) {
    for (const bool saveBetween : {false, true}) {
        SCOPED_TRACE(saveBetween);
        std::filesystem::remove_all(Folder() / "data");
        ASSERT_TRUE(Boot());
        ASSERT_FALSE(Porto::toPath.empty());
        Navio::MoveToHarbor(Porto::toPath[0], 5, 0);
        EXPECT_EQ(Navio::pendingContainerCount, 5);
        EXPECT_EQ(Navio::CargoCount(), 0);
        if (saveBetween) {
            const Navio::SaveState written = Navio::SaveState::Take();
            EXPECT_EQ(written.pendingContainerCount, 5);
            Navio::ResetStatics();
            written.Give();
        }
        Run("frames 1");
        EXPECT_EQ(Navio::pendingContainerCount, 0);
        EXPECT_EQ(State()["ship"]["cargo"], nlohmann::json({3, 2, 0}));
        Run("frames 3");
        EXPECT_EQ(Navio::CargoCount(), 5);
        engine::Engine::Reset();
    }
}

// The Upgrades list raises the harbor twice: each level shows its own model and icon, its areas hold
// at least the room of the one before and every standing container, and the big quay's trips are
// shorter. A third press changes nothing and costs nothing.
TEST_F(HarborTest, TheUpgradesListRaisesTheHarborTwice) {
    ASSERT_TRUE(Boot());
    Run("set money 100000000");
    Run("set fuel oil 13500");  // 14 containers: the small jetty's whole room
    Run("frames 2");
    ASSERT_EQ(State()["harbor"]["room"], 14);
    const std::vector<EditorPathMaker::PathData> smallTrips = Porto::toPath;
    const std::vector<float> smallTimes = Porto::timeToHarbor;
    const float price = Catalog::Find("Harbor")->GetPrice();
    OpenHarborPanel();
    EXPECT_EQ(PanelDescription(), "Level 1 of 3: room for 14 containers. The next level is in the Upgrades list.");
    Run("press BuildingPanel/Panel/Header/Close");
    Run("seconds 0.6");

    struct Level {
        int level;
        const char* model;
        const char* icon;
    } levels[] = {{2, "Level2", "Icons/Harbor_2"}, {3, "Level3", "Icons/Harbor_3"}};
    int room = 14;
    for (const Level& l : levels) {
        SCOPED_TRACE(l.level);
        const double money = State()["money"];
        TapHarborUpgrade();
        const nlohmann::json h = State()["harbor"];
        EXPECT_EQ(h["level"], l.level);
        EXPECT_EQ(State()["money"], money - price);
        EXPECT_EQ(ShownModel(), l.model);
        EXPECT_EQ(Harbor().build->Icon, l.icon);
        const engine::GameObject* entry = engine::FindGameObject(kHarborEntry);
        ASSERT_NE(entry, nullptr);
        bool pictured = false;
        for (const engine::Image* i : entry->GetComponentsInChildren<engine::Image>(true))
            pictured = pictured || i->spritePath() == l.icon || (i->sprite() && i->sprite()->name == std::string(l.icon).substr(6));
        EXPECT_TRUE(pictured) << "the Upgrades entry shows the level's icon";
        EXPECT_GE(h["room"].get<int>(), room) << "room never shrinks";
        room = h["room"];
        EXPECT_EQ(h["containers"], 14);
        EXPECT_EQ(StackedOn(l.level), 14) << "every container moved to the new level's areas";
        EXPECT_EQ(StackedOn(l.level - 1), 0);
        EXPECT_EQ(Porto::storage, (Fuel{0, 13500, 0, 0}));
        if (l.level < 3) {
            Run("frames 20");  // the list's refresh
            bool next = false;
            for (const engine::Text* t : entry->GetComponentsInChildren<engine::Text>(true))
                next = next || t->text == "Enlarges the harbor: more containers per ship and shorter trips. Next level: 3.";
            EXPECT_TRUE(next) << "the entry names the level it buys";
        }
    }
    // The big quay sails its own paths, each shorter than any of the jetty's, and their times follow.
    ASSERT_FALSE(Porto::toPath.empty());
    EXPECT_NE(Porto::toPath[0].data, smallTrips[0].data);
    const float shortestSmall = *std::min_element(smallTimes.begin(), smallTimes.end());
    for (size_t i = 0; i < Porto::toPath.size(); ++i) {
        EXPECT_LT(Porto::timeToHarbor[i], shortestSmall);
        EXPECT_NEAR(Porto::timeToHarbor[i], Porto::toPath[i].Length() / Navio::moveSpeed, 0.5);
    }

    const double money = State()["money"];
    TapHarborUpgrade();
    EXPECT_EQ(State()["harbor"]["level"], 3);
    EXPECT_EQ(State()["money"], money);
    Run("frames 20");  // the list's refresh
    bool last = false;
    for (const engine::Text* t : engine::FindGameObject(kHarborEntry)->GetComponentsInChildren<engine::Text>(true))
        last = last || t->text == fmt::format("Level 3 of 3: room for {} containers.", room);
    EXPECT_TRUE(last) << "the entry offers no fourth level";
    CloseUpgrades();

    // The level, its icon and its containers come back from a save.
    Run("save");
    engine::Engine::Reset();
    ASSERT_TRUE(Boot());
    EXPECT_EQ(State()["harbor"]["level"], 3);
    EXPECT_EQ(ShownModel(), "Level3");
    EXPECT_EQ(Harbor().build->Icon, "Icons/Harbor_3");
    EXPECT_EQ(StackedOn(3), 14);
    OpenHarborPanel();
    EXPECT_EQ(PanelDescription(), fmt::format("Level 3 of 3: room for {} containers.", room));
}

// The upgrade is refused, and nothing paid, while the next level could not hold the containers standing
// (a quay drawn smaller than the one before), and while an order's ship is coming or in sight.
TEST_F(HarborTest, AnUpgradeIsRefusedWhileTheNextLevelCannotTakeItOrAShipIsDue) {
    enum Setup { SmallerNextLevel, SailingIn, SailingOut };
    const struct Case {
        const char* what;
        Setup setup;
    } cases[] = {
        {"the next level holds less than stands", SmallerNextLevel},
        {"a ship is sailing in", SailingIn},
        {"a ship is sailing out", SailingOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Folder() / "data");
        ASSERT_TRUE(Boot());
        Run("set money 100000000");
        if (c.setup == SmallerNextLevel) {
            std::vector<Navio::ContainerArea>& next = Harbor().containerAreaLVL2;
            next.resize(1);
            next[0].maxHeight = 1;
            next[0].maxWidth = 2;
            Run("set fuel coal 15000");  // 3 containers
            Run("frames 2");
        } else {
            ASSERT_TRUE(Harbor().ConfirmOrder({0, 1000, 0, 0}));
            Run("seconds 35");
            for (int i = 0; c.setup == SailingOut && i < 400 && !Navio::IsMovingOut(); ++i) Run("seconds 0.5");
            ASSERT_EQ(Navio::IsMovingOut(), c.setup == SailingOut);
        }
        const nlohmann::json before = State()["harbor"];
        const double money = State()["money"];
        EXPECT_FALSE(Harbor().CanUpgradeNow());
        TapHarborUpgrade();
        const nlohmann::json after = State()["harbor"];
        EXPECT_EQ(after["level"], 1);
        EXPECT_EQ(after["containers"], before["containers"]);
        EXPECT_EQ(State()["money"], money);
        EXPECT_EQ(ShownModel(), "Level1");
        EXPECT_EQ(StackedOn(1), before["containers"].get<int>());
        engine::Engine::Reset();
    }
}

// The horn sounds as the ship comes alongside and as it casts off; the wake and the bow wave follow it
// while it moves and the water is calm at the dock.
TEST_F(HarborTest, TheHornSoundsAtTheDockAndTheWakeFollowsTheShipUnderWay) {
    ASSERT_TRUE(Boot());
    Run("set money 100000000");
    Navio* ship = engine::FindObjectOfType<Navio>(true);
    ASSERT_NE(ship, nullptr);
    engine::AudioSource* horn = ship->audioSrc.Get();
    ASSERT_NE(horn, nullptr);
    EXPECT_EQ(horn->clip, "SFX/Navio/horn");
    std::vector<engine::ParticleSystem*> waves = ship->GetComponentsInChildren<engine::ParticleSystem>(true);
    ASSERT_EQ(waves.size(), 2u);
    auto calm = [&] {
        for (const engine::ParticleSystem* w : waves)
            if (w->isEmitting()) return false;
        return true;
    };
    auto foaming = [&] {
        for (const engine::ParticleSystem* w : waves)
            if (!w->isEmitting()) return false;
        return true;
    };
    ASSERT_TRUE(Harbor().ConfirmOrder({0, 1000, 0, 0}));
    Run("seconds 31");
    ASSERT_TRUE(Navio::isMoving);
    EXPECT_TRUE(foaming());

    // Step by step up to the frame the ship docks: that frame's horn is the arrival's.
    auto stepUntil = [&](auto done) {
        int before = horn->playCount();
        for (int i = 0; i < 4000 && !done(); ++i) {
            before = horn->playCount();
            Run("frames 2");
        }
        Run("frames 2");
        return horn->playCount() - before;
    };
    EXPECT_EQ(stepUntil([] { return Navio::IsOnHarbor(); }), 1) << "the arrival";
    EXPECT_TRUE(horn->isPlaying());
    EXPECT_TRUE(calm());
    EXPECT_EQ(stepUntil([] { return Navio::IsMovingOut(); }), 1) << "the departure";
    EXPECT_TRUE(foaming());
    for (int i = 0; i < 400 && Navio::isMoving; ++i) Run("seconds 0.5");
    Run("frames 2");
    EXPECT_TRUE(calm());
}

// The containers standing on the quay keep their looks through a save: the game's lengths count the
// harbor's areas, so the file holds them.
TEST_F(HarborTest, StandingContainersKeepTheirLooksThroughASave) {
    ASSERT_TRUE(Boot());
    Run("set fuel oil 6000");
    Run("set fuel coal 10000");
    Run("frames 2");
    const std::vector<int32_t> looks = Porto::standingLooks;
    ASSERT_EQ(looks.size(), 8u);
    Run("save");
    engine::Engine::Reset();
    ASSERT_TRUE(Boot());
    EXPECT_EQ(Porto::standingLooks, looks);
    std::vector<int32_t> shown;
    for (const Navio::ContainerArea& a : Harbor().AreasOf(1)) shown.insert(shown.end(), a.looks.begin(), a.looks.end());
    EXPECT_EQ(shown, looks);
}

// A change of language while the harbor's panel is open on its Orders tab (a script's `set language`:
// the Options window closes the panel as it opens): the panel's name, description and tab title follow
// at once, without reopening the panel.
TEST_F(HarborTest, AnOpenPanelFollowsAChangeOfLanguage) {
    ASSERT_TRUE(Boot());
    OpenOrders();
    const auto header = [] {
        const UIPanelItem* panel = engine::FindObjectOfType<UIPanelItem>();
        return panel && !panel->itemTitle.empty() && panel->itemTitle[0].Get() ? panel->itemTitle[0].Get()->text : std::string();
    };
    ASSERT_EQ(header(), "Harbor");
    const struct Case {
        int language;
        const char* name;
        const char* tab;
        const char* description;
    } cases[] = {
        {28, "Porto", "Encomendas", "Nível 1 de 3: espaço para 14 contêineres. O próximo nível está na lista de Melhorias."},
        {34, "Puerto", "Pedidos", "Nivel 1 de 3: espacio para 14 contenedores. El siguiente nivel está en la lista de Mejoras."},
        {10, "Harbor", "Orders", "Level 1 of 3: room for 14 containers. The next level is in the Upgrades list."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(fmt::format("set language {}", c.language));
        Run("frames 2");
        ASSERT_EQ(State()["panel"]["building"], "Harbor");
        EXPECT_EQ(header(), c.name);
        EXPECT_EQ(PanelDescription(), c.description);
        const TopWindowMenu* menu = engine::FindObjectOfType<TopWindowMenu>();
        ASSERT_TRUE(menu && menu->currentWindowTitle.Get());
        EXPECT_EQ(menu->currentWindowTitle.Get()->text, c.tab) << "the title bar shown";
    }
}

// A delivery's containers are drawn from one seeded generator, not each from a fresh seed of the same
// millisecond: both the ship's load and the containers stacked on the quay come in several colours.
TEST_F(HarborTest, ADeliverysContainersComeInSeveralColours) {
    ASSERT_TRUE(Boot());
    const auto colours = [](const std::vector<int32_t>& looks) {
        return std::set<int32_t>(looks.begin(), looks.end()).size();
    };
    Run("set fuel coal 45000");  // nine full containers at once
    Run("frames 2");
    ASSERT_EQ(Porto::standingLooks.size(), 9u);
    EXPECT_GE(colours(Porto::standingLooks), 2u) << "the quay's delivery";

    ASSERT_FALSE(Porto::toPath.empty());
    Navio::MoveToHarbor(Porto::toPath[0], 9, 0);
    Run("frames 2");
    ASSERT_TRUE(Navio::containerData.has_value());
    std::vector<int32_t> cargo;
    for (const Navio::AreaRecord& a : Navio::containerData->areas)
        if (a.containers) cargo.insert(cargo.end(), a.containers->textures.begin(), a.containers->textures.end());
    ASSERT_EQ(cargo.size(), 9u);
    EXPECT_GE(colours(cargo), 2u) << "the ship's load";
}

// A trip to the valley in the middle of an unloading: the harbor object goes with the island, and when
// the player is back the unloading goes on from the containers that had passed, once each.
TEST_F(HarborTest, AnUnloadingCutByATripToTheValleyEndsWithEveryContainerOnce) {
    ASSERT_TRUE(Boot());
    Run("set money 100000000");
    Run("spawn Heliporto 250 200");
    Run("frames 2");
    auto trip = [&] {
        const int heliport = IndexOf(State(), "Heliporto", State()["currentMapIndex"].get<int>());
        ASSERT_GE(heliport, 0);
        ASSERT_TRUE(OpenPanel(heliport));
        Run("press BuildingPanel/Panel/Windows/Strip/HomeWindow/Buttons/TravelToOtherMapButton");
        for (int i = 0; i < 400 && State()["travel"]["inProgress"].get<bool>(); ++i) Run("seconds 0.1");
        ASSERT_FALSE(State()["travel"]["inProgress"].get<bool>());
    };
    const Fuel order{0, 13500, 0, 0};  // 14 containers: 16 s of unloading
    ASSERT_TRUE(Harbor().ConfirmOrder(order));
    for (int i = 0; i < 2000 && !Porto::startedShipUnload; ++i) Run("seconds 0.25");
    ASSERT_TRUE(Porto::startedShipUnload);
    trip();
    ASSERT_EQ(State()["currentMapIndex"], 2);
    EXPECT_TRUE(Porto::startedShipUnload) << "the unloading waits for the island";
    const int passed = Porto::unloadPassed;
    EXPECT_GT(passed, 0);
    EXPECT_LT(passed, 14);
    EXPECT_EQ(Navio::CargoCount() + passed, 14);
    trip();
    ASSERT_EQ(State()["currentMapIndex"], 1);
    Run("seconds 30");
    EXPECT_FALSE(Porto::startedShipUnload);
    EXPECT_EQ(Porto::storage, order);
    EXPECT_EQ(Porto::containerInsideValue.size(), 14u);
    EXPECT_EQ(State()["harbor"]["containers"], 14);
    EXPECT_EQ(StackedOn(1), 14) << "no container twice, none lost";
    EXPECT_EQ(Navio::CargoCount(), 0);
}

}  // namespace
