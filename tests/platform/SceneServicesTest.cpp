#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SceneServices.h"

using namespace engine;

namespace {

// The one clock of a scene, as game components are: in the slot while enabled.
class Clock : public Component {
    VI_COMPONENT(Clock)
public:
    std::string id;
    void OnEnable() override { SceneService<Clock>::Enter(this); }
    void OnDisable() override { SceneService<Clock>::Leave(this); }
};

// One that enters and never leaves: the slot must not hand it out once it is gone.
class Careless : public Component {
    VI_COMPONENT(Careless)
public:
    void OnEnable() override { SceneService<Careless>::Enter(this); }
};

class SceneServicesTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
    static void Step() { Engine::Frame(1.0 / 60.0); }

    // A clock two levels down: Root/Holder (Clock).
    Clock* MakeClock(const std::string& id) {
        GameObject* root = GameObject::Create("Root" + id);
        GameObject* holder = GameObject::Create("Holder", &root->transform());
        Clock* c = holder->AddComponent<Clock>();
        c->id = id;
        return c;
    }
};

}  // namespace

TEST_F(SceneServicesTest, AnEnabledComponentIsTheOneAndLeavesAtOnceHoweverItGoes) {
    struct Case {
        const char* name;
        std::function<void(Clock*)> go;
        std::function<void(Clock*)> back;  // null: it cannot come back
    };
    const Case cases[] = {
        {"disabled", [](Clock* c) { c->SetEnabled(false); }, [](Clock* c) { c->SetEnabled(true); }},
        {"object deactivated", [](Clock* c) { c->gameObject()->SetActive(false); },
         [](Clock* c) { c->gameObject()->SetActive(true); }},
        {"parent deactivated", [](Clock* c) { c->transform().parent()->gameObject()->SetActive(false); },
         [](Clock* c) { c->transform().parent()->gameObject()->SetActive(true); }},
        {"component destroyed", [](Clock* c) { Destroy(c); }, nullptr},
        {"object destroyed", [](Clock* c) { Destroy(c->gameObject()); }, nullptr},
        {"parent destroyed", [](Clock* c) { Destroy(c->transform().parent()->gameObject()); }, nullptr},
        {"destroyed at once", [](Clock* c) { DestroyImmediate(c->transform().parent()->gameObject()); }, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine::Reset();
        EXPECT_EQ(SceneService<Clock>::Get(), nullptr);
        Clock* first = MakeClock("first");
        Clock* second = MakeClock("second");
        ASSERT_EQ(SceneService<Clock>::Get(), first);
        k.go(first);
        // Gone in the same frame, before any deferred destroy ran; the other one serves.
        EXPECT_EQ(SceneService<Clock>::Get(), second);
        EXPECT_EQ(SceneService<Clock>::All(), std::vector<Clock*>{second});
        // The deferred destroys keep it out; a disabled one stays out.
        Step();
        EXPECT_EQ(SceneService<Clock>::Get(), second);
        second->SetEnabled(false);
        EXPECT_EQ(SceneService<Clock>::Get(), nullptr);
        if (k.back) {
            k.back(first);
            EXPECT_EQ(SceneService<Clock>::Get(), first);
        }
    }
}

TEST_F(SceneServicesTest, FindTellsSeveralApartAndIgnoresDisabledOnes) {
    Clock* a = MakeClock("a");
    Clock* b = MakeClock("b");
    const auto withId = [](const char* id) {
        return SceneService<Clock>::Find([id](const Clock& c) { return c.id == id; });
    };
    EXPECT_EQ(withId("b"), b);
    EXPECT_EQ(withId("a"), a);
    EXPECT_EQ(withId("c"), nullptr);
    b->SetEnabled(false);
    EXPECT_EQ(withId("b"), nullptr);
    // Entering twice counts once.
    SceneService<Clock>::Enter(a);
    EXPECT_EQ(SceneService<Clock>::All(), std::vector<Clock*>{a});
    // A component made on an inactive object enters only when it wakes.
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    Clock* late = hidden->AddComponent<Clock>();
    late->id = "late";
    EXPECT_EQ(withId("late"), nullptr);
    hidden->SetActive(true);
    EXPECT_EQ(withId("late"), late);
}

TEST_F(SceneServicesTest, ResetLeavesEverySlotEmpty) {
    MakeClock("a");
    GameObject::Create("Careless")->AddComponent<Careless>();
    ASSERT_NE(SceneService<Clock>::Get(), nullptr);
    ASSERT_NE(SceneService<Careless>::Get(), nullptr);
    // Destroyed without leaving: no longer handed out.
    Ref<Careless> careless = SceneService<Careless>::Get();
    DestroyImmediate(careless->gameObject());
    EXPECT_EQ(SceneService<Careless>::Get(), nullptr);
    GameObject::Create("Careless")->AddComponent<Careless>();
    Engine::Reset();
    EXPECT_EQ(SceneService<Clock>::Get(), nullptr);
    EXPECT_EQ(SceneService<Careless>::Get(), nullptr);
    EXPECT_TRUE(SceneService<Careless>::All().empty());
    // A new one after the reset is the one.
    auto* again = GameObject::Create("Careless")->AddComponent<Careless>();
    EXPECT_EQ(SceneService<Careless>::Get(), again);
}
