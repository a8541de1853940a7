/*
 * Drives the engine frame by frame and compares the hooks that ran, in order, with exact lists.
 * Probe components append "id.Hook" entries to one shared log; a test builds objects, advances
 * time with Step, then reads the log directly or through Updated, which reduces it to the ids that
 * updated and empties it. Leftover entries would fail the next comparison, so tests clear the log
 * or discard an Updated result after their setup frames. Sleepers build on the same probe to show
 * in which frame, and at which place among the others, a woken component updates.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"

using namespace engine;

namespace {

// Shared by all probes, in call order, so one list also shows how the hooks of different objects
// interleave.
std::vector<std::string> g_log;

class Probe : public Component {
    VI_COMPONENT(Probe)
public:
    std::string id = "p";
    void Awake() override { g_log.push_back(id + ".Awake"); }
    void OnEnable() override { g_log.push_back(id + ".OnEnable"); }
    void Start() override { g_log.push_back(id + ".Start"); }
    void Update() override { g_log.push_back(id + ".Update"); }
    void LateUpdate() override { g_log.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_log.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(id + ".OnDestroy"); }
};

// Logs nothing, so handle and lookup tests can attach it without adding entries to the log.
class Quiet : public Component {
    VI_COMPONENT(Quiet)
};

class EngineTest : public ::testing::Test {
protected:
    // The log is cleared after the reset, so hooks that run while old objects are torn down cannot
    // leak into the test.
    void SetUp() override {
        Engine::Reset();
        g_log.clear();
    }
    void TearDown() override { Engine::Reset(); }
    // Tests count frames, not seconds: the time step is fixed and each call to Frame is one full
    // pass, including the deferred destruction at its end.
    static void Step(int n = 1) {
        for (int i = 0; i < n; ++i) Engine::Frame(1.0 / 60.0);
    }
};

// Restoring the active flag is what triggers Awake and OnEnable, so on an object active in its
// hierarchy both are logged before this returns, under the given id instead of the default "p".
// Under an inactive parent they wait for the parent. Use it on objects without other live probes:
// switching the object off and on would run their OnDisable and OnEnable too.
template <class T = Probe>
T* AddProbe(GameObject* go, std::string id) {
    // Set the id before the hooks run: make the object dormant while adding.
    bool was = go->activeSelf();
    go->SetActive(false);
    auto* p = go->AddComponent<T>();
    p->id = std::move(id);
    go->SetActive(was);
    return p;
}

// A probe that sleeps until woken; `onUpdate` runs inside its Update.
class Sleeper : public Probe {
    VI_COMPONENT(Sleeper)
public:
    // Set in the constructor so that the mode is already in place when the component first becomes
    // active.
    Sleeper() { SetUpdateMode(UpdateMode::WhenWoken); }
    std::function<void()> onUpdate;
    // The entry is logged before the callback runs, so anything the callback causes to be logged
    // comes after it.
    void Update() override {
        Probe::Update();
        if (onUpdate) onUpdate();
    }
};
// A distinct type derived from Sleeper, needed to tell waking one type from waking a base type
// with its derived classes.
class OtherSleeper : public Sleeper {
    VI_COMPONENT(OtherSleeper)
};

// The Update entries of the log since the last call, without the suffix ("a", "s", …).
std::vector<std::string> Updated() {
    // The dot in the suffix matters: "a.LateUpdate" does not end in ".Update" and is skipped,
    // while "a.Update" loses its last 7 characters and becomes "a".
    std::vector<std::string> out;
    for (const std::string& e : g_log)
        if (e.ends_with(".Update")) out.push_back(e.substr(0, e.size() - 7));
    // Drops every entry, not just the updates, so Awake or OnDisable lines must be checked before
    // calling this.
    g_log.clear();
    return out;
}
using Names = std::vector<std::string>;

}  // namespace

TEST_F(EngineTest, LifecycleRunsInOrderAndDestroyIsDeferred) {
    GameObject* go = GameObject::Create("A");
    AddProbe(go, "a");
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    g_log.clear();
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    g_log.clear();
    // The handle does not keep the object alive; it turns null once the object is really gone.
    Ref<GameObject> ref(go);
    Destroy(go);
    EXPECT_TRUE(ref) << "destroy waits for the end of the frame";
    EXPECT_TRUE(go->IsBeingDestroyed());
    // The doomed object still gets its whole frame, Update and LateUpdate included, before
    // OnDisable and OnDestroy. Start is absent because it ran in the first frame.
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(EngineTest, InactiveObjectsWakeOnFirstActivationAndStartOnce) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", &parent->transform());
    // Deactivated before the probe is added, so the SetActive(true) inside AddProbe restores the
    // child's own flag without making it active in the hierarchy.
    parent->SetActive(false);
    auto* p = AddProbe(child, "c");
    EXPECT_TRUE(g_log.empty()) << "no hook runs in an inactive hierarchy";
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    Step();
    EXPECT_TRUE(g_log.empty());
    parent->SetActive(true);
    Step();
    // Off and on without a frame in between: OnDisable and OnEnable still both run, while Awake
    // and Start are not repeated.
    parent->SetActive(false);
    parent->SetActive(true);
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update", "c.LateUpdate",
                                               "c.OnDisable", "c.OnEnable", "c.Update", "c.LateUpdate"}));
    g_log.clear();
    p->SetEnabled(false);
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.OnDisable"}));
}

TEST_F(EngineTest, HandlesGoNullAndReusedSlotsDoNotAlias) {
    GameObject* a = GameObject::Create("A");
    Quiet* q = a->AddComponent<Quiet>();
    Ref<GameObject> ra(a);
    Ref<Quiet> rq(q);
    // Read before the destruction, since the raw pointer must not be used afterwards.
    uint32_t slot = a->SlotIndex();
    DestroyImmediate(a);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rq);
    // New objects take freed slots; the old handles must stay null.
    std::vector<GameObject*> fresh;
    bool reused = false;
    for (int i = 0; i < 4; ++i) {
        fresh.push_back(GameObject::Create("B"));
        reused |= fresh.back()->SlotIndex() == slot;
    }
    // Without a reused slot the null checks below would prove nothing about aliasing.
    EXPECT_TRUE(reused);
    EXPECT_EQ(ra.Get(), nullptr);
    EXPECT_EQ(rq.Get(), nullptr);
    Ref<Component> generic(fresh[0]->AddComponent<Quiet>());
    EXPECT_EQ(RefCast<Quiet>(generic).Get(), fresh[0]->GetComponent<Quiet>());
}

TEST_F(EngineTest, LookupsByTypeTagNameAndPath) {
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", &root->transform());
    GameObject* b = GameObject::Create("B", &a->transform());
    b->SetTag("Terrain");
    b->AddComponent<Quiet>();
    GameObject* hidden = GameObject::Create("Hidden", &root->transform());
    hidden->AddComponent<Quiet>();
    // From here on the default searches count one Quiet and those passing true count two.
    // Searching by name also skips the inactive object, but Find and GetChild on a transform still
    // reach it.
    hidden->SetActive(false);

    EXPECT_EQ(root->GetComponentsInChildren<Quiet>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Quiet>(true).size(), 2u);
    EXPECT_EQ(FindObjectsOfType<Quiet>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Quiet>(true).size(), 2u);
    EXPECT_EQ(FindWithTag("Terrain"), b);
    EXPECT_EQ(FindGameObject("B"), b);
    EXPECT_EQ(FindGameObject("Root/A/B"), b);
    EXPECT_EQ(FindGameObject("Hidden"), nullptr);
    EXPECT_EQ(root->transform().Find("Hidden")->gameObject(), hidden);
    EXPECT_EQ(root->transform().GetChild(1)->gameObject(), hidden);
    // The search begins at the object itself: neither A nor Root has a Quiet, so the match is B's
    // own.
    EXPECT_EQ(b->GetComponentInParent<Quiet>(), b->GetComponent<Quiet>());
    EXPECT_EQ(b->transform().Path(), "Root/A/B");
}

TEST_F(EngineTest, SetParentKeepsWorldPoseOrLocalValues) {
    GameObject* p = GameObject::Create("P");
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetEulerAngles({0, 90, 0});
    p->transform().SetLocalScale({2, 2, 2});
    GameObject* c = GameObject::Create("C");
    c->transform().SetPosition({10, 0, 5});

    // The child lies 5 along world +Z from the parent. Undoing the 90 degree turn gives -5 on
    // local X, and the parent's scale of 2 halves that to -2.5.
    c->transform().SetParent(&p->transform(), true);
    glm::vec3 w = c->transform().position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.z, 5, 1e-4);
    glm::vec3 l = c->transform().localPosition();
    EXPECT_NEAR(l.x, -2.5f, 1e-4) << "+Z of the world is -X of a parent turned 90 degrees, at half scale";

    GameObject* d = GameObject::Create("D");
    d->transform().SetLocalPosition({1, 0, 0});
    // Keeping local values works the other way: (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0,
    // -2) and moved by the parent's position to (10, 0, -2).
    d->transform().SetParent(&p->transform(), false);
    glm::vec3 dw = d->transform().position();
    EXPECT_NEAR(dw.x, 10, 1e-4);
    EXPECT_NEAR(dw.z, -2, 1e-4);

    // Moving the parent moves the child.
    p->transform().SetPosition({0, 0, 0});
    EXPECT_NEAR(c->transform().position().x, 0, 1e-4);
    EXPECT_NEAR(c->transform().eulerAngles().y, 0, 1e-3) << "world rotation kept";
    EXPECT_NEAR(d->transform().eulerAngles().y, 90, 1e-3) << "local rotation kept";
}

TEST_F(EngineTest, ComponentsAddedDuringUpdateStartNextFrame) {
    struct Spawner : Component {
        VI_COMPONENT(Spawner)
        int frames = 0;
        void Update() override {
            // The counter limits this to the first update; otherwise each frame would spawn
            // another probe and the second log would not match.
            if (frames++ == 0) AddProbe(GameObject::Create("late"), "late");
        }
    };
    GameObject::Create("S")->AddComponent<Spawner>();
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"late.Awake", "late.OnEnable"})) << "LateUpdate waits for Start too";
    g_log.clear();
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

// --- Components that sleep until woken ---

TEST_F(EngineTest, ASleeperRunsAfterStartAndWhenWokenInItsPlaceAmongTheOthers) {
    AddProbe(GameObject::Create("A"), "a");
    Sleeper* s = AddProbe<Sleeper>(GameObject::Create("S"), "s");
    AddProbe(GameObject::Create("B"), "b");
    Step();
    EXPECT_EQ(Updated(), (Names{"a", "s", "b"})) << "once after it starts";
    Step(3);
    EXPECT_EQ(Updated(), (Names{"a", "b", "a", "b", "a", "b"}));
    s->Wake();
    s->Wake();  // twice is once
    Step();
    EXPECT_EQ(Updated(), (Names{"a", "s", "b"}));
    Step();
    EXPECT_EQ(Updated(), (Names{"a", "b"}));
    // Counts the components that updated, not those that exist: the sleeping one is left out.
    EXPECT_EQ(UpdatedInLastPass(), 2u);

    s->SetUpdateMode(UpdateMode::EveryFrame);
    Step(2);
    EXPECT_EQ(Updated(), (Names{"a", "s", "b", "a", "s", "b"}));
    s->SetUpdateMode(UpdateMode::WhenWoken);
    Step(2);
    EXPECT_EQ(Updated(), (Names{"a", "b", "a", "b"}));
}

TEST_F(EngineTest, AWakeFromInsideTheUpdatePassCountsForTheNextFrame) {
    Sleeper* before = AddProbe<Sleeper>(GameObject::Create("S1"), "s1");
    Sleeper* waker = AddProbe<Sleeper>(GameObject::Create("W"), "w");
    // With s1 at 0 and w at 1, the fillers take places 2 to 71 and s2 lands at 72, far behind the
    // waker.
    for (int i = 0; i < 70; ++i) AddProbe<Sleeper>(GameObject::Create("F"), "f");  // s2 further down the list
    Sleeper* after = AddProbe<Sleeper>(GameObject::Create("S2"), "s2");
    Step();
    Updated();
    // The waker wakes the sleeper after it and itself, destroys the one before it (a hole: the list is
    // compacted at the end of this pass, and the wakes must move with their components) and adds one.
    int frames = 0;
    // The waker wakes itself and so runs again in the next frame; the counter keeps that second
    // run from destroying and spawning once more. Although s2 comes later in the list, its wake
    // does not count in the current pass, so this frame logs just "w".
    waker->onUpdate = [&] {
        if (frames++ > 0) return;
        DestroyImmediate(before);
        before = AddProbe<Sleeper>(GameObject::Create("S3"), "s3");  // listed during the pass
        after->Wake();
        waker->Wake();
    };
    waker->Wake();
    Step();
    EXPECT_EQ(Updated(), (Names{"w"}));
    Step();
    EXPECT_EQ(Updated(), (Names{"w", "s2", "s3"})) << "the wakes (and the new one's start), in list order";
    Step();
    EXPECT_EQ(Updated(), Names{});
    after->Wake();
    Step();
    EXPECT_EQ(Updated(), (Names{"s2"}));
}

TEST_F(EngineTest, KeepAwakeUpdatesEveryFrameUntilItIsSwitchedOff) {
    Sleeper* s = AddProbe<Sleeper>(GameObject::Create("S"), "s");
    Step();
    Updated();
    s->KeepAwake(true);
    Step(3);
    EXPECT_EQ(Updated(), (Names{"s", "s", "s"}));
    s->KeepAwake(false);
    Step(3);
    EXPECT_EQ(Updated(), Names{});
    s->Wake();  // a wake still counts when keep-awake goes off after it
    s->KeepAwake(true);
    s->KeepAwake(false);
    Step(2);
    EXPECT_EQ(Updated(), (Names{"s"}));
    // Switched off from its own Update (as a component does when its work is done): no further frame.
    s->KeepAwake(true);
    Step(2);
    Updated();
    // The frame in which the callback runs is the last one: three steps give a single update.
    s->onUpdate = [s] { s->KeepAwake(false); };
    Step(3);
    EXPECT_EQ(Updated(), (Names{"s"}));
}

TEST_F(EngineTest, TheSweepUpdatesEverySleeperOnceEveryIntervalSpreadOverTheFrames) {
    std::vector<Sleeper*> sleepers;
    for (int i = 0; i < 8; ++i) {
        sleepers.push_back(AddProbe<Sleeper>(GameObject::Create("S"), fmt::format("s{}", i)));
        // Over 16 frames an interval of 4 gives 16 / 4 = 4 updates and an interval of 8 gives 2.
        // Four sleepers spread over 4 frames take one turn per frame, and four over 8 at most one,
        // hence the limit of 2 per frame.
        sleepers.back()->SetSweepFrames(i < 4 ? 4 : 8);
    }
    AddProbe<Sleeper>(GameObject::Create("N"), "never");  // no sweep
    Step();
    Updated();
    std::map<std::string, int> runs;
    for (int f = 0; f < 16; ++f) {
        Step();
        const Names frame = Updated();
        EXPECT_LE(frame.size(), 2u) << "frame " << f << ": the sweep is spread";
        for (const std::string& n : frame) ++runs[n];
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(runs[fmt::format("s{}", i)], i < 4 ? 4 : 2) << i;
    EXPECT_EQ(runs.count("never"), 0u);

    // A destroyed swept sleeper leaves its bucket; an inactive one is not swept.
    Destroy(sleepers[0]->gameObject());
    // Three ways of leaving the sweep are covered together: destroyed, inactive and interval set
    // to 0. That leaves s3 alone in the group with interval 4.
    sleepers[1]->gameObject()->SetActive(false);
    sleepers[2]->SetSweepFrames(0);
    runs.clear();
    std::vector<int> s3;  // frames in which the one left of the first interval ran
    for (int f = 0; f < 16; ++f) {
        Step();
        for (const std::string& n : Updated()) {
            ++runs[n];
            if (n == "s3") s3.push_back(f);
        }
    }
    EXPECT_EQ(runs.count("s0"), 0u);
    EXPECT_EQ(runs.count("s1"), 0u);
    EXPECT_EQ(runs.count("s2"), 0u);
    ASSERT_FALSE(s3.empty());
    EXPECT_LT(s3.front(), 4);
    for (size_t i = 1; i < s3.size(); ++i) EXPECT_LE(s3[i] - s3[i - 1], 4) << "still at least every 4 frames";
    EXPECT_LE(s3.size(), 6u) << "four sweeps, and a wake for each removal that moved it in the sweep";

    // A removal just before a member's turn moves the last member to a turn that has just passed: it must
    // not wait longer than its interval all the same.
    std::vector<Sleeper*> five;
    for (int i = 0; i < 5; ++i) {
        five.push_back(AddProbe<Sleeper>(GameObject::Create("P"), fmt::format("p{}", i)));
        five.back()->SetSweepFrames(5);
    }
    // Each call empties the log, so it answers for the frames stepped since the previous call.
    const auto ran = [](const char* id) {
        const Names frame = Updated();
        return std::find(frame.begin(), frame.end(), id) != frame.end();
    };
    Step();
    Updated();
    int guard = 0;
    // Aligns the test with p4's turn, giving up after 10 frames so that a sweep that never reaches
    // it cannot hang the test.
    do Step(); while (!ran("p4") && ++guard < 10);
    // Counting p4's update as frame 0, these are frames 1 to 3. The removal comes before frame 4,
    // and p4 must then run in frame 4 or 5 to keep its interval of 5.
    Step(3);
    Updated();
    DestroyImmediate(five[0]);
    Step();
    const bool first = ran("p4");
    Step();
    EXPECT_TRUE(first || ran("p4")) << "p4 within 5 frames of its last update";
}

TEST_F(EngineTest, SleepersAreDestroyedAndDeactivatedLikeAnyComponent) {
    struct Row {
        const char* what;
        bool wokenFirst;
        std::function<void(Sleeper*)> act;
        // LateUpdate entries are filtered out before the comparison, so rows list just the other
        // hooks.
        Names hooks;  // after the frame that follows act
    };
    // Deferred destruction leaves a woken sleeper its update in that frame, while immediate
    // destruction, deactivation and disabling take effect before the pass and cancel it.
    const Row rows[] = {
        {"destroyed asleep", false, [](Sleeper* s) { Destroy(s->gameObject()); }, {"s.OnDisable", "s.OnDestroy"}},
        {"destroyed awake", true, [](Sleeper* s) { Destroy(s->gameObject()); },
         {"s.Update", "s.OnDisable", "s.OnDestroy"}},
        {"destroyed at once, awake", true, [](Sleeper* s) { DestroyImmediate(s); }, {"s.OnDisable", "s.OnDestroy"}},
        {"deactivated awake", true, [](Sleeper* s) { s->gameObject()->SetActive(false); }, {"s.OnDisable"}},
        {"disabled asleep", false, [](Sleeper* s) { s->SetEnabled(false); }, {"s.OnDisable"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The fixture resets once per test, so each row has to start from an empty engine itself.
        Engine::Reset();
        g_log.clear();
        AddProbe(GameObject::Create("A"), "a");
        Sleeper* s = AddProbe<Sleeper>(GameObject::Create("S"), "s");
        Step();
        g_log.clear();
        if (r.wokenFirst) s->Wake();
        // Taken before the action, which may free the sleeper; afterwards it tells whether there
        // is anything left to bring back.
        Ref<Sleeper> alive(s);
        r.act(s);
        Step();
        Names hooks;
        for (const std::string& e : g_log)
            if (e.starts_with("s.") && e != "s.LateUpdate") hooks.push_back(e);
        EXPECT_EQ(hooks, r.hooks);
        g_log.clear();
        WakeAllSleepers();
        Step(4);
        EXPECT_EQ(Updated(), (Names{"a", "a", "a", "a"})) << "no update while gone or inactive";
        if (!alive) continue;
        alive->Wake();  // ignored while inactive or disabled: coming back wakes it
        Step();
        Updated();
        // Rows differ in which of the two flags was cleared, so both are set.
        alive->gameObject()->SetActive(true);
        alive->SetEnabled(true);
        Step(2);
        EXPECT_EQ(Updated(), (Names{"a", "s", "a"})) << "once after coming back, then asleep";
    }
}

TEST_F(EngineTest, WakeAllWakesTheSleepersOfOneKindOrEveryOne) {
    AddProbe(GameObject::Create("A"), "a");
    AddProbe<Sleeper>(GameObject::Create("S"), "s");
    AddProbe<OtherSleeper>(GameObject::Create("O"), "o");
    Step();
    Updated();
    // OtherSleeper derives from Sleeper, not the reverse, so s stays asleep here.
    WakeAll<OtherSleeper>();
    Step();
    EXPECT_EQ(Updated(), (Names{"a", "o"}));
    WakeAll<Sleeper>();  // derived classes too
    Step();
    EXPECT_EQ(Updated(), (Names{"a", "s", "o"}));
    // The second frame logs just "a": waking everything is good for one update, like a single
    // wake.
    WakeAllSleepers();
    Step(2);
    EXPECT_EQ(Updated(), (Names{"a", "s", "o", "a"}));
}
