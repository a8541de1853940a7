// The building base: its map, its hiding while the other map is shown, its dates and the head of its save
// record.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/AdjustRedMesh.h"
#include "catalog/PlaceableObject.h"
#include "core/GameManager.h"
#include "energy/ElectricCentral.h"
#include "maps/LoadGame.h"
#include "persistence/SaveBytes.h"
#include "platform/Device.h"
#include "platform/Physics.h"
#include "support/EnergyTestUtil.h"
#include "support/GameTest.h"

namespace {

using GM = GameManager;
using engine::Device::LocalDateTime;

class BuildingBaseTest : public GameTest {
protected:
    void TearDown() override {
        // The clock override is set through a free function and belongs to no test object, so it
        // is cleared here before the base teardown. Left in place, it would freeze the time for
        // whichever test runs next.
        engine::Device::OverrideNow(std::nullopt);
        GameTest::TearDown();
    }
};

TEST_F(BuildingBaseTest, ABuildingTakesTheMapOnScreenExceptTheCentralAndLoadedOnes) {
    GM::CurrentMapIndex = 2;
    auto* bought = engine::GameObject::Create("bought")->AddComponent<PObject_Base>();
    auto* central = engine::GameObject::Create("central")->AddComponent<ElectricCentral>();
    central->builtMapIndex = 1;
    auto* loaded = engine::GameObject::Create("loaded")->AddComponent<PObject_Base>();
    // The flag has to be set before the first Step, because start-up is where a building takes the
    // map on screen. With it set, the building keeps map 1 although map 2 is shown.
    loaded->loadSaveGame = true;
    loaded->builtMapIndex = 1;
    loaded->buildDate = {2020, 5, 6, 7, 8, 9};
    Step();
    EXPECT_EQ(bought->builtMapIndex, 2);
    EXPECT_EQ(central->builtMapIndex, 1);
    EXPECT_EQ(loaded->builtMapIndex, 1);
    // The date fields are given as year, month, day and printed as day, month, year, so {2020, 5,
    // 6} reads 06/05/2020.
    EXPECT_EQ(loaded->GetBuildDate(), "06/05/2020");

    GM::CurrentMapIndex = -1;  // before any map: the template's value stays
    auto* early = engine::GameObject::Create("early")->AddComponent<PObject_Base>();
    early->builtMapIndex = 2;
    Step();
    EXPECT_EQ(early->builtMapIndex, 2);
}

// Counts the production calls in place of making energy, so a test can tell whether ticks still
// reach the building.
class Counter : public GenericEnergyProducer {
    VI_COMPONENT(Counter)
public:
    int produced = 0;
    void ProduceEnergy() override { ++produced; }
};

TEST_F(BuildingBaseTest, AValleyBuildingIsHiddenOnTheIslandAndKeepsWorking) {
    LoadGame::LoadingGame = false;
    GM::CurrentMapIndex = 2;
    auto* valley = energytest::Node<Counter>("valley", 0, 1);
    engine::GameObject* go = valley->gameObject();
    auto* collider = go->AddComponent<engine::BoxCollider>();
    engine::GameObject* model = engine::GameObject::Create("Model", &go->transform());
    engine::GameObject* area = engine::GameObject::Create("RedArea", &model->transform());
    auto* red = area->AddComponent<AdjustRedMesh>();
    GenericEnergyTechnology* neighbour = energytest::Node("neighbour", 1, 0, {10, 0, 0});
    auto* island = engine::GameObject::Create("island")->AddComponent<PObject_Base>();
    Step();
    // This assignment must follow the first Step: start-up puts a plain building on the map shown,
    // here 2, and would overwrite an earlier value.
    island->builtMapIndex = 1;
    engine::GameObject* cable = energytest::Link(valley, neighbour);
    auto* line = cable->GetComponent<engine::LineRenderer>();
    engine::GameObject::Create("GameManager")->AddComponent<GameManager>();

    GM::CurrentMapIndex = 1;  // the island is shown
    Step();
    EXPECT_FALSE(valley->childState);
    EXPECT_FALSE(collider->enabled());
    EXPECT_FALSE(model->activeSelf());
    EXPECT_FALSE(red->enabled());
    EXPECT_FALSE(line->enabled());
    // The building's own component stays enabled while its collider, model, red area and cable
    // line are switched off. That separates a hidden building from a stopped one.
    EXPECT_TRUE(valley->enabled());
    EXPECT_TRUE(island->childState);
    EXPECT_FALSE(valley->OutputIconShown()) << "no free-port marker for a hidden building";
    // Asking for two calls shows that production repeats, not merely that it ran once around the
    // map switch.
    EXPECT_TRUE(StepUntil([&] { return valley->produced >= 2; })) << "hidden buildings keep producing";

    // Going back to map 2 must restore every part switched off above, including the component
    // nested below the model.
    GM::CurrentMapIndex = 2;
    Step();
    EXPECT_TRUE(valley->childState);
    EXPECT_TRUE(collider->enabled());
    EXPECT_TRUE(model->activeSelf());
    EXPECT_TRUE(red->enabled());
    EXPECT_TRUE(line->enabled());
}

TEST_F(BuildingBaseTest, ADestroyedBuildingLeavesTheBuildingList) {
    auto* a = engine::GameObject::Create("a")->AddComponent<PObject_Base>();
    auto* b = engine::GameObject::Create("b")->AddComponent<PObject_Base>();
    GM::GameBuildings = {a, b};
    Step();
    engine::Destroy(a->gameObject());
    Step();
    // Comparing the whole list also rules out an empty reference left behind in the place of the
    // destroyed building.
    EXPECT_EQ(GM::GameBuildings, std::vector<engine::Ref<PObject_Base>>{b});
}

TEST_F(BuildingBaseTest, TimeInGameShowsDaysAndHoursOrHoursAndMinutes) {
    struct Row {
        int64_t minutes;
        const char* text;
    };
    // From one day up the minutes are dropped: 2 * 1440 + 4 * 60 + 59 gives "2 d 4 h ". A zero
    // hour part is left out, while zero minutes are still printed when nothing else is. Texts with
    // days end in a space, and a negative time counts as 0.
    for (const Row& row : {Row{2 * 1440, "2 d "}, Row{2 * 1440 + 4 * 60 + 59, "2 d 4 h "}, Row{3 * 60 + 5, "3 h 5 min"},
                           Row{7, "7 min"}, Row{0, "0 min"}, Row{-30, "0 min"}}) {
        EXPECT_EQ(PObject_Base::FormatTimeInGame(row.minutes), row.text) << row.minutes;
    }
    // Through the clock: built on 30 December at 23:50, now 1 January at 01:20 (a year boundary).
    auto* b = engine::GameObject::Create("b")->AddComponent<PObject_Base>();
    // One day leads to 31 December 23:50 and one more hour to 00:50. The remaining 30 minutes and
    // 30 seconds do not show, because the text has a day part.
    b->buildDate = {2025, 12, 30, 23, 50, 0};
    engine::Device::OverrideNow(LocalDateTime{2026, 1, 1, 1, 20, 30});
    EXPECT_EQ(b->GetTimeInGame(), "1 d 1 h ");
    EXPECT_EQ(b->GetBuildDate(), "30/12/2025");
}

TEST_F(BuildingBaseTest, TheSaveHeadRoundTripsMapDatePositionAndHeading) {
    engine::Device::OverrideNow(LocalDateTime{2026, 3, 4, 5, 6, 7, 0, 60});
    auto* saved = engine::GameObject::Create("saved")->AddComponent<PObject_Base>();
    saved->builtMapIndex = 2;
    // The last field is the offset from universal time in minutes: 13:14:15 with 60 is saved as
    // 12:14:15, the value expected below.
    saved->buildDate = {2026, 2, 1, 13, 14, 15, 0, 60};
    saved->transform().SetPosition({1.5f, 2.5f, -3.5f});
    saved->transform().SetEulerAngles({0.0f, 125.0f, 0.0f});
    const LocalDateTime savedDate = saved->buildDate;
    const std::vector<uint8_t> bytes = saved->GetDataToSave();
    // The map takes 4 bytes and the date 8, which leaves 16 for the position and the heading.
    ASSERT_EQ(bytes.size(), 28u);
    int at = 0;
    // Take moves the offset past what it reads, so these reads must keep the order and the types
    // of the record.
    EXPECT_EQ(SaveBytes::Take<int32_t>(bytes, at), 2);
    const uint64_t date = SaveBytes::Take<uint64_t>(bytes, at);
    EXPECT_EQ(date >> 62, 1u) << "stored as universal time";
    // The two top bits tell the kind of time and the lower 62 hold the ticks. The mask removes the
    // former before the comparison.
    EXPECT_EQ(static_cast<int64_t>(date & ((uint64_t{1} << 62) - 1)),
              engine::Device::Ticks({2026, 2, 1, 12, 14, 15}));

    engine::GameObject* go = engine::GameObject::Create("loaded");
    go->transform().SetEulerAngles({10.0f, 0.0f, 0.0f});  // the template's tilt stays
    auto* loaded = go->AddComponent<PObject_Base>();
    auto* placement = go->AddComponent<PlaceableObject>();
    std::vector<uint8_t> file(bytes.size() + 2, 9);  // the record after two bytes of something else
    std::copy(bytes.begin(), bytes.end(), file.begin() + 2);
    // The result is the offset just behind the record, 2 + 28 = 30, where the next read can go on.
    // The filler bytes are 9 so that a read from the wrong offset would not yield the saved
    // values.
    EXPECT_EQ(loaded->LoadSavedData(file, 2), 30);
    EXPECT_TRUE(loaded->loadSaveGame);
    EXPECT_EQ(loaded->builtMapIndex, 2);
    EXPECT_EQ(loaded->buildDate, savedDate);
    // A loaded building already stands in its place, so loading marks it as placed and switches
    // the placement component off.
    EXPECT_TRUE(placement->Placed);
    EXPECT_FALSE(placement->enabled());
    const glm::vec3 p = loaded->transform().position();
    EXPECT_NEAR(glm::distance(p, glm::vec3(1.5f, 2.5f, -3.5f)), 0.0f, 1e-5f);
    EXPECT_NEAR(loaded->transform().eulerAngles().y, 125.0f, 1e-3f);
    EXPECT_NEAR(loaded->transform().eulerAngles().x, 10.0f, 1e-3f);

    // The map shown differs from the saved one on purpose: a start-up that ignored the loaded
    // state would change 2 to 1.
    GM::CurrentMapIndex = 1;
    Step();
    EXPECT_EQ(loaded->builtMapIndex, 2) << "start-up keeps the saved map";
    EXPECT_EQ(loaded->buildDate, savedDate);
    // From offset 4 only 24 of the 28 bytes needed are left.
    EXPECT_THROW(loaded->LoadSavedData(bytes, 4), std::out_of_range) << "a short record is refused";
}

}  // namespace
