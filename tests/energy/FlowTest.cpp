// Energy flow through transformers, wear, overload, repair, the explosion, the flood test and the loop sound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "energy/EnergyLinks.h"
#include "input/TapOnObject.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Particles.h"
#include "support/EnergyTestUtil.h"
#include "support/River.h"
#include "ui/Notification.h"
#include "world/BarragemTechnology.h"

namespace {

using energytest::Bought;
using energytest::Link;
using energytest::Node;
using GET = GenericEnergyTechnology;
using GM = GameManager;

// Drives single buildings through energy ticks and frames and checks stock, wear, alerts, repair,
// explosion, flooding and sound. A tick is ReceiveEnergy followed by SendEnergy: arriving energy
// joins the waiting stock, the transfer sends at most the capacity, and what remains sets the wear
// and the overload sign. Frames, run by Step, then react to the state the tick left behind, so a
// building worn below zero explodes only in the next frame. Tests share the static GameManager
// fields and the notification log; table-driven ones reset the engine before a row when its
// outcome depends on that state.
class FlowTest : public energytest::EconomyTest {
protected:
    // The latest message the buildings asked for ("" when none).
    static std::string LastNotice() {
        const auto& sent = Notification::SentLog();
        // The empty check comes first because back() on an empty log is undefined.
        return sent.empty() ? std::string() : sent.back().text;
    }
    // Tests compare this count before and after an action, so messages sent earlier do not matter.
    static size_t Notices() { return Notification::SentLog().size(); }
};

// ---------------------------------------------------------------------------------------------------
// Transport

struct TransportCase {
    // Names the row in failure output through SCOPED_TRACE.
    const char* what;
    // Catalogue name of the building under test; it decides capacity and how fast the building
    // wears.
    const char* record;
    float perTick;                // arriving at the start of each tick
    int ticks;
    std::vector<bool> linked;     // which output ports hold a receiver (the rest stay empty)
    float waiting;                // EnergyReceived after the ticks
    float totalReceived;
    std::vector<float> delivered; // to each receiver, in port order
    // Health left after the ticks, with wear counted down from 100.
    float health;
    // True once more than 20 % of the capacity is left waiting after the last transfer.
    bool overloaded;
};

// Checks that a transfer moves at most the capacity, splits it over the linked ports and wears the
// building by the overload step scaled by size. Medium halves the step: 300 into a capacity of 200
// leaves 100, which is 50 %, so the step 0.7 costs 0.35 and health ends at 99.65. In the row
// without outputs, 150 arrives and the transfers hand back 50, 100 and 100, which makes 400
// received in total.
TEST_F(FlowTest, ATransformerPassesOnItsCapacityKeepsTheExcessAndWearsWithIt) {
    const TransportCase cases[] = {
        {"at capacity: 100 passes, 0.2 wear a tick", "Transformator_Small", 100, 3, {true}, 0, 300, {300}, 99.4f, false},
        {"two linked ports share equally", "Transformator_Small", 100, 2, {true, true}, 0, 200, {100, 100}, 99.6f, false},
        {"only port 1 linked gets everything", "Transformator_Small", 80, 2, {false, true}, 0, 160, {160}, 99.6f, false},
        // 130 a tick: 30 waits (b 0.7), then 60 (0.7), 90 (1.2), 120 (1.2), 150 (1.7).
        {"130 a tick stocks 30 more each tick", "Transformator_Small", 130, 5, {true}, 150, 650, {500}, 94.5f, true},
        {"a 20 % stock is no overload", "Transformator_Small", 120, 1, {true}, 20, 120, {100}, 99.8f, false},
        // No outputs: all of it returns (and counts as received again): 50, 100, 150 waiting; b 0.7, 1.2, 1.7.
        {"no linked outputs keeps everything", "Transformator_Small", 50, 3, {}, 150, 400, {}, 96.4f, true},
        {"a medium transformer wears half", "Transformator_Medium", 200, 2, {true}, 0, 400, {400}, 99.8f, false},
        {"a big transformer wears a quarter", "Transformator_Big", 400, 4, {true}, 0, 1600, {1600}, 99.8f, false},
        {"a medium one overloaded wears half the step", "Transformator_Medium", 300, 1, {true}, 100, 300, {200}, 99.65f, true},
    };
    for (const TransportCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts on a reset engine, and the map index is set before anything is built.
        engine::Engine::Reset();
        GM::CurrentMapIndex = 1;
        auto* t = Bought<GET>(c.record);
        ASSERT_NE(t, nullptr);
        std::vector<GET*> receivers;
        std::vector<GET*> placeholders;
        // Link takes the first free output, so ports fill in order. To leave port 0 empty while
        // port 1 is linked, each port gets a receiver first and the unwanted ones are cut
        // afterwards.
        for (size_t port = 0; port < c.linked.size(); ++port) {
            auto* r = Bought<GET>("Transformator_Big", {10.0f * static_cast<float>(port + 1), 0, 0});
            Link(t, r);
            (c.linked[port] ? receivers : placeholders).push_back(r);
        }
        // Must wait until the loop above has finished: a port freed earlier would be taken by the
        // next Link and shift the port numbers.
        for (GET* p : placeholders) ASSERT_TRUE(EnergyLinks::Disconnect(t, p));
        for (int tick = 0; tick < c.ticks; ++tick) {
            // Receiving before sending lets the energy of this tick leave in the same tick.
            t->ReceiveEnergy(c.perTick);
            t->SendEnergy();
        }
        EXPECT_FLOAT_EQ(t->EnergyReceived, c.waiting);
        EXPECT_FLOAT_EQ(t->TotalEnergyReceived, c.totalReceived);
        // Summed from the receivers, so energy handed back to the stock is not expected to count
        // as sent; with no outputs the sum stays 0.
        float sent = 0;
        ASSERT_EQ(receivers.size(), c.delivered.size());
        for (size_t i = 0; i < receivers.size(); ++i) {
            EXPECT_FLOAT_EQ(receivers[i]->EnergyReceived, c.delivered[i]) << "receiver " << i;
            EXPECT_FLOAT_EQ(receivers[i]->TotalEnergyReceived, c.delivered[i]);
            sent += c.delivered[i];
        }
        EXPECT_FLOAT_EQ(t->TotalEnergySent, sent);
        // A disconnected receiver gets nothing, and its share goes to the ports still linked.
        for (GET* p : placeholders) EXPECT_EQ(p->EnergyReceived, 0.0f);
        EXPECT_FLOAT_EQ(t->Health, c.health);
        EXPECT_EQ(t->IsOverloaded(), c.overloaded);
        // The capacity field is filled by the transfer from the table entry for the record's
        // level.
        EXPECT_EQ(t->capacity, GM::GetProductionPerSecond(GM::EnergyType::Transformator,
                                                          static_cast<const SO_Build*>(t->build)->Level));
    }
}

// Capacity doubles as the sign of work: a transfer that finds nothing waiting sets it to 0 and
// skips the wear.
TEST_F(FlowTest, AnIdleTransformerHasNoCapacityAndTakesNoWear) {
    auto* t = Bought<GET>("Transformator_Small");
    Link(t, Bought<GET>("Transformator_Big", {10, 0, 0}));
    t->ReceiveEnergy(50);
    // Sends the whole 50, so the second transfer starts from an empty stock.
    t->SendEnergy();
    ASSERT_EQ(t->capacity, 100.0f);
    const float health = t->Health;
    t->SendEnergy();  // nothing waits
    EXPECT_EQ(t->capacity, 0.0f);
    EXPECT_EQ(t->Health, health);
}

// Stock left after a transfer, the capacity it is measured against, and the expected wear before
// scaling by size.
struct StepCase {
    float waiting, capacity, step;
};

// Up to 20 % waiting the step is 0.2, and each started 50 % beyond that adds 0.5. With 1020 of 100
// there are (1020 - 20) / 50 = 20 further steps, so 0.2 + 10 = 10.2; one unit more starts the next
// step and gives 10.7. A zero capacity or a negative stock falls back to 0.2.
TEST_F(FlowTest, TheOverloadStepGrowsByHalfForEveryFurtherFiftyPercent) {
    const StepCase cases[] = {
        // The bounds belong to the lower step: exactly 20 %, 70 %, 120 % …
        {0, 100, 0.2f},    {20, 100, 0.2f},    {20.5f, 100, 0.7f}, {70, 100, 0.7f},   {70.5f, 100, 1.2f},
        {120, 100, 1.2f},  {121, 100, 1.7f},   {170, 100, 1.7f},   {171, 100, 2.2f},  {1020, 100, 10.2f},
        {1021, 100, 10.7f}, {80, 400, 0.2f},   {280, 400, 0.7f},   {281, 400, 1.2f},  {7, 10, 0.7f},
        {30, 0, 0.2f},     {-5, 100, 0.2f},
    };
    for (const StepCase& c : cases)
        EXPECT_FLOAT_EQ(GET::OverloadStep(c.waiting, c.capacity), c.step) << c.waiting << " of " << c.capacity;
    // A stock far beyond counting in steps of 0.5 still gives its step (and ends).
    const float huge = GET::OverloadStep(1e12f, 100.0f);
    // The step grows by 1 for each 100 % waiting, so 1e12 of 100 gives about 1e10. The check is
    // relative because a float of that size cannot hold a change of 0.5.
    EXPECT_NEAR(huge / 1e10f, 1.0f, 1e-3f);
}

// 500 ticks at 0.2 use up the 100 health. The test also pins the order: the tick takes health
// below zero, and the frame after it starts the explosion.
TEST_F(FlowTest, AtCapacityASmallTransformerLastsFiveHundredTicksAndExplodesInTheNext) {
    auto* t = Bought<GET>("Transformator_Small");
    Bought<GET>("Transformator_Big", {10, 0, 0});
    // Index 1 is the big transformer, as buildings join the list in the order they are bought.
    Link(t, static_cast<GET*>(GM::GameBuildings[1].Get()));
    Step();
    for (int tick = 0; tick < 500; ++tick) {
        t->ReceiveEnergy(100);
        t->SendEnergy();
    }
    // 500 × 0.2 in single precision leaves a trace of health.
    EXPECT_GT(t->Health, 0.0f);
    EXPECT_LT(t->Health, 0.001f);
    // A frame with a trace of health left must not set off the explosion.
    Step();
    EXPECT_NE(t->Health, GET::kExploding);
    t->ReceiveEnergy(100);
    t->SendEnergy();
    EXPECT_LT(t->Health, 0.0f);
    Step();
    EXPECT_EQ(t->Health, GET::kExploding) << "the frame after health runs out";
}

// ---------------------------------------------------------------------------------------------------
// Overload sign and alert

TEST_F(FlowTest, AnOverloadShowsOneSignAndOneAlertUntilTheStockFallsBack) {
    // The 130 sent in leaves 30 of 100 waiting, just over the 20 % limit, and the sink keeps the
    // output linked so the stock can drain again.
    auto* t = Bought<GET>("Transformator_Small");
    auto* sink = Bought<GET>("Transformator_Big", {10, 0, 0});
    Link(t, sink);
    auto* service = engine::GameObject::Create("Notifications")->AddComponent<Notification>();  // no banners: all queue
    // This frame lets the transformer pick up the notification service, which was created after
    // it; the assertion below confirms it did.
    Step();
    ASSERT_EQ(t->notification.Get(), service);

    // Taken after the set-up, so only alerts caused by the transfers are counted.
    const size_t before = Notices();
    t->ReceiveEnergy(130);
    t->SendEnergy();
    ASSERT_TRUE(t->currentSign);
    EXPECT_EQ(t->currentBuildSign, TapOnObject::BuildSign::Overload);
    ASSERT_EQ(Notices(), before + 1);
    EXPECT_EQ(LastNotice(), "Small Transformer is overloaded");
    EXPECT_EQ(Notification::SentLog().back().type, Notification::Type::Alert);
    ASSERT_EQ(service->PendingNotifications.size(), 1u);
    EXPECT_EQ(service->PendingNotifications[0].text, "Small Transformer is overloaded");
    EXPECT_EQ(service->PendingNotifications[0].type, Notification::Type::Alert);
    // A separate reference to the first sign: it shows later whether the sign was kept, and
    // whether its object was destroyed once the building had let go of it.
    const engine::Ref<engine::GameObject> sign = t->currentSign;

    // The 30 left over plus 100 new make 130 again, so the transfer ends at 30 waiting and the
    // overload continues.
    t->ReceiveEnergy(100);  // 130 waiting
    t->SendEnergy();
    EXPECT_EQ(t->currentSign, sign) << "the same sign stays";
    EXPECT_EQ(Notices(), before + 1) << "no second alert while it stays up";

    t->SendEnergy();  // 30 left: within 20 %
    // The third transfer had only the remaining 30 to send, which empties the stock.
    EXPECT_FLOAT_EQ(t->EnergyReceived, 0.0f);
    // The building drops its reference during the transfer, but the sign object itself goes only
    // in the following frame.
    EXPECT_FALSE(t->currentSign);
    Step();
    EXPECT_FALSE(sign) << "the sign is destroyed";

    // With this language index the same alert comes out in Portuguese. The 200 leaves 100 waiting,
    // and as the earlier sign is gone, a new sign and a new alert are due.
    GM::language = 28;
    t->ReceiveEnergy(200);
    t->SendEnergy();
    EXPECT_TRUE(t->currentSign);
    EXPECT_EQ(LastNotice(), "Transformador Pequeno está sobrecarregado");
}

// The sign lives in screen coordinates, so its place has to match the projection of a world point:
// the building stands at height 2, and the sign is pinned to height 9.
TEST_F(FlowTest, TheSignFloatsSevenUnitsAboveTheBuildingAndShrinksWithDistance) {
    auto* t = Bought<GET>("Transformator_Small", {0, 2, 0});
    engine::GameObject* eye = engine::GameObject::Create("Camera");
    eye->SetTag("MainCamera");
    auto* camera = eye->AddComponent<engine::Camera>();
    Step();
    t->ReceiveEnergy(150);  // no outputs: it overloads
    t->SendEnergy();
    ASSERT_TRUE(t->currentSign);
    // Camera distance and the sign scale expected for it.
    struct Row {
        float distance, scale;
    };
    // clamp((distance / -70 + 2) / 3, 0.2, 0.5)
    for (const Row& r : {Row{10, 0.5f}, Row{35, 0.5f}, Row{70, 1.0f / 3.0f}, Row{91, 0.2333333f}, Row{105, 0.2f}, Row{400, 0.2f}}) {
        // The camera stays level with the building, so the distance between them is exactly the
        // row's value.
        eye->transform().SetPosition({0, 2, -r.distance});
        eye->transform().LookAt({0, 2, 0});
        Step();
        const engine::Transform& sign = t->currentSign->transform();
        EXPECT_NEAR(sign.localScale().x, r.scale, 1e-5f) << r.distance;
        const glm::vec3 screen = camera->WorldToScreenPoint({0, 9, 0});
        // Only x and y are compared; depth has no meaning for the place on the screen.
        EXPECT_NEAR(glm::distance(glm::vec2(sign.position()), glm::vec2(screen)), 0.0f, 1e-3f) << r.distance;
    }
}

// ---------------------------------------------------------------------------------------------------
// Repair

struct AutoRepairCase {
    const char* what;
    // Whether the record allows automatic repair. The building's own switch has no effect without
    // it.
    bool unlocked;
    float money;
    float health;     // before the transfer
    float received;   // arriving before the transfer
    float healthAfter;
    float moneyAfter;
};

// Wear is taken first and repair follows in the same transfer. From 50, the wear of 0.2 leaves
// 49.8; 50.2 points are missing, 50 whole ones are paid and health returns to 100. From 100 only
// 0.2 is missing, so nothing is bought. Repair is all or nothing: with 10 money the building just
// keeps decaying.
TEST_F(FlowTest, AutomaticRepairTopsUpAtOneMoneyPerWholeMissingPointWhenNotOverloaded) {
    const AutoRepairCase cases[] = {
        {"less than a point missing waits", true, 20000, 100, 100, 99.8f, 20000},
        {"a point and more: back to 100, whole points paid", true, 20000, 99.1f, 100, 100, 19999},
        {"half gone", true, 20000, 50, 100, 100, 19950},
        {"too little money: it decays", true, 10, 50, 100, 49.8f, 10},
        {"just enough money", true, 50.2f, 50, 100, 100, 0.2f},
        {"overloaded: no repair", true, 20000, 50, 130, 49.3f, 20000},
        {"not unlocked for the record", false, 20000, 50, 100, 49.8f, 20000},
    };
    for (const AutoRepairCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine::Reset();
        GM::CurrentMapIndex = 1;
        // The unlock belongs to the record and not to the building, so it is cleared here; the
        // last row depends on starting without it.
        GameManagerClasses::CleanUpBuildFiles();
        auto* t = Bought<GET>("Transformator_Small");
        Link(t, Bought<GET>("Transformator_Big", {10, 0, 0}));
        if (c.unlocked) GameManagerClasses::EnableAutoRepair(t->build);
        // Requested in each row; the request takes hold only where the record was unlocked before.
        t->EnableAutoRepair(true);
        EXPECT_EQ(t->IsAutoRepairEnabled(), c.unlocked);
        // Set after the purchases, so that buying cannot change the balance the row starts from.
        GM::Money = c.money;
        t->Health = c.health;
        t->ReceiveEnergy(c.received);
        t->SendEnergy();
        EXPECT_FLOAT_EQ(t->Health, c.healthAfter);
        EXPECT_NEAR(GM::Money, c.moneyAfter, 1e-4f);
    }
}

// Repair acts only on a health above 0 and outside the exploding state, and clamps the result to 0
// to 100. The return value tells whether it acted, not whether health changed: at 100 it returns
// true and adds nothing. A negative value is accepted too, and 0.5 - 3 ends at 0.
TEST_F(FlowTest, RepairAddsClampedHealthOnlyWhileTheBuildingWorks) {
    struct Row {
        float health, value;
        bool repaired;
        float after;
    };
    const Row rows[] = {{50, 5, true, 55},  {98, 5, true, 100},   {100, 5, true, 100},    {0.5f, -3, true, 0},
                        {0, 5, false, 0},   {-1, 5, false, -1},   {999, 5, false, 999}};
    auto* t = Bought<GET>("Transformator_Small");
    for (const Row& r : rows) {
        t->Health = r.health;
        EXPECT_EQ(t->Repair(r.value), r.repaired) << r.health;
        EXPECT_EQ(t->GetHealth(), r.after) << r.health;
    }
}

// A price of 1000 costs 50 per repair. For 1234 the 5 % is 61.7, of which 61 is charged, so 20000
// falls to 19939. A refused repair leaves both money and health alone, and a repair capped at 100
// still costs the full amount.
TEST_F(FlowTest, APaidRepairGivesFiveHealthForFivePercentOfThePriceTruncated) {
    SO_Build cheap;
    cheap.SetAssetName("Cheap");
    cheap.EnergyType = GM::EnergyType::Transformator;
    cheap.price = 1234;  // 5 % is 61.7: 61 is charged
    struct Row {
        const char* what;
        SO_Base* record;
        float money, health;
        bool repaired;
        float healthAfter, moneyAfter;
    };
    SO_Base* small = Catalog::Get("Transformator_Small");  // price 1000: 50
    const Row rows[] = {
        {"a repair", small, 20000, 50, true, 55, 19950},
        {"capped at 100", small, 20000, 97, true, 100, 19950},
        {"full health costs nothing", small, 20000, 100, false, 100, 20000},
        {"too little money", small, 49.9f, 50, false, 50, 49.9f},
        {"exactly the price", small, 50, 50, true, 55, 0},
        {"a fractional price is truncated", &cheap, 20000, 50, true, 55, 19939},
        {"it can buy back at most the price", &cheap, 61.7f, 50, true, 55, 0.7f},
        {"nothing at health 0", small, 20000, 0, false, 0, 20000},
        {"nothing while it explodes", small, 20000, 999, false, 999, 20000},
    };
    auto* t = Bought<GET>("Transformator_Small");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The price is read from the current record, so swapping the record is enough and the same
        // building serves for the whole table.
        t->build = r.record;
        GM::Money = r.money;
        t->Health = r.health;
        EXPECT_EQ(t->RepairForMoney(), r.repaired);
        EXPECT_FLOAT_EQ(t->Health, r.healthAfter);
        EXPECT_NEAR(GM::Money, r.moneyAfter, 1e-4f);
    }
    // The cheap record lives on this function's stack, so the building must not keep pointing to
    // it after the test ends.
    t->build = small;
}

// ---------------------------------------------------------------------------------------------------
// Explosion

TEST_F(FlowTest, AtHealthZeroTheBuildingExplodesAndIsGoneHalfASecondLater) {
    // Height 2 matters below: with the holder raised by 3, the explosion is expected at height 5.
    auto* t = Bought<GET>("Transformator_Small", {5, 2, 7});
    auto* neighbour = Bought<GET>("Transformator_Big", {20, 2, 7});
    Link(t, neighbour);
    // The template's explosion effect among the building's children, its holder moved and scaled.
    engine::Transform* holder = t->transform().Find("ExplosionPoint");
    ASSERT_NE(holder, nullptr);
    engine::GameObject* effects = holder->gameObject();
    // An offset and a scale unlike the defaults show that the explosion object takes over the
    // holder's place and size.
    effects->transform().SetLocalPosition({0, 3, 0});
    effects->transform().SetLocalScale(glm::vec3(2.0f));
    engine::GameObject* fire = effects->childObject(0);
    auto* particles = fire->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(particles, nullptr);
    EXPECT_FALSE(particles->isPlaying());
    Step();
    t->ReceiveEnergy(130);
    t->SendEnergy();
    ASSERT_TRUE(t->currentSign);
    // Both references outlive the building's own pointers and turn false once their objects are
    // destroyed.
    const engine::Ref<engine::GameObject> sign = t->currentSign;
    const engine::Ref<engine::GameObject> building = t->gameObject();

    t->Health = 0.1f;
    // With the 30 still waiting, 330 is in stock and 230 stays after the transfer. That is five
    // started steps over 20 %, a wear of 2.7, far more than the 0.1 health left.
    t->ReceiveEnergy(300);
    t->SendEnergy();  // wears below 0
    EXPECT_LT(t->Health, 0.0f);
    EXPECT_EQ(LastNotice(), "Small Transformer is overloaded") << "nothing more until the frame";
    // This frame starts the explosion: it marks the health, sends the error message and removes
    // the overload sign.
    Step();
    EXPECT_EQ(t->Health, GET::kExploding);
    EXPECT_EQ(LastNotice(), "Small Transformer was destroyed");
    EXPECT_EQ(Notification::SentLog().back().type, Notification::Type::Error);
    EXPECT_FALSE(t->currentSign);

    engine::GameObject* explosion = engine::FindGameObject("Explosion VFX-SFX");
    ASSERT_NE(explosion, nullptr);
    const auto* sound = explosion->GetComponent<engine::AudioSource>();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->clip == "SFX/Explosao/1" || sound->clip == "SFX/Explosao/2") << sound->clip;
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_FALSE(sound->loop);
    EXPECT_EQ(sound->spatialBlend, 1.0f);
    EXPECT_EQ(sound->rolloffMode, engine::AudioRolloffMode::Linear);
    EXPECT_EQ(sound->maxDistance, 250.0f);
    EXPECT_EQ(sound->dopplerLevel, 0.0f);
    // Were the effect still a child of the building, it would vanish with it after half a second.
    EXPECT_EQ(fire->parentObject(), explosion) << "the effect leaves the building";
    EXPECT_TRUE(particles->isPlaying());
    EXPECT_NEAR(glm::distance(explosion->transform().position(), glm::vec3(5, 5, 7)), 0.0f, 1e-4f);
    EXPECT_EQ(explosion->transform().localScale(), glm::vec3(2.0f));

    // Exploding: no damage, no repair, no second explosion.
    const size_t notices = Notices();
    // Repair refuses during an explosion; damage and a second Explode leave the marker value as it
    // is and send no further message.
    EXPECT_FALSE(t->Repair(50));
    t->DealDamage();
    t->Explode();
    EXPECT_EQ(t->Health, GET::kExploding);
    Step();
    EXPECT_EQ(Notices(), notices);

    // Gone half a second after the explosion, its links freed and its entry out of the list.
    Step(27);
    EXPECT_TRUE(building);
    Step(2);
    EXPECT_FALSE(building);
    EXPECT_FALSE(sign);
    EXPECT_EQ(GM::GameBuildings.size(), 1u);
    // The four inputs of the big transformer are free again, so the removal also undid the link on
    // the neighbour's side.
    EXPECT_EQ(neighbour->GetAvaliableInputCount(), 4);
    const engine::Ref<engine::GameObject> effect = explosion;
    // The 5 seconds run from the removal of the building. This reaches 298 of those 300 frames,
    // and the next three pass the end.
    Step(5 * 60 - 2);
    EXPECT_TRUE(effect);
    Step(3);
    EXPECT_FALSE(effect) << "the explosion object goes 5 s later";
}

// The explosion of a hidden building must still run to its end and remove it, only without a sound
// player.
TEST_F(FlowTest, ABuildingOnTheHiddenMapExplodesWithoutSound) {
    auto* t = Bought<GET>("Transformator_Small");
    t->builtMapIndex = 2;
    t->loadSaveGame = true;  // keeps its map, as a loaded valley building
    Step();
    // Confirms that the building really is hidden; otherwise the missing sound would prove
    // nothing.
    ASSERT_FALSE(t->childState);
    t->Explode();
    Step();
    EXPECT_EQ(t->Health, GET::kExploding);
    engine::GameObject* explosion = engine::FindGameObject("Explosion VFX-SFX");
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->GetComponent<engine::AudioSource>(), nullptr);
    EXPECT_EQ(explosion->transform().position(), glm::vec3(0.0f)) << "no particle system: it stays where it was made";
    const engine::Ref<engine::GameObject> building = t->gameObject();
    Step(31);
    EXPECT_FALSE(building);
}

// A direct write to the health field announces nothing, so the building has to notice by itself,
// within kSweepFrames frames at the latest.
TEST_F(FlowTest, HealthRunOutFromOutsideTheBuildingStillEndsInAnExplosion) {
    // Another subsystem writes the field directly, without Explode or damage.
    auto* t = Bought<GET>("Transformator_Small");
    // Some ordinary frames go by first, so the write meets a building that is already running.
    Step(3);
    t->Health = 0.0f;
    EXPECT_TRUE(StepUntil([&] { return t->Health == GET::kExploding; }, static_cast<int>(GET::kSweepFrames)));
}

// A plain save must return each value unchanged; the numbers chosen are exact in binary, so they
// can be compared for equality. The exploding marker is the exception and loads as 0.
TEST_F(FlowTest, ABuildingSavedWhileExplodingExplodesAgainWhenLoaded) {
    auto* t = Bought<GET>("Transformator_Small");
    t->TotalEnergyReceived = 12.5f;
    t->TotalEnergySent = 10.25f;
    t->EnergyReceived = 2.25f;
    t->AutoRepairEnabled = true;
    t->Health = 73.5f;
    std::vector<uint8_t> bytes = t->GetDataToSave();
    ASSERT_EQ(bytes.size(), 45u);
    auto* loaded = Bought<GET>("Transformator_Small", {10, 0, 0});
    // Reading from offset 0 returns 45, the full length of the saved block.
    EXPECT_EQ(loaded->LoadSavedData(bytes, 0), 45);
    EXPECT_EQ(loaded->TotalEnergyReceived, 12.5f);
    EXPECT_EQ(loaded->TotalEnergySent, 10.25f);
    EXPECT_EQ(loaded->EnergyReceived, 2.25f);
    EXPECT_EQ(loaded->Health, 73.5f);
    EXPECT_TRUE(loaded->AutoRepairEnabled);

    t->Health = GET::kExploding;
    bytes = t->GetDataToSave();
    loaded->LoadSavedData(bytes, 0);
    EXPECT_EQ(loaded->Health, 0.0f) << "not a building that can never be damaged nor removed";
    const engine::Ref<engine::GameObject> go = loaded->gameObject();
    // A loaded health of 0 starts a new explosion in the next frame, and the 30 frames of the half
    // second fit into the rest.
    Step(32);
    EXPECT_FALSE(go);
}

// ---------------------------------------------------------------------------------------------------
// Flood test

struct FloodCase {
    const char* what;
    int map;
    // When true, the building under test is itself a dam.
    bool dam;
    // Without a value no river controller is placed in the scene.
    std::optional<RiverController::FloodLevels> water;
    bool explodes;
};

TEST_F(FlowTest, TheRiverOrTheReservoirFrontDestroysValleyBuildingsButNeverTheDam) {
    using L = RiverController::FloodLevels;
    // The building stands at height 10, z 0.
    const FloodCase cases[] = {
        {"river 2 above the base", 2, false, L{12.0f, -1, 0}, true},
        {"river just under 2 above", 2, false, L{11.99f, -1, 0}, false},
        {"no river controller", 2, false, std::nullopt, false},
        {"the island never floods", 1, false, L{40.0f, -1, 0}, false},
        {"the dam never floods", 2, true, L{40.0f, 0, 50}, false},
        {"the burst wave's front passed it", 2, false, L{0.0f, 0, 0.5f, true}, true},
        {"the standing reservoir's front is beyond it", 2, false, L{0.0f, 0, 0.5f, false}, false},
        {"the burst wave's front behind it", 2, false, L{0.0f, 1, -0.5f, true}, false},
        {"upstream of where the wave set off", 2, false, L{0.0f, 0, 50.0f, true, 0.5f}, false},
        {"no dam: the front does not count", 2, false, L{0.0f, -1, 50}, false},
    };
    for (const FloodCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine::Reset();
        // Set before building, because the building takes the current map as its own, which is
        // checked below.
        GM::CurrentMapIndex = c.map;
        // Node attaches no catalogue record, so the outcome rests on position, map and building
        // type alone.
        GET* b = c.dam ? Node<BarragemTechnology>("Dam", 0, 1, {0, 10, 0}) : Node("T", 1, 1, {0, 10, 0});
        if (c.water) energytest::RiverAt(*c.water);
        Step(2);
        EXPECT_EQ(b->builtMapIndex, c.map);
        EXPECT_EQ(b->Health == GET::kExploding, c.explodes) << b->Health;
    }
}

TEST_F(FlowTest, AnExplodingBuildingIsNotFloodedAgain) {
    GM::CurrentMapIndex = 2;
    GET* b = Node("T", 1, 1, {0, 10, 0});
    // Both causes hold at once and go on holding, so each later frame would have a reason to
    // destroy the building again.
    energytest::RiverAt({50.0f, 0, 100.0f, true});
    Step();
    ASSERT_EQ(b->Health, GET::kExploding);
    const size_t notices = Notices();
    // Five frames are well within the half second, so the building still exists when its health is
    // read.
    Step(5);
    EXPECT_EQ(Notices(), notices);
    EXPECT_EQ(b->Health, GET::kExploding);
}

// ---------------------------------------------------------------------------------------------------
// Loop sound

TEST_F(FlowTest, AWorkingNodeHumsAndAnIdleOneIsSilent) {
    // The player is created in the first frame from the clip name, so the clip has to be set
    // before Step.
    auto* t = Bought<GET>("Transformator_Small");
    t->buildingAudioClip = "SFX/Loop/electric_hum";
    Link(t, Bought<GET>("Transformator_Big", {10, 0, 0}));
    Step();
    const engine::AudioSource* hum = t->audioSource.Get();
    ASSERT_NE(hum, nullptr);
    EXPECT_EQ(hum->gameObject(), t->gameObject());
    EXPECT_EQ(hum->clip, "SFX/Loop/electric_hum");
    EXPECT_TRUE(hum->loop);
    EXPECT_EQ(hum->spatialBlend, 1.0f);
    EXPECT_EQ(hum->rolloffMode, engine::AudioRolloffMode::Linear);
    EXPECT_EQ(hum->maxDistance, 50.0f);
    EXPECT_EQ(hum->dopplerLevel, 0.0f);
    EXPECT_FALSE(hum->isPlaying());

    // A transfer gives the node a capacity, and the next frame starts the hum because of it.
    t->ReceiveEnergy(50);
    t->SendEnergy();
    Step();
    EXPECT_TRUE(hum->isPlaying());
    // Nothing is waiting, so the capacity falls to 0 and the frame stops the sound.
    t->SendEnergy();  // idle
    Step();
    EXPECT_FALSE(hum->isPlaying());

    auto* silent = Bought<GET>("Transformator_Small", {20, 0, 0});
    silent->buildingAudioClip.clear();
    Step();
    EXPECT_FALSE(silent->audioSource) << "no clip, no player";
}

// A hum needs both work and a visible building. The first building is hidden after it was set up,
// the second is hidden from its first frame.
TEST_F(FlowTest, AHiddenBuildingDoesNotHum) {
    GM::CurrentMapIndex = 2;
    auto* t = Bought<GET>("Transformator_Small");
    t->buildingAudioClip = "SFX/Loop/electric_hum";
    Link(t, Bought<GET>("Transformator_Big", {10, 0, 0}));
    Step();
    GM::CurrentMapIndex = 1;  // the valley building is now hidden
    // The building still works while hidden, so its silence comes from the map and not from
    // idleness.
    t->ReceiveEnergy(50);
    t->SendEnergy();
    Step(2);
    EXPECT_FALSE(t->audioSource->isPlaying());

    // Built on the valley while the island is shown: its player is made hidden too.
    auto* later = Bought<GET>("Transformator_Small", {30, 0, 0});
    later->builtMapIndex = 2;
    later->loadSaveGame = true;  // keeps its map
    later->buildingAudioClip = "SFX/Loop/electric_hum";
    // Written directly so that the building counts as working without any transfer.
    later->capacity = 100;
    Step(2);
    ASSERT_TRUE(later->audioSource);
    EXPECT_FALSE(later->audioSource->enabled());
    EXPECT_FALSE(later->audioSource->isPlaying());

    // Showing the valley again is enough: the player made while hidden starts without a new
    // transfer.
    GM::CurrentMapIndex = 2;
    Step(2);
    EXPECT_TRUE(later->audioSource->isPlaying());
}

}  // namespace
