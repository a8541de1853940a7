/*
 * Checks the figures GameManager keeps in statics and what its component does in a scene. The
 * first cases read the technology table and the formulas on it: production is the base times the
 * percentage once per upgrade, then scaled by build level. One case spoils the statics and lets
 * the engine's reset restore them. The last builds a small scene, runs a frame so the manager
 * starts, and reads its effect on buttons, building list and counters. The statics outlive a case,
 * so each relies on the fixture's reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/GenericResearch.h"
#include "harbor/Porto.h"
#include "maps/Heliporto.h"
#include "maps/LoadGame.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/GameTest.h"

using GM = GameManager;
using ET = GameManager::EnergyType;
using BL = GameManager::BuildLevel;

namespace {

class GameManagerTest : public GameTest {};

template <class T>
T* Place(engine::GameObject* parent) {
    engine::GameObject* go = engine::GameObject::Create(T::StaticTypeName(), &parent->transform());
    return go->AddComponent<T>();
}

struct TechRow {
    ET type;
    float base, percentage;
};

TEST_F(GameManagerTest, TechnologiesStartWithTheirTable) {
    const TechRow rows[] = {
        {ET::Solar, 200, 1},         {ET::Eolic, 600, 1},    {ET::Transformator, 400, 1},
        {ET::ElectricCentral, 550, 1}, {ET::ResearchCenter, 45, 1}, {ET::None, 0, 0},
        {ET::WaterWheel, 5000, 1},   {ET::Steam, 19500, 1},  {ET::Nuclear, 50000, 1},
    };
    for (const TechRow& row : rows) {
        const GM::Technology& t = GM::technologies[static_cast<size_t>(row.type)];
        SCOPED_TRACE(static_cast<int>(row.type));
        EXPECT_EQ(t.BaseProduction, row.base);
        EXPECT_EQ(t.CurrentPercentage, row.percentage);
        EXPECT_EQ(t.UpgradeLevel, 0);
    }
}

TEST_F(GameManagerTest, TechnologyOperations) {
    // Base, percentage and upgrade level. The steps below build on one another: after the increase
    // and the upgrade they stand at 200, 2 and 3, hence 200 x 2 x 2 x 2 = 1600.
    GM::Technology t(200, 1.5f, 2);
    EXPECT_FLOAT_EQ(t.GetProductionPerSecond(), 450);  // 200 x 1.5 x 1.5
    EXPECT_FLOAT_EQ(t.GetTreeProduction(), 300);       // one factor, whatever the level
    t.IncreasePercentage(0.5f);
    EXPECT_FLOAT_EQ(t.GetPercentage(), 2);
    t.Upgrade();
    EXPECT_EQ(t.GetUpgradeLevel(), 3);
    EXPECT_FLOAT_EQ(t.GetProductionPerSecond(), 1600);
    t.SetPercentage(3);
    t.SetUpgradeLevel(0);
    EXPECT_FLOAT_EQ(t.GetProductionPerSecond(), 200);
    // A negative level counts as no upgrade, so production stays at the base instead of being
    // divided by the percentage. The tree figure keeps its one factor: 200 x 3 = 600.
    t.SetUpgradeLevel(-2);
    EXPECT_FLOAT_EQ(t.GetProductionPerSecond(), 200);
    EXPECT_FLOAT_EQ(t.GetTreeProduction(), 600);
}

struct ProductionCase {
    ET type;
    int level;
    float percentage;
    int upgrades;
    float expected;
};

TEST_F(GameManagerTest, ProductionPerSecondByTypeAndLevel) {
    // Levels 0, 1 and 2 give a quarter, a half and all of the production, so Eolic at level 1 with
    // two upgrades makes 600 x 1.1 x 1.1 / 2 = 363. Transformator at 3 and 4 makes 10 and 40 times
    // its base of 400. Solar falls back to its full 200 at 5, 7 and -1.
    const ProductionCase cases[] = {
        {ET::Solar, 0, 1, 0, 50},           {ET::Solar, 1, 1, 0, 100},         {ET::Solar, 2, 1, 0, 200},
        {ET::Solar, 7, 1, 0, 200},          {ET::Solar, -1, 1, 0, 200},        {ET::ResearchCenter, 0, 1, 0, 11.25f},
        {ET::ElectricCentral, 2, 1, 0, 550}, {ET::Eolic, 1, 1.1f, 2, 363},     {ET::Nuclear, 2, 2, 3, 400000},
        {ET::Transformator, 3, 1, 0, 4000}, {ET::Transformator, 4, 1, 0, 16000}, {ET::Solar, 5, 1, 0, 200},
        {ET::None, 0, 0, 0, 0},             {ET::None, 2, 0, 0, 0},            {ET::None, 2, 0, 4, 0},
    };
    for (const ProductionCase& c : cases) {
        // An upgraded row writes into the shared table. Without the reset, Nuclear's percentage 2
        // and level 3 would multiply a later Nuclear row by 8.
        GM::ResetStatics();
        GM::Technology& t = GM::technologies[static_cast<size_t>(c.type)];
        if (c.upgrades > 0) {
            t.SetPercentage(c.percentage);
            t.SetUpgradeLevel(c.upgrades);
        }
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " level " << c.level);
        EXPECT_FLOAT_EQ(GM::GetProductionPerSecond(c.type, static_cast<BL>(c.level)), c.expected);
    }
}

TEST_F(GameManagerTest, DamagePerSecondByLevel) {
    // Each step from level 0 to 4 halves the damage, and values outside that range give 1. These
    // are powers of two, which a float holds exactly, so plain equality is enough.
    const std::pair<int, float> cases[] = {{0, 1}, {1, 0.5f}, {2, 0.25f}, {3, 0.125f}, {4, 0.0625f}, {5, 1}, {-1, 1}};
    for (auto [level, expected] : cases)
        EXPECT_EQ(GM::GetDamagePerSecond(static_cast<BL>(level)), expected) << "level " << level;
}

TEST_F(GameManagerTest, EngineResetRestoresEveryFirstValue) {
    GM::Money = 1;
    GM::Research = 2;
    GM::totalResearch = 3;
    GM::Level = 4;
    GM::CurrentMapIndex = 2;
    GM::hasHeliport = true;
    GM::language = 28;
    GM::technologies[0].Upgrade();
    GM::GameBuildings.emplace_back();
    LoadGame::LoadingGame = false;

    engine::Engine::Reset();

    EXPECT_EQ(GM::Money, 20000);
    EXPECT_EQ(GM::Research, 0);
    EXPECT_EQ(GM::totalResearch, 0);
    EXPECT_EQ(GM::Level, 0);
    EXPECT_EQ(GM::CurrentMapIndex, -1);
    EXPECT_FALSE(GM::hasHeliport);
    EXPECT_EQ(GM::language, 10);
    EXPECT_EQ(GM::technologies[0].GetUpgradeLevel(), 0);
    EXPECT_TRUE(GM::GameBuildings.empty());
    EXPECT_TRUE(LoadGame::LoadingGame);
}

// A scene as the game scene has it: counters, sounds, buttons and the buildings standing in it.
TEST_F(GameManagerTest, StartHooksButtonsListsTickingBuildingsAndCountersFollowMoney) {
    engine::GameObject* ui = engine::GameObject::Create("UI");
    auto* money = engine::GameObject::Create("Money", &ui->transform())->AddComponent<engine::Text>();
    auto* research = engine::GameObject::Create("Research", &ui->transform())->AddComponent<engine::Text>();
    auto* shown = engine::GameObject::Create("Shown", &ui->transform())->AddComponent<engine::Button>();
    engine::GameObject* hiddenObject = engine::GameObject::Create("Hidden", &ui->transform());
    auto* hidden = hiddenObject->AddComponent<engine::Button>();
    hiddenObject->SetActive(false);

    engine::GameObject* buildings = engine::GameObject::Create("Buildings");
    auto* central = Place<ElectricCentral>(buildings);
    // This plain object and the Porto below are there to be left out: neither appears in the
    // expected list.
    Place<PObject_Base>(buildings);
    auto* lab = Place<GenericResearch>(buildings);
    Place<Porto>(buildings);
    auto* heliport = Place<Heliporto>(buildings);
    auto* producer = Place<GenericEnergyProducer>(buildings);
    GM::GameBuildings.emplace_back(producer);  // listed already (loaded): stays listed once

    engine::GameObject* managerObject = engine::GameObject::Create("GameManager");
    auto* click = managerObject->AddComponent<engine::AudioSource>();
    auto* gm = managerObject->AddComponent<GameManager>();
    // The fields are filled before the first frame, because the checks after that single Step
    // already expect both counters written and the click sound hooked to the buttons.
    gm->text_Money = money;
    gm->text_Research = research;
    gm->buttonSound = click;

    Step();
    EXPECT_EQ(money->text, "20.00K");
    EXPECT_EQ(research->text, "0.00");
    shown->Click();
    EXPECT_EQ(click->playCount(), 1);
    EXPECT_EQ(hidden->onClick.size(), 1u) << "hidden buttons click with the sound too";

    // The producer comes first although it was placed last, since it was listed before the manager
    // started. The others follow in the order they were placed.
    const std::vector<engine::Ref<PObject_Base>> expected{producer, central, lab, heliport};
    EXPECT_EQ(GM::GameBuildings, expected);

    GameManagerClasses::AddMoney(5000);
    GameManagerClasses::AddResearchPoints(12.5f);
    Step();
    EXPECT_EQ(money->text, "25.00K");
    EXPECT_EQ(research->text, "12.50");
}

}  // namespace
