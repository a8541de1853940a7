/*
 * Runs coroutines on a host component frame by frame and checks when they resume, how nested ones
 * hand control back and when their frames are freed. The coroutines write into logs, flags and
 * counters that belong to the test starting them, so these must outlive the routine. The fixture
 * resets the engine before making its host, which lets tests expect absolute frame numbers, and
 * each step advances the clock by a sixtieth of a second. Freed frames show up in one global event
 * list, emptied during set-up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/Time.h"

using namespace engine;

namespace {

struct Host : Component {
    VI_COMPONENT(Host)
};

std::vector<std::string> g_events;

// Kept as a local of a coroutine, so the destructor's event proves that the coroutine's frame was
// destroyed, whether it ran to its end or was stopped while waiting.
struct Tracker {
    explicit Tracker(std::string n) : name(std::move(n)) {}
    ~Tracker() { g_events.push_back(name + " freed"); }
    std::string name;
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        g_events.clear();
        host = GameObject::Create("host")->AddComponent<Host>();
    }
    void TearDown() override { Engine::Reset(); }
    static void Step(int n = 1) {
        for (int i = 0; i < n; ++i) Engine::Frame(1.0 / 60.0);
    }
    Host* host = nullptr;
};

// At 60 frames a second 19 frames make 0.317 s and 20 make 0.333 s, so a wait of 0.33 s ends on
// the 20th frame.
Routine Timed(uint64_t* resumedFrame) {
    co_await WaitSeconds(0.33f);
    *resumedFrame = Time::frameCount();
}

Routine Steps(std::vector<std::string>* log) {
    log->push_back("begin");
    co_await NextFrame();
    log->push_back("after next frame");
    co_await EndOfFrame();
    log->push_back("end of frame");
    co_await WaitSeconds(0);
    log->push_back("after zero wait");
}

Routine Child(std::vector<std::string>* log, int depth) {
    log->push_back("child " + std::to_string(depth));
    co_await NextFrame();
    if (depth > 0) co_await Child(log, depth - 1);
    log->push_back("child done " + std::to_string(depth));
}

Routine Parent(std::vector<std::string>* log) {
    co_await Child(log, 1);
    log->push_back("parent resumed");
}

Routine Holder(bool* flag) {
    auto t = std::make_unique<Tracker>("frame");
    // The flag is read through its pointer at each poll, so the test can change it later. The
    // tracker lives across this wait and is freed after "condition met" is noted.
    co_await WaitUntil([flag] { return *flag; });
    g_events.push_back("condition met");
}

Routine Deep(int depth, int* reached) {
    if (depth == 0) {
        *reached = 1;
        co_return;
    }
    // No level waits for a frame, so the whole chain runs inside StartRoutine.
    co_await Deep(depth - 1, reached);
}

// Ramps through a callable that owns memory (a string): the ramp keeps its own copy.
Routine Ramped(float seconds, int stopAfter, std::vector<float>* ts, uint64_t* continuedOnFrame) {
    auto record = [ts, stopAfter, owned = std::string("owned by the callable")](float t) {
        // A dead or emptied copy of the callable would record -1 and fail the checks on the
        // values.
        ts->push_back(owned.empty() ? -1.0f : t);
        // The value just added counts: with stopAfter 3, calls one and two return true and the
        // third, with 3 < 3, returns false.
        return stopAfter == 0 || static_cast<int>(ts->size()) < stopAfter;
    };
    co_await Ramp(seconds, record);
    *continuedOnFrame = Time::frameCount();
}

Routine Thrower() {
    co_await NextFrame();
    throw std::runtime_error("boom");
}

}  // namespace

TEST_F(RoutineTest, WaitSecondsAtSixtyFramesResumesOnFrameTwentyEvenAfterHours) {
    uint64_t at = 0;
    host->StartRoutine(Timed(&at));
    Step(19);
    EXPECT_EQ(at, 0u);
    Step();
    EXPECT_EQ(at, 20u);
    // Hours later the double clock still lands on the same frame count.
    Step(60 * 60 * 60 * 2);
    uint64_t start = Time::frameCount();
    at = 0;
    host->StartRoutine(Timed(&at));
    Step(20);
    EXPECT_EQ(at, start + 20);
}

TEST_F(RoutineTest, WaitsResumeInTheirPhases) {
    std::vector<std::string> log;
    host->StartRoutine(Steps(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"})) << "a routine runs to its first wait when started";
    // One frame carries the routine through two waits, because the end-of-frame phase comes after
    // the next-frame phase of the same frame.
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "after next frame", "end of frame"}));
    Step();
    EXPECT_EQ(log.back(), "after zero wait") << "a zero wait resumes on the next frame, never the same";
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndBeforeTheParentContinues) {
    std::vector<std::string> log;
    RoutineHandle h = host->StartRoutine(Parent(&log));
    // The two children wait one frame each, one after the other, so four steps leave room.
    Step(4);
    EXPECT_EQ(log, (std::vector<std::string>{"child 1", "child 0", "child done 0", "child done 1", "parent resumed"}));
    EXPECT_FALSE(h.IsRunning());
    int reached = 0;
    host->StartRoutine(Deep(20000, &reached));  // deep nesting does not grow the native stack
    EXPECT_EQ(reached, 1);
}

TEST_F(RoutineTest, StoppingFreesTheFrameForEveryWayItCanStop) {
    bool flag = false;
    // Destroying the host object.
    host->StartRoutine(Holder(&flag));
    Destroy(host->gameObject());
    // Destroy takes effect when a frame runs, hence this step; host must not be used afterwards.
    // The other ways of stopping below free the frame without one.
    Step();
    // Deactivating the host object.
    Host* h2 = GameObject::Create("h2")->AddComponent<Host>();
    h2->StartRoutine(Holder(&flag));
    h2->gameObject()->SetActive(false);
    // Stopping by handle and stopping all.
    Host* h3 = GameObject::Create("h3")->AddComponent<Host>();
    h3->StartRoutine(Holder(&flag)).Stop();
    h3->StartRoutine(Holder(&flag));
    h3->StopAllRoutines();
    // The flag is still false, so no "condition met" may stand between the four events.
    EXPECT_EQ(g_events, (std::vector<std::string>(4, "frame freed")));
    EXPECT_EQ(RunningRoutineCount(), 0u);
    // Disabling the component alone keeps its routines, like the engine the game was made for.
    h3->StartRoutine(Holder(&flag));
    h3->SetEnabled(false);
    flag = true;
    Step();
    EXPECT_EQ(g_events.back(), "frame freed");
    EXPECT_EQ(g_events[g_events.size() - 2], "condition met");
    // Inactive hosts do not start routines.
    EXPECT_FALSE(h2->StartRoutine(Holder(&flag)));
}

TEST_F(RoutineTest, ResumeInStartOrderAndExceptionsStopOnlyTheirRoutine) {
    std::vector<std::string> log;
    std::vector<uint64_t> at(3, 0);
    host->StartRoutine(Timed(&at[0]));
    Step(5);
    host->StartRoutine(Timed(&at[1]));
    host->StartRoutine(Thrower());
    // The second routine started after frame 5 and so ends on 5 + 20 = 25. The thrower fails long
    // before that, and both timed routines must still finish.
    Step(40);
    EXPECT_EQ(at[0], 20u);
    EXPECT_EQ(at[1], 25u);
    EXPECT_EQ(RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, RampGoesFromZeroToExactlyOneOnceAFrameThenTheCallerContinues) {
    struct Case {
        const char* name;
        float seconds;
        int stopAfter;  // the call that returns false (0: none)
        // A call at the start plus one a frame: 0.25 s is 15 frames, so 16 calls. The maximum
        // allows one more for rounding in the clock.
        size_t minCalls, maxCalls;
        bool endsAtOne;
    };
    const Case cases[] = {
        {"a quarter second", 0.25f, 0, 16, 17, true},
        {"a third of a second", 1.0f / 3.0f, 0, 21, 22, true},
        {"one second", 1.0f, 0, 61, 62, true},
        {"zero seconds: the end at once", 0.0f, 0, 1, 1, true},
        {"apply says stop on its third call", 1.0f, 3, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> ts;
        uint64_t continued = 0;
        const uint64_t start = Time::frameCount();
        host->StartRoutine(Ramped(c.seconds, c.stopAfter, &ts, &continued));
        ASSERT_FALSE(ts.empty()) << "the first call comes at once";
        EXPECT_EQ(ts.front(), c.seconds > 0.0f ? 0.0f : 1.0f);
        size_t frames = 0;
        // Zero means "not continued yet". The zero-second case continues in its starting frame, so
        // it must not come first in the table: there the frame count would still be 0. The cap of
        // 200 ends the loop if a ramp hangs.
        while (continued == 0 && frames < 200) {
            const size_t before = ts.size();
            Step();
            ++frames;
            EXPECT_EQ(ts.size(), before + 1) << "one call a frame";
        }
        ASSERT_NE(continued, 0u);
        // The first call falls in the starting frame, so 16 calls end on start + 15, and a single
        // call on start itself.
        EXPECT_EQ(continued, start + ts.size() - 1) << "the caller continues in the frame of the last call";
        EXPECT_GE(ts.size(), c.minCalls);
        EXPECT_LE(ts.size(), c.maxCalls);
        for (size_t i = 1; i < ts.size(); ++i) EXPECT_GT(ts[i], ts[i - 1]);
        // Compared exactly on purpose: a ramp that runs out must hand over 1 itself, not a value
        // close to it.
        EXPECT_EQ(ts.back() == 1.0f, c.endsAtOne);
        EXPECT_EQ(RunningRoutineCount(), 0u);
    }
}
