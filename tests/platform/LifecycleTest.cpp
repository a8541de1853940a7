#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"

using namespace engine;

namespace {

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

class Quiet : public Component {
    VI_COMPONENT(Quiet)
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        g_log.clear();
    }
    void TearDown() override { Engine::Reset(); }
    static void Step(int n = 1) {
        for (int i = 0; i < n; ++i) Engine::Frame(1.0 / 60.0);
    }
};

Probe* AddProbe(GameObject* go, std::string id) {
    // Set the id before the hooks run: make the object dormant while adding.
    bool was = go->activeSelf();
    go->SetActive(false);
    auto* p = go->AddComponent<Probe>();
    p->id = std::move(id);
    go->SetActive(was);
    return p;
}

}  // namespace

TEST_F(EngineTest, LifecycleRunsInOrderAndDestroyIsDeferred) {
    GameObject* go = GameObject::Create("A");
    AddProbe(go, "a");
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    g_log.clear();
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    g_log.clear();
    Ref<GameObject> ref(go);
    Destroy(go);
    EXPECT_TRUE(ref) << "destroy waits for the end of the frame";
    EXPECT_TRUE(go->IsBeingDestroyed());
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(EngineTest, InactiveObjectsWakeOnFirstActivationAndStartOnce) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", &parent->transform());
    parent->SetActive(false);
    auto* p = AddProbe(child, "c");
    EXPECT_TRUE(g_log.empty()) << "no hook runs in an inactive hierarchy";
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    Step();
    EXPECT_TRUE(g_log.empty());
    parent->SetActive(true);
    Step();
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

    c->transform().SetParent(&p->transform(), true);
    glm::vec3 w = c->transform().position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.z, 5, 1e-4);
    glm::vec3 l = c->transform().localPosition();
    EXPECT_NEAR(l.x, -2.5f, 1e-4) << "+Z of the world is -X of a parent turned 90 degrees, at half scale";

    GameObject* d = GameObject::Create("D");
    d->transform().SetLocalPosition({1, 0, 0});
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
