/*
 * Checks how Instantiate copies a tree of objects: which references move to the copy, what is
 * carried over, when Awake runs and where the copy is placed. CopyProbe holds the kinds of field a
 * copy must handle and notes in Awake what had been filled in by then. Most tests call Build
 * first, which sets the fixture's pointers to a small tree and one object outside it, then copy
 * the tree and compare the copy with those pointers. Errors logged along the way are captured for
 * the test of components that cannot be copied.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Has two groups of fields. Those named in Reflect travel to a copy; the awake fields are left out
// on purpose, so in a copy they start at their defaults and tell only of that copy's own Awake.
class CopyProbe : public Component {
    VI_COMPONENT(CopyProbe)
public:
    // Puts a reference inside a struct inside a vector, so the copy has to follow the nested
    // Reflect of each element to find it.
    struct Entry {
        std::string label;
        Ref<CopyProbe> probe;
        void Reflect(FieldVisitor& v) {
            v("label", label);
            v("probe", probe);
        }
    };

    int value = 0;
    std::string note;
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    Ref<GameObject> other;
    Ref<CopyProbe> peer;
    std::vector<Ref<GameObject>> list;
    std::vector<Entry> entries;

    int awakeCount = 0;
    // Differs from the default 0 of value, so an Awake that never ran can be told from one that
    // ran before the fields were filled.
    int valueAtAwake = -1;
    GameObject* otherAtAwake = nullptr;

    // A new field that should be copied must be added here, or it keeps its default in every copy.
    void Reflect(FieldVisitor& v) override {
        Component::Reflect(v);
        v("value", value);
        v("note", note);
        v("turn", turn);
        v("other", other);
        v("peer", peer);
        v("list", list);
        v("entries", entries);
    }
    void Awake() override {
        ++awakeCount;
        valueAtAwake = value;
        // Reads the reference during Awake itself, to show whether it already led to the copied
        // object at that moment.
        otherAtAwake = other.Get();
    }
};
// Instantiate can only make components that are registered; Unlisted below shows what happens
// without this.
VI_REGISTER_COMPONENT(CopyProbe);

// Not registered: a copy cannot make one.
class Unlisted : public Component {
    VI_COMPONENT(Unlisted)
};

class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
    }
    void TearDown() override {
        Engine::Reset();
    }

    // Root(probe) -> Child(probe) -> Grandchild; plus an object outside the tree.
    void Build() {
        outside = GameObject::Create("Outside");
        root = GameObject::Create("Root");
        root->SetTag("PlaceableObject");
        child = GameObject::Create("Child", &root->transform());
        grandchild = GameObject::Create("Grandchild", &child->transform());
        // Inactive while its parents are active, so a test can see that each object's own flag is
        // copied.
        grandchild->SetActive(false);
        rootProbe = root->AddComponent<CopyProbe>();
        childProbe = child->AddComponent<CopyProbe>();
        outsideProbe = outside->AddComponent<CopyProbe>();
        rootProbe->value = 7;
        rootProbe->note = "seven";
        rootProbe->turn = EulerToQuat({0, 45, 0});
        rootProbe->other = child;
        rootProbe->peer = childProbe;
        // One entry for each outcome: inside the tree (moves to the copy), outside it (stays) and
        // null (stays null).
        rootProbe->list = {grandchild, outside, nullptr};
        rootProbe->entries = {{"in", childProbe}, {"out", outsideProbe}};
        // The child points out of the tree and back up to the root, while the root points down to
        // the child. With such a circle, references cannot all be settled until both copies exist.
        childProbe->other = outside;
        childProbe->peer = rootProbe;
        childProbe->SetEnabled(false);
    }

    // Must stay declared before errors, which binds to a member of it; members are initialised in
    // the order of declaration.
    LogCapture log_{LogLevel::Error};
    std::vector<std::string>& errors = log_.lines;
    // Null until Build runs, so a test that uses these has to call it first.
    GameObject *outside = nullptr, *root = nullptr, *child = nullptr, *grandchild = nullptr;
    CopyProbe *rootProbe = nullptr, *childProbe = nullptr, *outsideProbe = nullptr;
};

// Compares component by component without wrapping, so angles of 0 and 360 degrees count as far
// apart.
bool Near(glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-4f; }

}  // namespace

TEST_F(InstantiateTest, ReferencesIntoTheTreeFollowTheCopyAndOthersStay) {
    Build();
    GameObject* copy = Instantiate(root);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->childObjectCount(), 1);
    GameObject* copyChild = copy->childObject(0);
    GameObject* copyGrand = copyChild->childObject(0);
    auto* p = copy->GetComponent<CopyProbe>();
    auto* cp = copyChild->GetComponent<CopyProbe>();
    // Asserted because both pointers are dereferenced right below.
    ASSERT_NE(p, nullptr);
    ASSERT_NE(cp, nullptr);

    EXPECT_EQ(p->other.Get(), copyChild);
    EXPECT_EQ(p->peer.Get(), cp);
    // Order, length and the null entry must survive; only the grandchild is swapped for its copy.
    EXPECT_EQ(p->list, (std::vector<Ref<GameObject>>{copyGrand, outside, nullptr}));
    ASSERT_EQ(p->entries.size(), 2u);
    EXPECT_EQ(p->entries[0].label, "in");
    EXPECT_EQ(p->entries[0].probe.Get(), cp);
    EXPECT_EQ(p->entries[1].probe.Get(), outsideProbe);
    EXPECT_EQ(cp->other.Get(), outside);
    EXPECT_EQ(cp->peer.Get(), p);

    // The original is untouched.
    EXPECT_EQ(rootProbe->other.Get(), child);
    EXPECT_EQ(childProbe->peer.Get(), rootProbe);
}

TEST_F(InstantiateTest, CopiesNamesFlagsAndFieldsBeforeAwake) {
    Build();
    GameObject* copy = Instantiate(root);
    GameObject* copyChild = copy->childObject(0);
    // The name is kept exactly, with nothing added to mark a copy.
    EXPECT_EQ(copy->name(), "Root");
    EXPECT_EQ(copy->tag(), "PlaceableObject");
    EXPECT_EQ(copyChild->name(), "Child");
    EXPECT_FALSE(copyChild->childObject(0)->activeSelf());

    auto* p = copy->GetComponent<CopyProbe>();
    EXPECT_EQ(p->value, 7);
    EXPECT_EQ(p->note, "seven");
    EXPECT_TRUE(Near(QuatToEuler(p->turn), {0, 45, 0}));
    EXPECT_EQ(p->awakeCount, 1);
    // Together with the next check this fixes the order: values and references are in place before
    // Awake runs.
    EXPECT_EQ(p->valueAtAwake, 7);
    EXPECT_EQ(p->otherAtAwake, copyChild);
    // This is the component's own flag, set by Build, and is copied separately from the active
    // state of its object.
    EXPECT_FALSE(copyChild->GetComponent<CopyProbe>()->enabled());
    EXPECT_EQ(copy->scene(), root->scene());
}

TEST_F(InstantiateTest, InactiveOriginalGivesDormantCopy) {
    Build();
    root->SetActive(false);
    GameObject* copy = Instantiate(root);
    EXPECT_FALSE(copy->activeSelf());
    auto* p = copy->GetComponent<CopyProbe>();
    // Awake is put off, not dropped: it runs once when the copy is activated below, and still
    // finds the copied value 7.
    EXPECT_EQ(p->awakeCount, 0);
    copy->SetActive(true);
    EXPECT_EQ(p->awakeCount, 1);
    EXPECT_EQ(p->valueAtAwake, 7);
}

TEST_F(InstantiateTest, PrepareSeesTheDormantCopyAndWhatItHidesNeverWakes) {
    Build();
    rootProbe->awakeCount = 0;  // the fields copied into the copy
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    root->transform().SetLocalPosition({1, 2, 3});
    GameObject* seen = nullptr;
    // The callback runs after the fields and the pose are set but before anything in the copy
    // wakes, the one moment to change the copy ahead of Awake. It is done before Instantiate
    // returns, so capturing locals by reference is fine.
    GameObject* copy = Instantiate(root, &parent->transform(), [&](GameObject* dormant) {
        seen = dormant;
        EXPECT_FALSE(dormant->activeInHierarchy());
        EXPECT_EQ(dormant->GetComponent<CopyProbe>()->awakeCount, 0);
        EXPECT_EQ(dormant->GetComponent<CopyProbe>()->value, 7);
        // The root's local (1, 2, 3) under a parent at (10, 0, 0) gives (11, 2, 3).
        EXPECT_TRUE(Near(dormant->transform().position(), {11, 2, 3}));  // posed as the plain copy is
        dormant->childObject(0)->SetActive(false);
    });
    ASSERT_EQ(seen, copy);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(copy->GetComponent<CopyProbe>()->awakeCount, 1);
    GameObject* hidden = copy->childObject(0);
    auto* hiddenProbe = hidden->GetComponent<CopyProbe>();
    EXPECT_FALSE(hidden->activeInHierarchy());
    EXPECT_EQ(hiddenProbe->awakeCount, 0);
    // The child hidden in the callback wakes only now, and its reference to the copied root,
    // settled while it was dormant, still holds.
    hidden->SetActive(true);
    EXPECT_EQ(hiddenProbe->awakeCount, 1);
    EXPECT_EQ(hiddenProbe->peer.Get(), copy->GetComponent<CopyProbe>());
}

TEST_F(InstantiateTest, PlacesTheCopyByParentAndWorldPose) {
    // Original: local (1, 0, 0) under a holder at (0, 5, 0); new parent at (10, 0, 0) with scale 2.
    GameObject* holder = GameObject::Create("Holder");
    holder->transform().SetLocalPosition({0, 5, 0});
    GameObject* original = GameObject::Create("Thing", &holder->transform());
    original->transform().SetLocalPosition({1, 0, 0});
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalScale({2, 2, 2});

    struct Case {
        const char* what;
        Transform* parent;
        bool worldPositionStays;
        glm::vec3 world;
    };
    // With local values kept, the parent's scale applies: 10 + 2 * 1 = 12, and the holder's height
    // of 5 is lost. With the world pose kept, the copy stays at (1, 5, 0), which takes a local
    // position of (-4.5, 2.5, 0).
    const Case cases[] = {
        {"no parent: where the original stands", nullptr, false, {1, 5, 0}},
        {"parent, local values kept", &parent->transform(), false, {12, 0, 0}},
        {"parent, world pose kept", &parent->transform(), true, {1, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* copy = Instantiate(original, c.parent, c.worldPositionStays);
        EXPECT_EQ(copy->parentObject(), c.parent ? c.parent->gameObject() : nullptr);
        EXPECT_TRUE(Near(copy->transform().position(), c.world));
    }
    // The given position and rotation are world values even with a parent. Taken as local, the x
    // of 3 would end up at 10 + 2 * 3 = 16.
    GameObject* placed = Instantiate(original, glm::vec3(3, 3, 3), EulerToQuat({0, 90, 0}), &parent->transform());
    EXPECT_EQ(placed->parentObject(), parent);
    EXPECT_TRUE(Near(placed->transform().position(), {3, 3, 3}));
    EXPECT_TRUE(Near(placed->transform().eulerAngles(), {0, 90, 0}));
}

TEST_F(InstantiateTest, UnregisteredComponentIsLeftOutWithOneMessage) {
    Build();
    child->AddComponent<Unlisted>();
    GameObject* copy = Instantiate(root);
    EXPECT_EQ(copy->childObject(0)->GetComponent<Unlisted>(), nullptr);
    // Leaving out one component must not cost the object its others.
    EXPECT_NE(copy->childObject(0)->GetComponent<CopyProbe>(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // The message names the object by its path in the tree, so the one at fault can be found.
    EXPECT_NE(errors[0].find("Root/Child: component Unlisted is not registered"), std::string::npos) << errors[0];
    EXPECT_EQ(Instantiate(nullptr), nullptr);
}

TEST_F(InstantiateTest, CopyOfACopyKeepsItsOwnReferences) {
    Build();
    GameObject* first = Instantiate(root);
    // The original is destroyed and a frame run before the second copy, so that the first copy has
    // to stand on its own.
    Destroy(root);
    Engine::Frame(1.0 / 60.0);
    GameObject* second = Instantiate(first);
    auto* p = second->GetComponent<CopyProbe>();
    EXPECT_EQ(p->other.Get(), second->childObject(0));
    EXPECT_EQ(p->list[1].Get(), outside);
    // The two trees refer to different objects, so equal output also requires that references
    // inside a tree are written in terms of that tree.
    EXPECT_EQ(SerializeTree(second), SerializeTree(first));
}

// The copy is placed inside the very tree being copied. Its own objects must not be taken for part
// of the original, or the copy would contain itself.
TEST_F(InstantiateTest, CopyUnderItsOwnOriginalCopiesTheOriginalOnly) {
    Build();
    GameObject* copy = Instantiate(root, &child->transform());
    EXPECT_EQ(copy->parentObject(), child);
    ASSERT_EQ(copy->childObjectCount(), 1);
    EXPECT_EQ(copy->childObject(0)->childObjectCount(), 1);  // Child/Grandchild, not the copy again
    EXPECT_EQ(copy->GetComponent<CopyProbe>()->other.Get(), copy->childObject(0));
    // The original Grandchild and the new copy.
    EXPECT_EQ(child->childObjectCount(), 2);
}
