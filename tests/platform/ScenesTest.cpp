/*
 * Runs scene loads, unloads and change notices through whole engine frames and checks what game
 * code would see after each one. The fixture resets the engine and points it at a small content
 * folder. Tests then start an operation, step frames until it is done and compare root names, live
 * object counts and logged errors. SceneMarker, a component placed in the scene files, counts its
 * awakes and destroys and enters the scene service while enabled, which shows when a scene's
 * objects really come and go. The last tests record the notices sent to subscribers and compare
 * their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/SceneServices.h"
#include "platform/Scenes.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Scene list of tests/data/content: 0 small, 1 big (8 roots of 2 objects), 2 broken, 3 missing, 4 refs.
constexpr int kSmall = 0, kBig = 1, kBroken = 2, kMissing = 3, kRefs = 4;

// Probe component carried by the test scenes. The counters are static so they outlive the objects
// they count, and an object destroyed with its scene still shows up in destroys.
class SceneMarker : public Component {
    VI_COMPONENT(SceneMarker)
public:
    std::string id;
    Ref<GameObject> link;

    static int awakes;
    static int destroys;
    static void ResetCounts() { awakes = destroys = 0; }

    // The names given here are the field names in the scene files: a non-string "id" is what makes
    // the broken scene fail to load.
    void Reflect(FieldVisitor& v) override {
        Component::Reflect(v);
        v("id", id);
        v("link", link);
    }
    void Awake() override { ++awakes; }
    void OnEnable() override { SceneService<SceneMarker>::Enter(this); }
    void OnDisable() override { SceneService<SceneMarker>::Leave(this); }
    void OnDestroy() override { ++destroys; }
    // Searches the service, not the object tree, so a marker that is disabled or gone gives null
    // even if its id matches.
    static SceneMarker* WithId(const std::string& id) {
        return SceneService<SceneMarker>::Find([&](const SceneMarker& m) { return m.id == id; });
    }
};
int SceneMarker::awakes = 0;
int SceneMarker::destroys = 0;
// Tests compare exact totals such as 3 + 8 awakes, so counts from an earlier test in the same
// process must not carry over.
VI_STATIC_RESET(SceneMarker::ResetCounts);
VI_REGISTER_COMPONENT(SceneMarker);

// Waits for a load the way game code does: a routine polling the operation.
class LoadWaiter : public Component {
    VI_COMPONENT(LoadWaiter)
public:
    // A copy of the test's handle. Copies follow the same load; otherwise the routine would not
    // see it finish.
    AsyncOperation op;
    bool finished = false;
    // Static with an explicit pointer: self is copied into the coroutine and captured by value, so
    // both stay usable across the suspended frames.
    static Routine Wait(LoadWaiter* self) {
        co_await WaitUntil([self] { return self->op.isDone(); });
        self->finished = true;
    }
};

class ScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes first and the root after it, the same order ResetDropsLoadsInProgress uses
        // when it resets in mid-test.
        Engine::Reset();
        Resources::SetRoot(VOLTISLE_SOURCE_DIR "/tests/data/content");
    }
    void TearDown() override {
        Engine::Reset();
    }
    static void Step(int n = 1) {
        for (int i = 0; i < n; ++i) Engine::Frame(1.0 / 60.0);
    }
    // Steps until the operation is done; the progress seen after each frame.
    static std::vector<float> Run(const AsyncOperation& op) {
        std::vector<float> seen;
        // The limit of 1000 frames turns a load that hangs into a failed check instead of an
        // endless test, so callers still have to check isDone(). An operation that is already done
        // steps no frame and returns an empty list.
        for (int i = 0; i < 1000 && !op.isDone(); ++i) {
            Step();
            seen.push_back(op.progress());
        }
        return seen;
    }
    static std::vector<std::string> RootNames() {
        std::vector<std::string> out;
        for (GameObject* g : AllRootObjects()) out.push_back(g->name());
        return out;
    }

    LogCapture log_{LogLevel::Error};
    // Bound to a member of log_, so log_ has to be declared before it. Tests clear it to look at
    // one step's messages alone.
    std::vector<std::string>& errors = log_.lines;
};

}  // namespace

TEST_F(ScenesTest, AsyncLoadSpreadsOverFramesAndEndsAtOne) {
    // The big scene has 8 roots of 2 objects, 16 in all, so at 4 per frame it cannot be built
    // within one frame.
    SceneManager::SetObjectsPerFrame(4);
    auto* waiter = GameObject::Create("Waiter")->AddComponent<LoadWaiter>();
    AsyncOperation op = SceneManager::LoadSceneAsync(kBig, LoadSceneMode::Additive);
    waiter->op = op;
    waiter->StartRoutine(LoadWaiter::Wait(waiter));

    std::vector<float> seen;
    while (!op.isDone() && seen.size() < 1000) {
        // Nothing of the scene is visible or awake before it is done.
        EXPECT_EQ(FindGameObject("Block0"), nullptr);
        EXPECT_TRUE(FindObjectsOfType<SceneMarker>(true).empty());
        EXPECT_FALSE(SceneManager::IsLoaded(kBig));
        EXPECT_EQ(SceneMarker::awakes, 0);
        Step();
        seen.push_back(op.progress());
    }
    ASSERT_TRUE(op.isDone());
    EXPECT_FALSE(op.failed());
    // No frame is stepped after the one that completes the load, so the routine must have seen
    // isDone() in that same frame.
    EXPECT_TRUE(waiter->finished);
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Spread over frames: some frames ended part way, none above 0.9 before the end.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.0f && p < 0.9f; }));
    // The last entry is left out because it is the 1.0 of the finishing frame.
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end() - 1, [](float p) { return p <= 0.9f; }));

    Scene big = SceneManager::GetSceneByBuildIndex(kBig);
    EXPECT_TRUE(big.isLoaded());
    EXPECT_EQ(big.name(), "big");
    EXPECT_EQ(big.rootCount(), 8);
    EXPECT_EQ(op.scene(), big);
    EXPECT_NE(FindGameObject("Block7/Part"), nullptr);
    EXPECT_EQ(SceneMarker::awakes, 8);
    EXPECT_EQ(SceneManager::GetActiveScene().handle(), 0);  // additive loads leave the active scene alone
}

TEST_F(ScenesTest, AdditiveKeepsOtherScenesAndSingleReplacesThem) {
    GameObject::Create("Before");
    Run(SceneManager::LoadSceneAsync(kSmall, LoadSceneMode::Additive));
    Run(SceneManager::LoadSceneAsync(kRefs, LoadSceneMode::Additive));
    EXPECT_TRUE(SceneManager::IsLoaded(kSmall));
    EXPECT_TRUE(SceneManager::IsLoaded(kRefs));
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Before", "Hub", "First", "Second", "Third"}));

    // Single mode replaces both additive scenes and also "Before", which was made in the starting
    // scene and not loaded from a file.
    AsyncOperation op = SceneManager::LoadSceneAsync(kBig, LoadSceneMode::Single);
    Run(op);
    ASSERT_TRUE(op.isDone());
    EXPECT_FALSE(SceneManager::IsLoaded(kSmall));
    EXPECT_FALSE(SceneManager::IsLoaded(kRefs));
    EXPECT_TRUE(SceneManager::IsLoaded(kBig));
    EXPECT_EQ(SceneManager::GetActiveScene(), SceneManager::GetSceneByBuildIndex(kBig));
    EXPECT_EQ(FindGameObject("Before"), nullptr);
    EXPECT_EQ(FindGameObject("Hub"), nullptr);
    EXPECT_EQ(SceneMarker::destroys, 3);  // hub, first, third
    // Three markers from the small and refs scenes plus eight from the big one: replaced scenes do
    // not lower the count.
    EXPECT_EQ(SceneMarker::awakes, 3 + 8);
}

TEST_F(ScenesTest, UnloadDestroysItsObjectsAndHandlesGoNull) {
    Run(SceneManager::LoadSceneAsync(kSmall, LoadSceneMode::Additive));
    Run(SceneManager::LoadSceneAsync(kBig, LoadSceneMode::Additive));
    // Makes the scene about to be unloaded the active one, so the check further down shows that
    // another loaded scene takes over.
    ASSERT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByBuildIndex(kSmall)));
    // Refs to the root, its component and a child: all three must turn null, which plain pointers
    // could not show.
    Ref<GameObject> hub = FindGameObject("Hub");
    Ref<SceneMarker> marker = hub->GetComponent<SceneMarker>();
    Ref<GameObject> hidden = hub->transform().Find("Hidden")->gameObject();
    ASSERT_TRUE(marker && hidden);

    AsyncOperation op = SceneManager::UnloadSceneAsync(kSmall);
    EXPECT_TRUE(hub);  // unloading happens at the start of the next frame
    Step();
    EXPECT_TRUE(op.isDone());
    EXPECT_FALSE(op.failed());
    EXPECT_FALSE(hub);
    EXPECT_FALSE(marker);
    EXPECT_FALSE(hidden);
    EXPECT_EQ(SceneMarker::destroys, 1);
    EXPECT_FALSE(SceneManager::IsLoaded(kSmall));
    EXPECT_FALSE(SceneManager::GetSceneByBuildIndex(kSmall).IsValid());
    EXPECT_TRUE(SceneManager::GetActiveScene().isLoaded());
    EXPECT_NE(FindGameObject("Block3"), nullptr);

    // A refused unload comes back already done and failed, without a frame in between, and logs
    // one error.
    AsyncOperation again = SceneManager::UnloadSceneAsync(kSmall);
    EXPECT_TRUE(again.isDone());
    EXPECT_TRUE(again.failed());
    EXPECT_EQ(errors, (std::vector<std::string>{"UnloadSceneAsync: no loaded scene at position 0"}));
}

TEST_F(ScenesTest, BadScenesFailWithOneMessageAndLeaveNothing) {
    struct Case {
        int index;
        const char* message;
    };
    const Case cases[] = {
        {kBroken, R"(content/Scenes/broken.json: Root/Panel: component SceneMarker: field "id": expected a string (found an integer))"},
        {kMissing, "Scenes/scenes.json: scene 3: missing file \"Scenes/missing.json\" under " VOLTISLE_SOURCE_DIR
                   "/tests/data/content"},
        {9, "LoadSceneAsync: no scene at position 9 in Scenes/scenes.json (the list has 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        errors.clear();
        // Counts live objects, including those not yet visible to lookups, so a half-built scene
        // left behind would be noticed.
        size_t before = LiveObjectCount();
        AsyncOperation op = SceneManager::LoadSceneAsync(c.index, LoadSceneMode::Additive);
        Run(op);
        EXPECT_TRUE(op.isDone());
        EXPECT_TRUE(op.failed());
        EXPECT_EQ(errors, std::vector<std::string>{c.message});
        // The one scene left is the starting one.
        EXPECT_EQ(SceneManager::sceneCount(), 1);
        EXPECT_FALSE(SceneManager::GetSceneByBuildIndex(c.index).IsValid());
        EXPECT_EQ(LiveObjectCount(), before);
        EXPECT_EQ(SceneMarker::awakes, 0);
    }
    errors.clear();
    // The synchronous path reports the same failure through an invalid Scene, since it has no
    // operation to ask.
    EXPECT_FALSE(SceneManager::LoadScene(kBroken).IsValid());
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(AllRootObjects().empty());
}

TEST_F(ScenesTest, ReferencesReachOtherRootsAndLoadedScenes) {
    // Loaded first because Third in the refs scene links to Hub/Hidden here, so the target already
    // exists when the link is resolved.
    Run(SceneManager::LoadSceneAsync(kSmall, LoadSceneMode::Additive));
    Run(SceneManager::LoadSceneAsync(kRefs, LoadSceneMode::Additive));
    // front() is reached only when the check fails, and then the list has an entry; gtest does not
    // evaluate the streamed text on success.
    ASSERT_TRUE(errors.empty()) << errors.front();
    GameObject* first = FindGameObject("First");
    GameObject* third = FindGameObject("Third");
    ASSERT_TRUE(first && third);
    EXPECT_EQ(first->GetComponent<SceneMarker>()->link.Get(), FindGameObject("Second/Inner"));
    GameObject* hidden = FindGameObject("Hub")->transform().Find("Hidden")->gameObject();
    EXPECT_EQ(third->GetComponent<SceneMarker>()->link.Get(), hidden);
}

TEST_F(ScenesTest, ActivationWaitsUntilAllowed) {
    AsyncOperation op = SceneManager::LoadSceneAsync(kSmall, LoadSceneMode::Additive);
    op.SetAllowSceneActivation(false);
    // Ten frames are more than this scene needs, so what holds the load at 0.9 is the activation
    // flag and not unfinished work.
    Step(10);
    EXPECT_FALSE(op.isDone());
    EXPECT_FLOAT_EQ(op.progress(), 0.9f);
    EXPECT_EQ(FindGameObject("Hub"), nullptr);
    op.SetAllowSceneActivation(true);
    Step();
    EXPECT_TRUE(op.isDone());
    EXPECT_NE(FindGameObject("Hub"), nullptr);
}

TEST_F(ScenesTest, SynchronousSingleLoadIsImmediateAndReplacesAtTheNextFrame) {
    Ref<GameObject> old = GameObject::Create("Old");
    // Called without a mode, LoadScene replaces. The new scene is awake and active on return,
    // while the old objects live until the next frame, so both exist side by side for the rest of
    // this one.
    Scene small = SceneManager::LoadScene(kSmall);
    ASSERT_TRUE(small.isLoaded());
    EXPECT_EQ(SceneManager::GetActiveScene(), small);
    EXPECT_NE(FindGameObject("Hub"), nullptr);
    EXPECT_EQ(SceneMarker::awakes, 1);
    EXPECT_TRUE(old);
    Step();
    EXPECT_FALSE(old);
    EXPECT_NE(FindGameObject("Hub"), nullptr);
}

TEST_F(ScenesTest, ResetDropsLoadsInProgress) {
    // Three frames at 2 objects each come to 6 of the scene's 16, which leaves the load part way
    // when the reset comes.
    SceneManager::SetObjectsPerFrame(2);
    size_t before = LiveObjectCount();
    AsyncOperation op = SceneManager::LoadSceneAsync(kBig, LoadSceneMode::Additive);
    Step(3);
    ASSERT_FALSE(op.isDone());
    ASSERT_GT(LiveObjectCount(), before);
    Engine::Reset();
    // The dropped load ends as done and failed, so code polling isDone() stops waiting.
    EXPECT_TRUE(op.isDone());
    EXPECT_TRUE(op.failed());
    EXPECT_EQ(LiveObjectCount(), before);
    EXPECT_EQ(SceneManager::ObjectsPerFrame(), 200);

    Resources::SetRoot(VOLTISLE_SOURCE_DIR "/tests/data/content");
    AsyncOperation next = SceneManager::LoadSceneAsync(kSmall, LoadSceneMode::Additive);
    Run(next);
    EXPECT_FALSE(next.failed());
    // Only the small scene's marker: none of the half-built big scene's markers ever woke.
    EXPECT_EQ(SceneMarker::awakes, 1);
}

TEST_F(ScenesTest, ShippedSceneListLoads) {
    Resources::SetRoot("");
    const char* names[] = {"loading", "island", "valley", "game"};
    // The names array and the loop bound below rely on this count, and the order of names is the
    // order of the list.
    ASSERT_EQ(SceneManager::sceneCountInBuildSettings(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        Scene s = SceneManager::LoadScene(i, LoadSceneMode::Additive);
        EXPECT_TRUE(s.isLoaded());
        EXPECT_EQ(s.name(), names[i]);
        EXPECT_EQ(s.buildIndex(), i);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// ---------------------------------------------------------------------------------------------------
// Scene notice

namespace {

// What a subscriber heard: "+small" loaded, "-small" unloaded (by position in the list), and whether the
// scene's marker was in the service when it heard it.
struct Heard {
    // The callback writes here through a captured this, so a Heard must stay where it was built
    // while subscribed. Declared before subscription, events is also destroyed after it.
    std::vector<std::string> events;
    SceneSubscription subscription;
    explicit Heard(const char* watchedId = "hub") {
        subscription = SceneManager::Subscribe([this, watchedId](const SceneChange& c) {
            // With the small scene at position 0, loading it gives "+0 hub" while its marker is
            // enabled, and unloading it gives "-0".
            std::string e = (c.kind == SceneChange::Kind::Loaded ? "+" : "-") + std::to_string(c.buildIndex);
            if (SceneMarker::WithId(watchedId)) e += " " + std::string(watchedId);
            events.push_back(e);
        });
    }
};

}  // namespace

TEST_F(ScenesTest, TheNoticeTellsEveryLoadAndUnloadWithTheScenesObjectsInPlace) {
    Heard heard;
    // Additive, asynchronous: reported at activation, its marker already in the service.
    AsyncOperation op = SceneManager::LoadSceneAsync(kSmall, LoadSceneMode::Additive);
    // One frame is not enough to activate even the small scene, so nothing may be reported yet.
    Step();
    EXPECT_TRUE(heard.events.empty());
    Run(op);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"+0 hub"}));
    EXPECT_NE(SceneMarker::WithId("hub"), nullptr);

    // Unloaded at the start of the next frame, reported once its objects are gone.
    SceneManager::UnloadSceneAsync(kSmall);
    EXPECT_EQ(heard.events.size(), 1u);
    Step();
    EXPECT_EQ(heard.events, (std::vector<std::string>{"+0 hub", "-0"}));
    EXPECT_EQ(SceneMarker::WithId("hub"), nullptr);

    // Synchronous: reported inside the call.
    heard.events.clear();
    SceneManager::LoadScene(kSmall, LoadSceneMode::Additive);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"+0 hub"}));

    // A single-mode load reports the scenes it replaces before itself; a failed load reports nothing.
    heard.events.clear();
    Run(SceneManager::LoadSceneAsync(kBroken, LoadSceneMode::Additive));
    EXPECT_TRUE(heard.events.empty());
    Run(SceneManager::LoadSceneAsync(kBig, LoadSceneMode::Single));
    // "-0" has no " hub" because the old marker had left the service before the notice went out.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"-0", "+1"}));
    EXPECT_EQ(SceneMarker::WithId("hub"), nullptr);
    EXPECT_NE(SceneMarker::WithId("b3"), nullptr);

    // A dropped subscription hears nothing more.
    heard.events.clear();
    heard.subscription.Reset();
    SceneManager::LoadScene(kSmall, LoadSceneMode::Additive);
    EXPECT_TRUE(heard.events.empty());
}

TEST_F(ScenesTest, ASubscriberDroppedByAnotherDuringTheNoticeIsNotCalled) {
    std::vector<std::string> calls;
    // Declared before first, whose callback refers to it, but filled afterwards so that it stands
    // behind first in the calling order.
    SceneSubscription second;
    SceneSubscription first = SceneManager::Subscribe([&](const SceneChange&) {
        calls.push_back("first");
        second.Reset();
    });
    second = SceneManager::Subscribe([&](const SceneChange&) { calls.push_back("second"); });
    SceneSubscription moved = SceneManager::Subscribe([&](const SceneChange&) { calls.push_back("moved"); });
    // Moving hands the registration over: the source turns inactive, yet the callback is still
    // called through holder.
    SceneSubscription holder = std::move(moved);
    EXPECT_FALSE(moved.active());
    SceneManager::LoadScene(kSmall, LoadSceneMode::Additive);
    // One load sends one notice. The first callback drops second before its turn, and the one
    // after it is still reached.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "moved"}));
}
