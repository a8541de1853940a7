// The world in the real game, played through the console: the clock panel, a solar chain across dusk
// and dawn, a storm and its wind.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "platform/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/Scenario.h"

namespace {

using nlohmann::json;

// Drives the booted game by console commands and checks the outcome in two places: the JSON that
// State() returns and the text or sprite of the clock panel's objects. The steps share one running
// game, so each starts from the clock, weather and buildings the previous ones left.
class WorldScenarioTest : public Scenario {
protected:
    // A missing object or Text component gives "(none)", so the comparison fails with a readable
    // value instead of dereferencing null.
    static std::string Label(const char* name) {
        const engine::GameObject* go = engine::FindGameObject(fmt::format("DayClock/SafeArea/Panel/{}", name));
        const engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "(none)";
    }
};

TEST_F(WorldScenarioTest, TheClockPanelASolarChainThroughTheNightAndAStorm) {
    ASSERT_TRUE(Boot());
    json state = State();
    EXPECT_EQ(state["day"], 1);
    EXPECT_EQ(state["clock"], "06:00");
    EXPECT_EQ(state["night"], false);
    EXPECT_EQ(state["raining"], false);
    EXPECT_GE(state["wind"]["speed"].get<float>(), 5.0f) << "the scene's wind has drawn its speed";
    EXPECT_LE(state["wind"]["speed"].get<float>(), 100.0f);
    EXPECT_EQ(Label("Day"), "Day 1");
    // The rain chance is read from the same snapshot rather than written here as a fixed number.
    EXPECT_EQ(Label("Forecast"), fmt::format("{}%", state["rainChance"].get<int>()));

    Run("weather dry");  // no rain of the day's forecast comes in between
    const int central = IndexOf(state, "ElectricCentral", 1);
    Run("spawn Transformator_Small");  // 2
    Run("spawn Solar_Small");          // 3
    Run("link 3 2");
    Run(fmt::format("link 2 {}", central));
    // Takes a fresh State() on both sides of one tick, so the result is that tick's change in
    // money alone.
    auto earned = [&] {
        const double before = State()["money"].get<double>();
        Ticks(1);
        return State()["money"].get<double>() - before;
    };
    EXPECT_EQ(earned(), 50.0);
    Run("time 18:30");
    EXPECT_EQ(State()["night"], true);
    EXPECT_EQ(Label("Hour"), "18:30");
    Ticks(1);  // what was under way
    EXPECT_EQ(earned(), 0.0);
    Run("time 06:30");
    // As at dusk, one tick passes uncounted before income is measured.
    Ticks(1);
    EXPECT_EQ(earned(), 50.0);

    Run("weather storm");
    // By day the sky dims for about 10 seconds before the drops start, so an earlier check could
    // still find it dry.
    Run("seconds 30");
    state = State();
    EXPECT_EQ(state["raining"], true);
    EXPECT_EQ(state["storm"], true);
    EXPECT_GE(state["wind"]["speed"].get<float>(), 90.0f) << "a heavy rain's wind";
    const engine::GameObject* icon = engine::FindGameObject("DayClock/SafeArea/Panel/Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetComponent<engine::Image>()->spritePath(), "World/Weather/Storm");
    Run("weather dry");
    // Drops fade out gradually, so raining stays true for a while after the command.
    Run("seconds 20");
    EXPECT_EQ(State()["raining"], false);
    EXPECT_EQ(icon->GetComponent<engine::Image>()->spritePath(), "World/Weather/Sun");
}

}  // namespace
