// The loading screen, where the game starts: its progress through the loads, the economy held until the
// save is applied, the language of the start.
#include <gtest/gtest.h>

#include <optional>

#include "app/GameBoot.h"
#include "core/GameManager.h"
#include "maps/LoadGame.h"
#include "persistence/SaveGameManager.h"
#include "platform/Device.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "support/Scenario.h"

class LoadGameTest : public Scenario {
protected:
    void TearDown() override {
        engine::Device::OverrideSystemLanguage(std::nullopt);
        Scenario::TearDown();
    }
};

TEST_F(LoadGameTest, ProgressThroughTheLoadsAndNoTickBeforeTheSaveIsApplied) {
    ASSERT_TRUE(BootGame());
    Step();
    LoadGame* screen = engine::FindObjectOfType<LoadGame>(true);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GameManager::CurrentMapIndex, -1);

    // Three seconds of the loading screen alone.
    StepUntil([] { return engine::Time::time() >= 2.9; });
    EXPECT_FALSE(engine::SceneManager::IsLoaded(1));
    EXPECT_EQ(screen->Progress(), 0.0f);

    // Then the island, the game scene and the save file; each stage leaves the bar where it says.
    float seenIsland = -1, seenGame = -1;
    double applied = -1;
    ASSERT_TRUE(StepUntil([&] {
        const float p = screen->Progress();
        if (engine::SceneManager::IsLoaded(1) && seenIsland < 0) seenIsland = p;
        if (engine::SceneManager::IsLoaded(3) && seenGame < 0) seenGame = p;
        if (SaveGameManager::LastLoad() != SaveGameManager::LoadResult::NotLoaded && applied < 0)
            applied = engine::Time::time();
        EXPECT_EQ(GameManager::completedTicks, 0u);  // the economy waits
        return !LoadGame::LoadingGame;
    }));
    EXPECT_GE(seenIsland, 0.2f);
    EXPECT_LE(seenIsland, 0.5f);
    EXPECT_GE(seenGame, 0.5f);
    EXPECT_EQ(screen->Progress(), 1.0f);
    // Saving is allowed and the hold lasted three seconds after the save was read.
    EXPECT_TRUE(SaveGameManager::SafeToSaveGame);
    EXPECT_NEAR(engine::Time::time() - applied, 3.0, 0.1);
    EXPECT_EQ(GameManager::CurrentMapIndex, 1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), 3);

    // Half a second later the screen has hidden itself; the first tick follows.
    Step(40);
    EXPECT_FALSE(screen->gameObject()->activeSelf());
    EXPECT_TRUE(StepUntil([] { return GameManager::completedTicks > 0; }, 600));
}

TEST_F(LoadGameTest, TheGameStartsInTheStoredOrTheDevicesLanguage) {
    struct Case {
        std::optional<int> stored;
        int device;
        int expected;
    };
    const Case cases[] = {
        {std::nullopt, engine::Language::Portuguese, engine::Language::Portuguese},
        {std::nullopt, engine::Language::Spanish, engine::Language::Spanish},
        {std::nullopt, engine::Language::French, engine::Language::English},
        {engine::Language::Spanish, engine::Language::Portuguese, engine::Language::Spanish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        engine::Settings::DeleteAll();
        if (c.stored) engine::Settings::SetInt("Language", *c.stored);
        engine::Settings::Flush();
        engine::Device::OverrideSystemLanguage(c.device);
        ASSERT_TRUE(Boot());
        EXPECT_EQ(State()["language"], c.expected);
        engine::Engine::Reset();
    }
}
