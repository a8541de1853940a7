// The offline bonus: the rates each save works out, what the next start offers for the time away (at least
// a minute, at most the cap), the panel that says so and its claim button, and the values a save may hold.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "persistence/OfflineBonus.h"
#include "persistence/SaveContext.h"
#include "platform/Device.h"
#include "platform/GameObject.h"
#include "platform/ui/Text.h"
#include "support/Scenario.h"

namespace {

using engine::Device::LocalDateTime;
using nlohmann::json;

constexpr LocalDateTime kSaved{2026, 6, 1, 12, 0, 0};

LocalDateTime Later(int seconds) { return engine::Device::FromTicks(engine::Device::Ticks(kSaved) + seconds * 10'000'000LL); }

class OfflineBonusTest : public Scenario {
protected:
    void TearDown() override {
        engine::Device::OverrideNow(std::nullopt);
        Scenario::TearDown();
    }
    // The offline record as a save file holds it, read back as the loader reads it.
    static void Read(const OfflineBonus::SaveState& record) {
        const std::vector<SO_Base*> none;
        record.Give(SaveContext{none});
    }
};

// What a start offers after the time away, from the record of the last save.
TEST_F(OfflineBonusTest, TheTimeAwayIsPaidWithinTheCap) {
    struct Case {
        const char* name;
        int awaySeconds;
        float money, research, maxMinutes;
        bool shown;
        float paidMoney, paidResearch;
        const char* time;
    };
    const Case cases[] = {
        {"away 59 s", 59, 2, 0, 30, false, 0, 0, ""},
        {"away 10 min at 2 a second", 600, 2, 0, 30, true, 1200, 0, "0h and 10min"},
        {"away 3 h at the cap of 30 min", 3 * 3600, 2, 0.5f, 30, true, 3600, 900, "0h and 30min"},
        {"away 3 h at a cap of 95 min", 3 * 3600, 1, 0, 95, true, 5700, 0, "1h and 35min"},
        {"only research", 600, 0, 0.25f, 30, true, 0, 150, "0h and 10min"},
        {"no rates (only centrals)", 3 * 3600, 0, 0, 30, false, 0, 0, ""},
        {"the clock set back", -600, 2, 0, 30, false, 0, 0, ""},
    };
    ASSERT_TRUE(Boot());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Device::OverrideNow(Later(c.awaySeconds));
        Read({kSaved, 0.0f, c.money, c.research, c.maxMinutes});
        Run("frames 1");
        const json o = State()["offline"];
        EXPECT_EQ(o["shown"], c.shown);
        EXPECT_FLOAT_EQ(o["money"].get<float>(), c.paidMoney);
        EXPECT_FLOAT_EQ(o["research"].get<float>(), c.paidResearch);
        if (c.shown)
            EXPECT_EQ(o["message"], fmt::format("Your buildings kept working for <color=white>{}</color>", c.time));
    }
}

// A save's record that no game writes pays nothing strange: a cap below 30 minutes or not finite is 30,
// negative or non-finite rates are 0.
TEST_F(OfflineBonusTest, NonsenseInTheRecordIsCheckedOnRead) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float money, research, maxMinutes;
        bool shown;
        float paidMoney, paidResearch, cap;
    };
    const Case cases[] = {
        {2, 0, -30, true, 3600, 0, 30},    {2, 0, nan, true, 3600, 0, 30},   {2, 0, inf, true, 3600, 0, 30},
        {2, 0, 12, true, 3600, 0, 30},     {-5, 1, 30, true, 0, 1800, 30},  {nan, inf, 30, false, 0, 0, 30},
        {-inf, -1, 45, false, 0, 0, 45},
    };
    ASSERT_TRUE(Boot());
    engine::Device::OverrideNow(Later(3 * 3600));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.money << " " << c.research << " " << c.maxMinutes);
        Read({kSaved, nan, c.money, c.research, c.maxMinutes});
        const json o = State()["offline"];
        EXPECT_EQ(o["shown"], c.shown);
        EXPECT_FLOAT_EQ(o["money"].get<float>(), c.paidMoney);
        EXPECT_FLOAT_EQ(o["research"].get<float>(), c.paidResearch);
        EXPECT_EQ(o["maxMinutes"], c.cap);
        EXPECT_EQ(OfflineBonus::totalOfflineMoney, 0.0f);
    }
}

// The whole road: a save with a working network, a start ten minutes later shows the panel, its claim
// pays once, and the next save counts from the new time again.
TEST_F(OfflineBonusTest, TheComingBackPanelPaysOnceThroughItsClaimButton) {
    engine::Device::OverrideNow(kSaved);
    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small");  // 2
    Run("spawn Solar_Small");          // 3
    Run("link 3 2");
    Run("link 2 0");
    Ticks(2);
    Run("save");
    engine::Engine::Reset();

    engine::Device::OverrideNow(Later(600));
    ASSERT_TRUE(Boot());
    Run("frames 2");
    json s = State();
    const json o = s["offline"];
    ASSERT_TRUE(o["shown"].get<bool>());
    // 5 % of what the panel sends on (50) and what the transformer sends on (50): 5 a second for 600 s.
    EXPECT_FLOAT_EQ(o["money"].get<float>(), 3000.0f);
    EXPECT_EQ(o["message"], "Your buildings kept working for <color=white>0h and 10min</color>");
    const double money = s["money"].get<double>();
    Run("press OfflineBonus/Panel/Window/Claim");
    s = State();
    EXPECT_FALSE(s["offline"]["shown"].get<bool>());
    EXPECT_EQ(s["money"].get<double>(), money + 3000.0);
    EXPECT_NE(Error("press OfflineBonus/Panel/Window/Claim").find("not visible"), std::string::npos);

    Run("save");  // no bonus waits: the time of this save is the new start
    engine::Engine::Reset();
    engine::Device::OverrideNow(Later(630));
    ASSERT_TRUE(Boot());
    EXPECT_FALSE(State()["offline"]["shown"].get<bool>()) << "30 s after the last save";
}

// An unclaimed bonus is lost, but a save while it waits keeps the older time: the next start pays again
// from it (within the cap).
TEST_F(OfflineBonusTest, AnUnclaimedBonusCountsFromTheOlderTime) {
    engine::Device::OverrideNow(kSaved);
    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small");
    Run("spawn Solar_Small");
    Run("link 3 2");
    Run("link 2 0");
    Ticks(2);
    Run("save");
    engine::Engine::Reset();
    engine::Device::OverrideNow(Later(600));
    ASSERT_TRUE(Boot());
    ASSERT_TRUE(State()["offline"]["shown"].get<bool>());
    Ticks(2);  // the rates come from the last tick's output
    Run("save");
    engine::Engine::Reset();
    engine::Device::OverrideNow(Later(1200));
    ASSERT_TRUE(Boot());
    const json o = State()["offline"];
    EXPECT_EQ(o["message"], "Your buildings kept working for <color=white>0h and 20min</color>");
    EXPECT_FLOAT_EQ(o["money"].get<float>(), 6000.0f);
}

// Each offline-bonus upgrade bought in the Upgrades list adds 5 minutes to the cap and doubles the price.
TEST_F(OfflineBonusTest, UpgradesRaiseTheCapAndThePrice) {
    ASSERT_TRUE(Boot());
    Run("set money 1000000");
    Run("press MenuFrame/SafeArea/LeftMenu/Mask/UpgradesButton");
    Run("seconds 1.1");
    for (int i = 0; i < 30; ++i) Run("scroll 960 540 -1");  // the end of the list
    for (int i = 0; i < 3; ++i) Run("press WindowManager/UpgradesWindow/Panel/Scroll/Viewport/Content/Item_OfflineBonus");
    const json s = State();
    EXPECT_EQ(s["offline"]["maxMinutes"], 45.0);
    EXPECT_EQ(s["offline"]["level"], 3);
    EXPECT_EQ(s["money"], 1000000.0 - 5000 - 10000 - 20000);
    // The entry's description shows the new cap.
    const engine::GameObject* entry =
        engine::FindGameObject("WindowManager/UpgradesWindow/Panel/Scroll/Viewport/Content/Item_OfflineBonus");
    ASSERT_NE(entry, nullptr);
    bool described = false;
    for (const engine::Text* t : entry->GetComponentsInChildren<engine::Text>(true))
        described = described || t->text.find("Maximum time now: 0h and 45min.") != std::string::npos;
    EXPECT_TRUE(described);
}

}  // namespace
