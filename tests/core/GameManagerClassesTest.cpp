/*
 * Checks the shared static helpers of the game: the texts they build from numbers, the money,
 * research and technology state they change, and the live scene objects they reach. The tests set
 * up static fields of GameManager or a few small scene objects, call a helper and read the outcome
 * back from that same state. Since the state is static, sums here depend on what a test starts
 * from, such as 20000 of money. Where a helper looks for objects or waits, Step runs the frames
 * between the action and the check. Two small components defined here count repair calls and host
 * a routine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "catalog/AdjustRedMesh.h"
#include "catalog/Catalog.h"
#include "catalog/SO_Base.h"
#include "catalog/SO_UI_Root.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/GenericResearch.h"
#include "maps/LoadGame.h"
#include "persistence/OfflineBonus.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "support/GameTest.h"

using GM = GameManager;
using GMC = GameManagerClasses;

namespace {

class GameManagerClassesTest : public GameTest {};

// The value is a float, so a literal such as 1.005f is already slightly off before it is
// formatted; the expected texts take that into account.
struct CurrencyCase {
    float num;
    const char* text;
};

// The suffix and the number of decimals are picked from the value before it is rounded. 99999 is
// below 100000, so it keeps two decimals and rounds up to 100.00K, while 100000 gets none; 999999
// is still in the K range and gives 1000K, not 1.00M. A small negative that rounds to zero loses
// its sign.
TEST_F(GameManagerClassesTest, FormatCurrency) {
    const CurrencyCase cases[] = {
        {0, "0.00"},
        {12.5f, "12.50"},
        {0.125f, "0.13"},  // halves away from zero
        {1.005f, "1.01"},  // the float's seven digits, not its binary tail
        {2.675f, "2.68"},
        {999.99f, "999.99"},
        {999.999f, "1000.00"},  // below the K threshold
        {1000, "1.00K"},
        {1234, "1.23K"},
        {20000, "20.00K"},
        {99999, "100.00K"},
        {100000, "100K"},
        {123456, "123K"},
        {999999, "1000K"},
        {1e6f, "1.00M"},
        {2.5e8f, "250M"},
        {1e9f, "1.00Bi"},
        {1e11f, "100Bi"},
        {1e12f, "1.00Tri"},
        {1e14f, "100Tri"},
        {1.5e15f, "1.50Quat"},
        {2e17f, "200Quat"},
        {-5000, "-5000.00"},  // negative numbers never get a suffix
        {-2.5e6f, "-2500000.00"},
        {-0.004f, "0.00"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const CurrencyCase& c : cases) EXPECT_EQ(GMC::FormatCurrency(c.num), c.text) << "of " << c.num;
}

// Groups of three are counted from the right and the sign is no digit, so -999 gets no comma. The
// smallest int64_t is here because its magnitude is one more than the largest int64_t: simply
// negating it before formatting would overflow.
TEST_F(GameManagerClassesTest, FormatCount) {
    const struct {
        int64_t count;
        const char* text;
    } cases[] = {
        {0, "0"},          {999, "999"},           {1000, "1,000"},         {20000, "20,000"},
        {123456, "123,456"}, {1234567, "1,234,567"}, {-1000, "-1,000"},     {-999, "-999"},
        {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(GMC::FormatCount(c.count), c.text) << "of " << c.count;
}

struct TimeCase {
    int d, h, m, s;
    const char* text;
};

// The largest unit that isn't zero decides which units appear, and smaller ones are shown even at
// zero. With hours or days present the seconds are dropped: 1 h 0 min 30 s reads 1h 0min.
TEST_F(GameManagerClassesTest, FormatTime) {
    const TimeCase cases[] = {
        {2, 0, 5, 0, "2d 0h 5min"}, {0, 0, 0, 42, "42s"},    {0, 0, 3, 0, "3min 0s"},
        {0, 1, 0, 30, "1h 0min"},   {1, 23, 59, 59, "1d 23h 59min"}, {0, 0, 0, 0, "0s"},
    };
    for (const TimeCase& c : cases) {
        EXPECT_EQ(GMC::FormatTime(c.d, c.h, c.m, c.s), c.text);
        // The overload taking total seconds must agree with the one taking parts, and must cut the
        // fraction off. For 1 d 23 h 59 min 59 s the total is 172799.75; rounding it would give
        // 172800 and the text for two full days.
        EXPECT_EQ(GMC::FormatTime(c.d * 86400.0 + c.h * 3600.0 + c.m * 60.0 + c.s + 0.75), c.text);
    }
}

// The level is read from the technology's own record, so it is set there first. Language 14 has no
// text of its own in this table: it expects the same English sentence as 10.
TEST_F(GameManagerClassesTest, CapacityDescriptionInEachLanguage) {
    GM::technologies[static_cast<size_t>(GM::EnergyType::Eolic)].SetUpgradeLevel(3);
    const std::pair<int, const char*> cases[] = {
        {10, "Current level: <color=red><b>3</b></color>."},
        {28, "Nível atual: <color=red><b>3</b></color>."},
        {34, "Nivel actual: <color=red><b>3</b></color>."},
        {14, "Current level: <color=red><b>3</b></color>."},
    };
    for (auto [language, text] : cases) {
        GM::language = language;
        EXPECT_EQ(GMC::GenerateCapacityDescription(GM::EnergyType::Eolic), text);
    }
}

// Money runs 20000, 20500, -9500, -10000: a removal larger than the balance goes through and
// leaves it negative, so callers must check the price themselves.
TEST_F(GameManagerClassesTest, MoneyAndResearchNeverCheckTheBalance) {
    engine::GameObject* go = engine::GameObject::Create("GameManager");
    auto* cash = go->AddComponent<engine::AudioSource>();
    go->AddComponent<GameManager>()->moneySound = cash;

    GMC::AddMoney(500);
    EXPECT_EQ(GM::Money, 20500);
    EXPECT_EQ(cash->playCount(), 0);
    GMC::RemoveMoney(30000);
    EXPECT_EQ(GM::Money, -9500);
    EXPECT_EQ(cash->playCount(), 1);
    // The second argument silences the sound: true leaves the play count at 1, while false, like
    // leaving it out, plays it.
    GMC::RemoveMoney(500, true);
    EXPECT_EQ(GM::Money, -10000);
    EXPECT_EQ(cash->playCount(), 1);
    GMC::RemoveMoney(500, false);
    EXPECT_EQ(cash->playCount(), 2);

    // Spending points lowers Research only; totalResearch keeps the 10 that were earned.
    GMC::AddResearchPoints(10);
    GMC::RemoveResearchPoints(10);
    EXPECT_EQ(GM::Research, 0);
    EXPECT_EQ(GM::totalResearch, 10);
}

TEST_F(GameManagerClassesTest, SoundsFindTheGameManagerAgainWhenItIsGone) {
    // Gives each manager its own audio sources, so a play count tells which manager a sound went
    // to.
    auto make = [] {
        engine::GameObject* go = engine::GameObject::Create("GameManager");
        auto* gm = go->AddComponent<GameManager>();
        gm->buttonSound = go->AddComponent<engine::AudioSource>();
        gm->buttonSound1 = go->AddComponent<engine::AudioSource>();
        gm->levelUpSound = go->AddComponent<engine::AudioSource>();
        return gm;
    };
    GameManager* first = make();
    GMC::PlayButtonSound();
    GMC::PlayBuildingSound();
    GMC::PlayLevelUpSound();
    EXPECT_EQ(first->buttonSound->playCount(), 1);
    EXPECT_EQ(first->buttonSound1->playCount(), 1);
    EXPECT_EQ(first->levelUpSound->playCount(), 1);

    engine::Destroy(first->gameObject());
    // The frame lets Destroy take effect, so the next call meets a manager that is gone rather
    // than one about to go.
    Step();
    GMC::PlayButtonSound();  // no GameManager: nothing to play
    GameManager* second = make();
    // A count of exactly 1 shows that the new manager was picked up and that the call made without
    // one was not kept for later.
    GMC::PlayButtonSound();
    EXPECT_EQ(second->buttonSound->playCount(), 1);
}

// Every field is first moved off its starting value, otherwise a field the reset forgot would
// still pass. A new static field that belongs to a single game needs a line in both halves.
TEST_F(GameManagerClassesTest, ResetStaticVarStartsANewGameButKeepsLanguageAndMap) {
    GM::Money = 1;
    GM::Level = 5;
    GM::Research = 7;
    GM::totalResearch = 9;
    GM::hasHeliport = true;
    GM::CurrentMapIndex = 2;
    GM::language = 34;
    GM::technologies[1].SetPercentage(1.2f);
    GM::technologies[1].Upgrade();
    OfflineBonus::totalOfflineMoney = 300;
    GMC::SetIsPlacingObject(true);
    GenericEnergyTechnology::cableID = 12;
    engine::GameObject* go = engine::GameObject::Create("B");
    GM::GameBuildings.emplace_back(go->AddComponent<GenericResearch>());

    GMC::ResetStaticVar();

    EXPECT_EQ(GM::Money, 20000);
    EXPECT_EQ(GM::Level, 0);
    EXPECT_EQ(GM::Research, 0);
    EXPECT_EQ(GM::totalResearch, 0);
    EXPECT_FALSE(GM::hasHeliport);
    EXPECT_EQ(GM::technologies[1].GetPercentage(), 1);
    EXPECT_EQ(GM::technologies[1].GetUpgradeLevel(), 0);
    EXPECT_TRUE(GM::GameBuildings.empty());
    EXPECT_EQ(OfflineBonus::totalOfflineMoney, 0);
    EXPECT_FALSE(GMC::IsPlacingObject());
    EXPECT_EQ(GenericEnergyTechnology::cableID, 0u);
    EXPECT_EQ(GM::CurrentMapIndex, 2);
    EXPECT_EQ(GM::language, 34);
}

// Adds 1 for a call that enables and 100 for one that disables, so a total of 1 proves a single
// call with the right argument.
class RepairNode : public GenericEnergyTechnology {
    VI_COMPONENT(RepairNode)
public:
    int calls = 0;
    void EnableAutoRepair(bool enabled) override { calls += enabled ? 1 : 100; }
};

TEST_F(GameManagerClassesTest, EnableAutoRepairReachesTheNodesOfThatRecordOnly) {
    SO_Build record, other;
    SO_Base notABuilding;
    engine::GameObject* go = engine::GameObject::Create("Buildings");
    auto* mine = go->AddComponent<RepairNode>();
    auto* theirs = go->AddComponent<RepairNode>();
    auto* lab = go->AddComponent<GenericResearch>();
    mine->build = &record;
    theirs->build = &other;
    lab->build = &record;
    // The list mixes the cases the loop must get past: a node of another record, a laboratory that
    // shares the record but is no RepairNode, and an empty reference.
    GM::GameBuildings = {mine, theirs, lab, engine::Ref<PObject_Base>()};

    GMC::EnableAutoRepair(&record);
    EXPECT_TRUE(record.GetAutoRepair());
    EXPECT_FALSE(other.GetAutoRepair());
    EXPECT_EQ(mine->calls, 1);
    EXPECT_EQ(theirs->calls, 0);

    GMC::EnableAutoRepair(&notABuilding);  // refused
    EXPECT_EQ(mine->calls, 1);

    // This flag is set directly on the record, so the clean-up has to reach records that never
    // went through EnableAutoRepair.
    other.SetAutoRepair(true);
    GMC::CleanUpBuildFiles();
    EXPECT_FALSE(record.GetAutoRepair());
    EXPECT_FALSE(other.GetAutoRepair());
}

TEST_F(GameManagerClassesTest, ActiveRedMeshSwitchesTheAreasItHasSeen) {
    auto area = [](const char* name) {
        return engine::GameObject::Create(name)->AddComponent<AdjustRedMesh>();
    };
    AdjustRedMesh* plain = area("plain");
    AdjustRedMesh* limiter = area("limiter");
    limiter->notFieldLimiter = true;
    AdjustRedMesh* disabled = area("disabled");
    disabled->SetEnabled(false);
    // Areas on inactive objects (a hidden subtree, a template) are neither found nor switched.
    engine::GameObject* off = engine::GameObject::Create("off");
    off->SetActive(false);
    AdjustRedMesh* underOff = engine::GameObject::Create("underOff", &off->transform())->AddComponent<AdjustRedMesh>();
    // Loads a real template that contains a red area, so the count of 3 below also proves that
    // areas in templates stay out of the list.
    Catalog::Load();
    ASSERT_NE(engine::Resources::LoadTemplate("Templates/Solar_Small"), nullptr);

    GMC::ActiveRedMesh(false);
    EXPECT_FALSE(plain->gameObject()->activeSelf());
    // An area marked notFieldLimiter and one whose component is disabled keep their objects
    // active, yet both are remembered: with the plain one they make up the 3.
    EXPECT_TRUE(limiter->gameObject()->activeSelf());
    EXPECT_TRUE(disabled->gameObject()->activeSelf());
    EXPECT_TRUE(underOff->gameObject()->activeSelf());
    EXPECT_EQ(GMC::Redmesh.size(), 3u);

    GMC::ActiveRedMesh(true);  // found again through the remembered list
    EXPECT_TRUE(plain->gameObject()->activeSelf());
    EXPECT_EQ(GMC::Redmesh.size(), 3u);

    engine::Destroy(plain->gameObject());
    Step();
    // The destroyed area must be dropped from the remembered list before it is used, which leaves
    // the limiter and the disabled one.
    GMC::ActiveRedMesh(false);
    EXPECT_EQ(GMC::Redmesh.size(), 2u);
}

TEST_F(GameManagerClassesTest, UpdateUI_DataRefreshesHiddenListsToo) {
    auto* shown = engine::GameObject::Create("Buildings")->AddComponent<SO_UI_Root>();
    engine::GameObject* hiddenObject = engine::GameObject::Create("Upgrades");
    auto* hidden = hiddenObject->AddComponent<SO_UI_Root>();
    hiddenObject->SetActive(false);

    GMC::UpdateUI_Data();
    EXPECT_TRUE(shown->UpdateItems);
    EXPECT_TRUE(hidden->UpdateItems);

    // The lists found are kept, but a list made later and a list gone are noticed.
    shown->UpdateItems = hidden->UpdateItems = false;
    auto* later = engine::GameObject::Create("Research")->AddComponent<SO_UI_Root>();
    GMC::UpdateUI_Data();
    EXPECT_TRUE(shown->UpdateItems);
    EXPECT_TRUE(later->UpdateItems);
    // Removes the list at once, without a frame in between, so the next call finds a dead entry
    // among those it kept. Afterwards 2 remain: the shown one and the later one.
    engine::DestroyImmediate(hiddenObject);
    shown->UpdateItems = later->UpdateItems = false;
    GMC::UpdateUI_Data();
    EXPECT_TRUE(shown->UpdateItems);
    EXPECT_TRUE(later->UpdateItems);
    EXPECT_EQ(GMC::itemsManager.size(), 2u);
}

// An empty component, needed because a routine runs on a component and ends with it.
class Host : public engine::Component {
    VI_COMPONENT(Host)
};

TEST_F(GameManagerClassesTest, WaitThenDoActsOnceAfterItsTimeUnlessTheHostIsGone) {
    int done = 0;
    auto* host = engine::GameObject::Create("Host")->AddComponent<Host>();
    host->StartRoutine(GMC::WaitThenDo(0.5f, [&done] { ++done; }));
    // The wait of 0.5 s must outlast 20 steps but be over within 40; a different step length in
    // the fixture would upset these counts. The further 100 steps show that the action doesn't
    // repeat.
    Step(20);
    EXPECT_EQ(done, 0);
    Step(20);
    EXPECT_EQ(done, 1);
    Step(100);
    EXPECT_EQ(done, 1);

    auto* doomed = engine::GameObject::Create("Doomed")->AddComponent<Host>();
    doomed->StartRoutine(GMC::WaitThenDo(0.5f, [&done] { ++done; }));
    // Destroyed before any step has run, the host takes its pending routine along, so the count
    // stays at 1.
    engine::Destroy(doomed->gameObject());
    Step(100);
    EXPECT_EQ(done, 1);
}

// The pointers are typed as plain Object, so the answer has to come from the class at run time. A
// class matches itself and its bases but not a sibling, and null matches nothing.
TEST_F(GameManagerClassesTest, IsEqualOrSubClass) {
    engine::GameObject* go = engine::GameObject::Create("B");
    const engine::Object* producer = go->AddComponent<GenericEnergyProducer>();
    const engine::Object* central = go->AddComponent<ElectricCentral>();
    EXPECT_TRUE(GMC::IsEqualOrSubClass<GenericEnergyProducer>(producer));
    EXPECT_TRUE(GMC::IsEqualOrSubClass<GenericEnergyTechnology>(producer));
    EXPECT_TRUE(GMC::IsEqualOrSubClass<PObject_Base>(central));
    EXPECT_FALSE(GMC::IsEqualOrSubClass<GenericEnergyProducer>(central));
    EXPECT_FALSE(GMC::IsEqualOrSubClass<GenericResearch>(producer));
    EXPECT_FALSE(GMC::IsEqualOrSubClass<PObject_Base>(nullptr));
}

// Without the clamp, t = 2 would push the first channel to 2 and the last to -1. At 0.5 each
// channel is the mean of both ends, as in (0.5 + 1) / 2 = 0.75 for the second.
TEST_F(GameManagerClassesTest, LerpColorClampsT) {
    const glm::vec4 a{0, 0.5f, 1, 1}, b{1, 1, 0, 0};
    EXPECT_EQ(GMC::LerpColor(a, b, -1), a);
    EXPECT_EQ(GMC::LerpColor(a, b, 2), b);
    EXPECT_EQ(GMC::LerpColor(a, b, 0.5f), glm::vec4(0.5f, 0.75f, 0.5f, 0.5f));
}

}  // namespace
