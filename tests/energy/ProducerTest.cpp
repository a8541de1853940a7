// Producers: production by type, level, upgrades, day and wind; shares per output port; the wind turbine's
// head and blades.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "energy/EnergyLinks.h"
#include "energy/EolicTechnology.h"
#include "energy/SolarTechnology.h"
#include "platform/Presentation.h"
#include "platform/Time.h"
#include "support/EnergyTestUtil.h"
#include "world/DayManager.h"
#include "world/WindControl.h"

namespace {

using energytest::Bought;
using energytest::Link;
using GET = GenericEnergyTechnology;
using GM = GameManager;
using World = WindControl;

// Checks what producers make per tick, how it is shared over the output ports, and how the wind
// turbine looks while working. Production starts from a table value per type and level and is
// changed by upgrades, daylight for solar and wind speed for turbines. Each port carries an equal
// share, and receivers then count what arrives. Wind, map and upgrade values are static, so a
// table-driven test sets them again after each engine reset and before the frame that starts the
// buildings.
class ProducerTest : public energytest::EconomyTest {};

// One producer under fixed conditions, with the output and wear expected in each of two equal
// ticks.
struct ProductionCase {
    const char* what;
    const char* record;
    float windSpeed;
    bool night;
    // Factor applied once for each upgrade level, so 1 changes nothing.
    float upgradePercentage;  // of the producer's type; level 0 when 1
    int upgradeLevel;
    float perTick;  // produced, and delivered with every port linked
    float wear;     // health lost per tick
};

// Upgrades compound: 50 x 1.1 x 1.1 = 60.5. Wind output scales with speed over 50 km/h, so a big
// turbine rated 600 gives 300 at 25 and a medium one rated 300 gives 600 at 100. Solar at night
// neither produces nor wears, while a turbine in a calm produces nothing and still wears.
TEST_F(ProducerTest, ProductionFollowsTheTableTheLevelTheUpgradesTheDayAndTheWind) {
    const ProductionCase cases[] = {
        {"small solar by day", "Solar_Small", 50, false, 1, 0, 50, 0.2f},
        {"small solar at night: nothing, no wear", "Solar_Small", 50, true, 1, 0, 0, 0},
        {"medium solar", "Solar_Medium", 50, false, 1, 0, 100, 0.1f},
        {"big solar", "Solar_Big", 50, false, 1, 0, 200, 0.05f},
        {"solar after two 10 % upgrades", "Solar_Small", 50, false, 1.1f, 2, 60.5f, 0.2f},
        {"big wind turbine at 25 km/h", "Eolic_Big", 25, false, 1, 0, 300, 0.05f},
        {"big wind turbine in a calm still wears", "Eolic_Big", 0, false, 1, 0, 0, 0.05f},
        {"small wind turbine at the default 50 km/h", "Eolic_Small", World::kStartSpeed, false, 1, 0, 150, 0.2f},
        {"medium wind turbine in a 100 km/h storm", "Eolic_Medium", 100, false, 1, 0, 600, 0.1f},
        {"wind turbines work at night", "Eolic_Small", 50, true, 1, 0, 150, 0.2f},
    };
    for (const ProductionCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine::Reset();
        GM::CurrentMapIndex = 1;
        World::windSpeed = c.windSpeed;
        auto* day = engine::GameObject::Create("Day")->AddComponent<DayManager>();
        day->noite = c.night;
        if (c.night) day->horario = 0.0f;  // midnight: the clock keeps it night through the ticks
        auto* p = Bought<GenericEnergyProducer>(c.record);
        ASSERT_NE(p, nullptr);
        auto* sink = Bought<ElectricCentral>("ElectricCentral", {20, 0, 0});  // sells, never passes on
        // Each call takes the next free port on both sides. With no port left empty, the whole
        // production reaches the sink.
        for (int port = 0; port < p->GetMaxOutputConnections(); ++port) Link(p, sink);
        // Upgrades are stored per energy type and not per building, so the entry is looked up
        // through the record.
        auto& tech = GM::technologies[static_cast<size_t>(static_cast<const SO_Build*>(p->build)->EnergyType)];
        tech.SetPercentage(c.upgradePercentage);
        tech.SetUpgradeLevel(c.upgradeLevel);
        Step();

        // A second tick tells values that must stay the same, such as the output per tick, from
        // totals that must double.
        for (int tick = 1; tick <= 2; ++tick) {
            energytest::RunTick();
            EXPECT_FLOAT_EQ(p->GetProductionPerSecond(), c.perTick);
            EXPECT_FLOAT_EQ(sink->TotalEnergyReceived, c.perTick * static_cast<float>(tick));
            EXPECT_FLOAT_EQ(p->TotalEnergySent, c.perTick * static_cast<float>(tick));
            EXPECT_FLOAT_EQ(p->GetTotalProduction(), c.perTick * static_cast<float>(tick));
            EXPECT_FLOAT_EQ(p->Health, 100.0f - c.wear * static_cast<float>(tick));
            EXPECT_FLOAT_EQ(p->GetOutputPerTick(), c.perTick / static_cast<float>(p->GetMaxOutputConnections()));
        }
    }
}

// The divisor is the number of ports, linked or not. A producer thus loses the share of an empty
// port, whereas a transformer gives it to the linked ones.
TEST_F(ProducerTest, EachOutputPortCarriesItsShareAndTheSharesOfEmptyPortsAreLost) {
    auto* p = Bought<GenericEnergyProducer>("Solar_Medium");  // 100 a tick over 2 ports
    auto* a = Bought<GET>("Transformator_Big", {20, 0, 0});
    auto* b = Bought<GET>("Transformator_Big", {40, 0, 0});
    Link(p, a);
    Link(p, b);
    // Linking both first and then cutting the first leaves port 0 empty and port 1 in use.
    ASSERT_TRUE(EnergyLinks::Disconnect(p, a));  // only port 1 stays linked
    Step();
    p->ProduceEnergy();
    EXPECT_FLOAT_EQ(b->EnergyReceived, 50);
    EXPECT_FLOAT_EQ(p->TotalEnergySent, 50);
    EXPECT_FLOAT_EQ(p->TotalEnergyProduced, 100) << "produced counts all of it";
    EXPECT_EQ(a->EnergyReceived, 0.0f);
    EXPECT_FLOAT_EQ(b->GetInputPerTick(), 50) << "the overview's figure: a share per port";

    // Takes the freed port 0. The next tick brings two shares of 50, so the stock of 50 rises to
    // 150.
    Link(p, b);  // both ports to the same transformer
    p->ProduceEnergy();
    EXPECT_FLOAT_EQ(b->EnergyReceived, 150);
    EXPECT_FLOAT_EQ(b->GetInputPerTick(), 100);
    EXPECT_FLOAT_EQ(b->GetOutputPerTick(), 100) << "a transformer passes on what reaches it";
}

// With a given amount, production bypasses the table and leaves the capacity alone. The flag
// decides the wear: true adds the 30 without any, and false costs the usual 0.2.
TEST_F(ProducerTest, ProducingAGivenAmountCountsItWithoutTouchingTheCapacity) {
    auto* p = Bought<GenericEnergyProducer>("Solar_Small");
    auto* sink = Bought<GET>("Transformator_Big", {20, 0, 0});
    Link(p, sink);
    Step();
    p->ProduceEnergy();
    ASSERT_EQ(p->capacity, 50.0f);
    const float health = p->Health;
    p->ProduceEnergy(true, 30.0f);
    EXPECT_FLOAT_EQ(p->TotalEnergyProduced, 80);
    EXPECT_FLOAT_EQ(sink->EnergyReceived, 80);
    EXPECT_EQ(p->capacity, 50.0f);
    EXPECT_EQ(p->Health, health) << "no wear";
    p->ProduceEnergy(false, 30.0f);
    EXPECT_FLOAT_EQ(p->Health, health - 0.2f);
}

// A producer can also relay energy. The 40 is split over two ports, so the linked one delivers 20.
TEST_F(ProducerTest, EnergyArrivingAtAProducerGoesOnThroughItsPortsInTheTransportPhase) {
    auto* feeder = Bought<GET>("Transformator_Small");
    // Built by hand because the test needs an input port on a producer; the record is attached
    // afterwards to give it a level and a capacity.
    auto* p = energytest::Node<GenericEnergyProducer>("Relay", 1, 2);
    p->build = Catalog::Get("Solar_Medium");
    auto* sink = Bought<GET>("Transformator_Big", {20, 0, 0});
    Link(feeder, p);
    Link(p, sink);
    Step();
    p->ReceiveEnergy(40);
    p->SendEnergy();
    EXPECT_FLOAT_EQ(sink->EnergyReceived, 20) << "one share per output port, the empty one's lost";
    EXPECT_EQ(p->capacity, 100.0f) << "the table capacity of its type";
    EXPECT_FLOAT_EQ(p->Health, 100.0f - 0.2f * 0.5f) << "all of it went on: the plain wear of its level";
}

// ---------------------------------------------------------------------------------------------------
// Wind turbine

// The direction the turbine's nacelle faces (the head's body), on the ground plane.
glm::vec2 Facing(const EolicTechnology* turbine) {
    // The world-space forward of the body includes the turn of the building as well as that of the
    // head. Height is dropped before normalising, so only the compass direction is compared.
    const engine::Transform* body = turbine->rotation->transform().Find("Body");
    const glm::vec3 f = body->forward();
    return glm::normalize(glm::vec2(f.x, f.z));
}

// The head must make up for the building's own turn. The rows also use winds of different lengths
// and one with a strong downward part, neither of which may affect the heading.
TEST_F(ProducerTest, AtStartTheTurbineHeadFacesTheWindWhateverWayTheTurbineStands) {
    struct Row {
        glm::vec3 wind;
        float buildingYaw;
    };
    const Row rows[] = {{{0, 0, 1}, 0},   {{1, 0, 0}, 0},    {{-1, 0, 0}, 0},     {{0, 0, -1}, 0},
                        {{3, 0, 4}, 0},   {{1, 0, 0}, 90},   {{-2, 0, 1}, 215},   {{100, -120, 30}, 40}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.wind.x << " " << r.wind.y << " " << r.wind.z << " at " << r.buildingYaw);
        engine::Engine::Reset();
        GM::CurrentMapIndex = 1;
        // Set before the first frame, which places the head straight into the wind without a
        // swing.
        World::windDirection = r.wind;
        auto* turbine = Bought<EolicTechnology>("Eolic_Small");
        turbine->transform().SetEulerAngles({0, r.buildingYaw, 0});
        Step();
        const glm::vec3 head = turbine->rotation->transform().localEulerAngles();
        // Only the local z angle may turn the head; any x or y would tilt it.
        EXPECT_NEAR(head.x, 0.0f, 1e-3f);
        EXPECT_NEAR(head.y, 0.0f, 1e-3f);
        const glm::vec2 wind = glm::normalize(glm::vec2(r.wind.x, r.wind.z));
        EXPECT_NEAR(glm::dot(Facing(turbine), wind), 1.0f, 1e-4f);
    }
}

// Head and blades both approach their target by a fraction of the remaining gap each frame, the
// blades at a rate of 1 per second and the head at 0.2.
TEST_F(ProducerTest, TheHeadSwingsTowardANewWindAndTheBladesFollowTheWindSpeed) {
    // The swing and the blades are looks: worked out in frames that are drawn, here every frame.
    engine::Presentation::SetSavings(false);
    // Restores the setting in its destructor, so it also happens when a failed ASSERT leaves the
    // test early.
    struct Restore {
        ~Restore() { engine::Presentation::SetSavings(true); }
    } restore;
    World::windDirection = {0, 0, 1};
    World::windSpeed = 20;
    struct Row {
        const char* record;
        float multiplier;
    };
    for (const Row& r : {Row{"Eolic_Small", 10}, Row{"Eolic_Medium", 5}, Row{"Eolic_Big", 1}}) {
        SCOPED_TRACE(r.record);
        // Spacing by the number of buildings keeps the turbines apart, as they stay in the scene
        // from row to row.
        auto* turbine = Bought<EolicTechnology>(r.record, {30.0f * static_cast<float>(GM::GameBuildings.size()), 0, 0});
        Step();
        EXPECT_EQ(turbine->speedMultiplier, static_cast<int>(r.multiplier));
        ASSERT_TRUE(turbine->rodaAroda);
        // Read before the frame, because the expected speed is worked out from the old one.
        const float before = turbine->rodaAroda->speed;
        Step();
        const float dt = engine::Time::deltaTime();
        EXPECT_FLOAT_EQ(turbine->rodaAroda->speed, before + (20 * r.multiplier - before) * dt);
        // 900 frames are 15 seconds, after which the remaining gap is far below the tolerance.
        Step(900);
        EXPECT_NEAR(turbine->rodaAroda->speed, 20 * r.multiplier, 1e-3f * r.multiplier);
    }

    // The first turbine of the loop, whose head still faces the original wind.
    auto* turbine = static_cast<EolicTechnology*>(GM::GameBuildings[0].Get());
    engine::Transform& head = turbine->rotation->transform();
    ASSERT_NEAR(head.localEulerAngles().z, 0.0f, 1e-3f);
    World::windDirection = {1, 0, 0};  // 90 degrees round
    Step();
    const float dt = engine::Time::deltaTime();
    // At 60 frames a second this is 90 / 60 / 5 = 0.3 degrees.
    EXPECT_NEAR(head.localEulerAngles().z, 90.0f * dt / 5.0f, 1e-3f) << "a fifth of the way per second";
    EXPECT_NEAR(turbine->currentRot.z, 0.0f, 1e-3f) << "the angles at the start of the frame";
    // A minute of frames shrinks the 90 degree gap to under a thousandth of a degree.
    Step(60 * 60);
    EXPECT_NEAR(head.localEulerAngles().z, 90.0f, 1e-2f);
    EXPECT_NEAR(glm::dot(Facing(turbine), glm::vec2(1, 0)), 1.0f, 1e-4f);
}

}  // namespace
