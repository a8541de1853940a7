// The world in the real game, played through the console: the clock panel, a solar chain across dusk
// and dawn, a storm and its wind.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/Device.h"
#include "support/PinnedClock.h"
#include "support/Scenario.h"
#include "world/Chuva.h"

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
    // The clock starts at 06:00 and runs on during the loading screen's last three seconds.
    EXPECT_EQ(state["clock"].get<std::string>().substr(0, 3), "06:");
    EXPECT_EQ(state["night"], false);
    EXPECT_EQ(state["raining"], false);
    EXPECT_GE(state["wind"]["speed"].get<float>(), 5.0f) << "the scene's wind has drawn its speed";
    EXPECT_LE(state["wind"]["speed"].get<float>(), 100.0f);
    EXPECT_EQ(Label("Day"), "Day 1");
    EXPECT_EQ(Label("Forecast"), fmt::format("{}%", state["rainChance"].get<int>()));

    Run("weather dry");  // no rain of the day's forecast comes in between
    const int central = IndexOf(state, "ElectricCentral", 1);
    Run("spawn Transformator_Small");  // 2
    Run("spawn Solar_Small");          // 3
    Run("link 3 2");
    Run(fmt::format("link 2 {}", central));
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
    Ticks(1);
    EXPECT_EQ(earned(), 50.0);

    Run("weather storm");
    Run("seconds 30");
    state = State();
    EXPECT_EQ(state["raining"], true);
    EXPECT_EQ(state["storm"], true);
    EXPECT_GE(state["wind"]["speed"].get<float>(), 90.0f) << "a heavy rain's wind";
    const engine::GameObject* icon = engine::FindGameObject("DayClock/SafeArea/Panel/Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetComponent<engine::Image>()->spritePath(), "World/Weather/Storm");
    Run("weather dry");
    Run("seconds 20");
    EXPECT_EQ(State()["raining"], false);
    EXPECT_EQ(icon->GetComponent<engine::Image>()->spritePath(), "World/Weather/Sun");
}

// What the weather and the clock are after a save and a restart on the same folders.
class WorldReloadTest : public WorldScenarioTest {
protected:
    [[nodiscard]] bool Reboot() {
        engine::Engine::Reset();
        return Boot();
    }
    std::filesystem::path SaveFile() const { return Folder() / "data" / "savegame.data"; }
};

TEST_F(WorldReloadTest, AStormReloadsAsAStormAndALightRainAsALightRain) {
    struct Case {
        const char* weather;
        bool heavy;
    };
    // The reloaded day rolls a new forecast from a generator seeded by the device clock: a fixed clock keeps
    // a storm forecast for later today from announcing itself over the reloaded light rain.
    const PinnedClock pinned(engine::Device::LocalDateTime{2026, 5, 6, 10, 0, 0});
    for (const Case& c : {Case{"storm", true}, Case{"rain", false}}) {
        SCOPED_TRACE(c.weather);
        ASSERT_TRUE(Boot());
        Run("time 10:00");
        Run(fmt::format("weather {}", c.weather));
        Run("seconds 30");
        ASSERT_EQ(State()["raining"], true);
        const float wind = State()["wind"]["speed"].get<float>();
        Run("save");
        ASSERT_TRUE(Reboot());
        Run("seconds 5");
        const json state = State();
        EXPECT_EQ(state["raining"], true);
        EXPECT_EQ(state["heavyRain"], c.heavy);
        if (c.heavy) {
            EXPECT_GE(state["wind"]["speed"].get<float>(), 90.0f) << "before the save: " << wind;
        }
        const engine::GameObject* icon = engine::FindGameObject("DayClock/SafeArea/Panel/Icon");
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetComponent<engine::Image>()->spritePath(), c.heavy ? "World/Weather/Storm" : "World/Weather/Rain");
        engine::Engine::Reset();
        // The next case starts a new game: neither the file nor its backup may be left to load.
        std::filesystem::remove(SaveFile());
        std::filesystem::remove(std::filesystem::path(SaveFile()) += ".bak");
    }
}

// A rain or storm forced in the first hour of a day lasts until the next midnight.
TEST_F(WorldScenarioTest, WeatherForcedJustAfterMidnightRainsUnderItsIcon) {
    ASSERT_TRUE(Boot());
    const engine::GameObject* icon = engine::FindGameObject("DayClock/SafeArea/Panel/Icon");
    ASSERT_NE(icon, nullptr);
    struct Case {
        const char* time;
        const char* weather;
        const char* sprite;
    };
    const Case cases[] = {
        {"00:00", "rain", "World/Weather/Rain"},
        {"00:40", "storm", "World/Weather/Storm"},
        {"12:00", "rain", "World/Weather/Rain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} at {}", c.weather, c.time));
        Run(fmt::format("time {}", c.time));
        Run(fmt::format("weather {}", c.weather));
        Run("seconds 30");
        EXPECT_EQ(State()["raining"], true);
        EXPECT_EQ(icon->GetComponent<engine::Image>()->spritePath(), c.sprite);
        Run("weather dry");
        Run("seconds 20");
    }
}

// The day counter outlives a restart, and a file older than the latest save (the backup put back) keeps
// the day it was saved on.
TEST_F(WorldReloadTest, TheDayCounterIsKeptWithTheSaveItBelongsTo) {
    ASSERT_TRUE(Boot());
    Run("weather dry");
    Run("time 23:50");
    Run("seconds 5");  // past midnight
    ASSERT_EQ(State()["day"], 2);
    Run("save");
    const std::filesystem::path dayTwo = Folder() / "day2.data";
    std::filesystem::copy_file(SaveFile(), dayTwo);
    Run("time 23:50");
    Run("seconds 5");
    ASSERT_EQ(State()["day"], 3);
    Run("set money 12345");
    Run("save");

    ASSERT_TRUE(Reboot());
    EXPECT_EQ(State()["day"], 3);
    Run("frames 2");
    EXPECT_EQ(Label("Day"), "Day 3");
    // The day-two file put back in place: day 2, not the latest save's day 3.
    engine::Engine::Reset();
    std::filesystem::copy_file(dayTwo, SaveFile(), std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(Boot());
    EXPECT_EQ(State()["day"], 2);
}

// Every strike of a storm lands over the map's terrain.
TEST_F(WorldScenarioTest, LightningStrikesOverTheIsland) {
    ASSERT_TRUE(Boot());
    Chuva* rain = engine::SceneService<Chuva>::Get();
    ASSERT_NE(rain, nullptr);
    engine::GameObject* light = rain->Light_Trovao.Get();
    ASSERT_NE(light, nullptr);
    engine::Bounds island;
    for (engine::GameObject* go : engine::FindGameObjectsWithTag("Terrain"))
        for (engine::Collider* c : go->GetComponents<engine::Collider>()) island.Encapsulate(c->bounds());
    ASSERT_FALSE(island.empty);
    for (int strike = 0; strike < 40; ++strike) {
        rain->StartRoutine(rain->Raio(false));
        const glm::vec3 at = light->transform().position();
        EXPECT_TRUE(at.x >= island.min.x && at.x <= island.max.x && at.z >= island.min.z && at.z <= island.max.z)
            << "strike " << strike << " at " << at.x << ", " << at.z;
        Run("frames 2");
    }
}

}  // namespace
