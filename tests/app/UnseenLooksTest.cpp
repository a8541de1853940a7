// A run that draws nothing skips the looks (rotors, heads swinging into the wind, smoke, hums, port
// icons): the game itself must not notice. The same script played with the savings off (every look
// worked out every frame, as if drawn) leaves the very same state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Presentation.h"
#include "platform/Random.h"
#include "support/Scenario.h"

namespace {

class UnseenLooksTest : public Scenario {
protected:
    void TearDown() override {
        engine::Presentation::SetSavings(true);
        engine::Device::OverrideNow(std::nullopt);
        Scenario::TearDown();
    }

    // A small island: a wind turbine and a solar panel feeding the central, a transformer, another
    // turbine and a steam turbine on their own, the wind turning, connection mode from the panel to a cable, a minute of ticks.
    nlohmann::json Play(bool savings) {
        engine::Presentation::SetSavings(savings);
        // The weather draws from the shared generator, seeded by the device clock: the same for both runs.
        engine::Device::OverrideNow(engine::Device::LocalDateTime{2026, 5, 6, 10, 0, 0});
        engine::Random::InitState(7);
        if (!Boot()) return nullptr;
        Run("spawn Transformator_Small 250 230");  // 2
        Run("spawn Eolic_Small 262 236");          // 3
        Run("spawn Solar_Small 240 240");          // 4
        Run("spawn Steam_Medium 226 236");         // 5
        Run("spawn Eolic_Medium 270 222");         // 6
        Run("link 3 0");
        Run("link 4 0");
        Run("seconds 5");
        Run("wind 30 90");
        Run("seconds 20");
        TapBuilding(2);
        PressTab(2);
        Run(std::string("press ") + kOutputAdd);
        Run("seconds 1.1");
        const nlohmann::json connecting = State();
        TapBuilding(0, 1.2);  // the cable to the central ends connection mode
        Run("wind 10 200");
        Ticks(30);
        Run("seconds 3");
        return {{"connecting", connecting}, {"end", State()}};
    }
    static constexpr const char* kOutputAdd = "BuildingPanel/Panel/Windows/Strip/OutputWindow/AddConnection";
};

TEST_F(UnseenLooksTest, ARunLeavesTheSameStateWithAndWithoutTheSavings) {
    const nlohmann::json with = Play(true);
    ASSERT_FALSE(with.is_null());
    Scenario::TearDown();
    Scenario::SetUp();
    const nlohmann::json without = Play(false);
    ASSERT_FALSE(without.is_null());
    EXPECT_FALSE(with["connecting"]["connectionMode"].is_null()) << "the script reaches connection mode";
    // A turbine's port icons ride on its head, which swings into the wind only as it is drawn: where
    // they stand on the screen agrees to well under a pixel, everything else exactly.
    const auto screens = [](nlohmann::json& state) {
        std::vector<double> out;
        for (nlohmann::json& b : state["buildings"])
            for (const char* side : {"input", "output"}) {
                nlohmann::json& icon = b["portIcons"][side];
                if (!icon.is_object() || !icon["screen"].is_array()) continue;
                for (const nlohmann::json& v : icon["screen"]) out.push_back(v.get<double>());
                icon["screen"] = "drawn";
            }
        return out;
    };
    for (const char* when : {"connecting", "end"}) {
        SCOPED_TRACE(when);
        nlohmann::json a = with[when], b = without[when];
        const std::vector<double> sa = screens(a), sb = screens(b);
        ASSERT_EQ(sa.size(), sb.size());
        for (size_t i = 0; i < sa.size(); ++i) EXPECT_NEAR(sa[i], sb[i], 0.01);
        EXPECT_EQ(a, b);
    }
}

}  // namespace
