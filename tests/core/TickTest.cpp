/*
 * Pins down the order and timing of GameManager's tick routine, which goes through the building
 * list in three phases (produce, send, sell), one building a frame with a wait after each phase.
 * Fake buildings override the operations and only record who was called and in which frame. A case
 * lists its buildings, starts the manager, steps frames until enough calls are in, then compares
 * names and frame distances. Other cases change the list in mid-phase, hold the routine back with
 * the loading flag, or run a tick without frames.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/GenericResearch.h"
#include "maps/Heliporto.h"
#include "maps/LoadGame.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "support/GameTest.h"
#include "ui/OverviewHistory.h"

using GM = GameManager;

namespace {

// Frames a 0.33 s wait lasts at 60 frames a second.
constexpr int kWait = 20;

struct Call {
    std::string what;  // "<building>.<operation>"
    uint64_t frame;
};
// Shared by all the fakes and outside the engine's reach, so the fixture has to empty it before
// each case.
std::vector<Call> g_calls;

void Record(const std::string& id, const char* op) { g_calls.push_back({id + "." + op, engine::Time::frameCount()}); }

class FakeProducer : public GenericEnergyProducer {
    VI_COMPONENT(FakeProducer)
public:
    std::string id;
    std::function<void()> onProduce;
    void ProduceEnergy() override {
        // Recorded before the hook runs, so the building's own call precedes whatever the hook
        // sets off.
        Record(id, "produce");
        if (onProduce) onProduce();
    }
    void SendEnergy() override { Record(id, "send"); }
};

class FakeNode : public GenericEnergyTechnology {
    VI_COMPONENT(FakeNode)
public:
    std::string id;
    void SendEnergy() override { Record(id, "send"); }
};

class FakeCentral : public ElectricCentral {
    VI_COMPONENT(FakeCentral)
public:
    std::string id;
    void SendEnergy() override { Record(id, "send"); }
    void SellEnergy() override { Record(id, "sell"); }
};

// Leaves a dead entry in the building list when destroyed.
class Forgetful : public GenericEnergyProducer {
    VI_COMPONENT(Forgetful)
public:
    void OnDestroy() override {}
};

class TickTest : public GameTest {
protected:
    // The order matters: the engine's reset sets LoadingGame back to true, and while it is true
    // the routine calls no building. Clearing it first would leave the cases waiting in vain.
    void SetUp() override {
        GameTest::SetUp();
        g_calls.clear();
        LoadGame::LoadingGame = false;
    }

    template <class T>
    static T* Building(const std::string& id, bool list = true) {
        auto* b = engine::GameObject::Create(id)->AddComponent<T>();
        // Lets the helper take building types without an id as well; those record nothing but
        // still fill a place in the list.
        if constexpr (requires { b->id; }) b->id = id;
        if (list) GM::GameBuildings.emplace_back(b);
        return b;
    }
    static void StartGameManager() { engine::GameObject::Create("GameManager")->AddComponent<GameManager>(); }

    static std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (const Call& c : g_calls) out.push_back(c.what);
        return out;
    }
    // Meant for StepUntil, which looks after every frame. With one building visited a frame, it
    // stops right at the nth call, so whole lists of names can be compared.
    static bool CallsAtLeast(size_t n) { return g_calls.size() >= n; }
};

TEST_F(TickTest, PhasesInOrderOneBuildingPerFrame) {
    Building<FakeProducer>("P");
    Building<FakeNode>("N");
    Building<FakeCentral>("C");
    Building<GenericResearch>("R");
    Building<Heliporto>("H");
    const int n = 5;
    StartGameManager();

    ASSERT_TRUE(StepUntil([] { return CallsAtLeast(6); }));
    EXPECT_EQ(Names(), (std::vector<std::string>{"P.produce", "P.send", "N.send", "C.send", "C.sell", "P.produce"}));
    // With P produced at frame 0, the five buildings take frames 0 to 4 and the wait 20 more, so
    // sending starts at 25. The central, third in the list, sends at 27 and sells at 52, and P
    // produces again at 75.
    const auto at = [](size_t i) { return static_cast<int>(g_calls[i].frame); };
    EXPECT_EQ(at(1) - at(0), n + kWait) << "every building takes a frame, then 0.33 s";
    EXPECT_EQ(at(2) - at(1), 1);
    EXPECT_EQ(at(3) - at(2), 1);
    EXPECT_EQ(at(4) - at(1), n + kWait + 2) << "the central is third in the list";
    EXPECT_EQ(at(5) - at(0), 3 * (n + kWait)) << "a tick: three phases and three waits";
}

// Tests and benchmarks run a whole tick at once: the routine's calls, in the routine's order, with no frames.
TEST_F(TickTest, AWholeTickAtOnceMakesTheRoutinesCalls) {
    Building<FakeCentral>("C");
    Building<FakeProducer>("P");
    Building<Heliporto>("H");
    Building<FakeNode>("N");
    Building<FakeProducer>("Q");
    StartGameManager();
    // Stops as soon as the first tick is counted, before the second has called anything, so the
    // names held are those of exactly one tick.
    ASSERT_TRUE(StepUntil([] { return GM::completedTicks == 1; }));
    const std::vector<std::string> routine = Names();
    ASSERT_EQ(routine.size(), 7u) << "two productions, four transports, one sale";
    // Either way the tick ends by telling its listeners: the overview's history takes a sample.
    EXPECT_EQ(OverviewHistory::Day().size(), 1u);

    g_calls.clear();
    const uint64_t frame = engine::Time::frameCount();
    GM::RunWholeTick();
    EXPECT_EQ(Names(), routine);
    EXPECT_EQ(GM::completedTicks, 2u);
    EXPECT_EQ(OverviewHistory::Day().size(), 2u);
    for (const Call& c : g_calls) EXPECT_EQ(c.frame, frame) << c.what;
}

TEST_F(TickTest, NothingRunsWhileLoading) {
    LoadGame::LoadingGame = true;
    Building<FakeCentral>("C");
    Building<FakeProducer>("P");
    StartGameManager();
    Step(600);
    EXPECT_TRUE(g_calls.empty());

    LoadGame::LoadingGame = false;
    const auto released = engine::Time::frameCount();
    ASSERT_TRUE(StepUntil([] { return CallsAtLeast(1); }));
    EXPECT_EQ(g_calls[0].what, "P.produce");
    // One second is 60 frames, and the central, first in the list, uses up one more in the produce
    // phase without recording anything. The range leaves two frames of slack.
    const auto delay = g_calls[0].frame - released;
    EXPECT_TRUE(delay >= 61 && delay <= 63) << delay << " frames: one second, then the central's frame";
}

TEST_F(TickTest, EmptyListTickIsThreeWaits) {
    StartGameManager();
    Step(200);
    ASSERT_TRUE(g_calls.empty());

    // Bought at any moment, a building waits at most one empty tick for its first phase.
    const auto bought = engine::Time::frameCount();
    Building<FakeProducer>("P");
    // P makes two calls a tick, and the first may be a send if it was bought after the produce
    // phase. Five calls hold at least two productions either way.
    ASSERT_TRUE(StepUntil([] { return CallsAtLeast(5); }));
    EXPECT_LE(g_calls[0].frame - bought, 3u * kWait);
    std::vector<uint64_t> produced;
    for (const Call& c : g_calls)
        if (c.what == "P.produce") produced.push_back(c.frame);
    ASSERT_GE(produced.size(), 2u);
    EXPECT_EQ(produced[1] - produced[0], 3u * (1 + kWait)) << "three frames for the building, three waits";
}

TEST_F(TickTest, BuildingBoughtDuringAPhaseIsVisitedInIt) {
    auto* first = Building<FakeProducer>("A");
    Building<FakeProducer>("B");
    first->onProduce = [first] {
        // Cleared so that A buys only once; otherwise each later tick would add another building.
        first->onProduce = nullptr;
        Building<FakeProducer>("New");
    };
    StartGameManager();

    ASSERT_TRUE(StepUntil([] { return CallsAtLeast(4); }));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.produce", "B.produce", "New.produce", "A.send"}));
    EXPECT_EQ(g_calls[2].frame - g_calls[1].frame, 1u);
}

TEST_F(TickTest, BuildingDestroyedDuringAPhaseLeavesAndShiftsTheRest) {
    auto* first = Building<FakeProducer>("A");
    Building<FakeProducer>("B");
    Building<FakeProducer>("C");
    // A is at index 0 when it goes. B slides into index 0 and C into 1, the index visited next, so
    // B misses this produce phase but is back for sending.
    first->onProduce = [first] { engine::Destroy(first->gameObject()); };
    StartGameManager();

    ASSERT_TRUE(StepUntil([] { return CallsAtLeast(5); }));
    // A leaves at the end of its frame, so B moves to the index just visited and waits for the next phase.
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.produce", "C.produce", "B.send", "C.send", "B.produce"}));
    EXPECT_EQ(GM::GameBuildings.size(), 2u);
}

TEST_F(TickTest, DeadEntriesAreSkipped) {
    auto* dead = Building<Forgetful>("Dead");
    Building<FakeProducer>("P");
    // Forgetful's empty OnDestroy skips the removal from the list, so the entry stays and its
    // reference tests false.
    engine::DestroyImmediate(dead->gameObject());
    ASSERT_EQ(GM::GameBuildings.size(), 2u);
    ASSERT_FALSE(GM::GameBuildings[0]);
    StartGameManager();

    ASSERT_TRUE(StepUntil([] { return CallsAtLeast(3); }));
    EXPECT_EQ(Names(), (std::vector<std::string>{"P.produce", "P.send", "P.produce"}));
}

}  // namespace
