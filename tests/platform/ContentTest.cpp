/*
 * Loads object trees, scenes and templates from JSON and checks the objects that come out, the
 * error messages for broken input, and that a failed load leaves no objects behind. Two components
 * made for these tests, ContentLabel and ContentGauge, carry the fields. Their Reflect methods tie
 * JSON keys to members, and both loading and serializing depend on those names. The fixture resets
 * the engine around a test and collects error log lines in errors, which the tests read after a
 * load. The later tests point Resources at a folder of test data before they ask for files or
 * templates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// A component with a single text field. It also serves as the target of a typed reference,
// ContentGauge::label, which is looked up by object path.
class ContentLabel : public Component {
    VI_COMPONENT(ContentLabel)
public:
    std::string text;
    // The base class goes first so that its own fields are visited too. The string is the key used
    // in content, so renaming it breaks the JSON and the expected messages below.
    void Reflect(FieldVisitor& v) override {
        Component::Reflect(v);
        v("text", text);
    }
};

// Holds one field for each kind of value the tests load, plus a record of what Awake found.
class ContentGauge : public Component {
    VI_COMPONENT(ContentGauge)
public:
    enum class Mode { Off, Slow, Fast };
    // These names are the spellings content uses. Error messages list them in this order:
    // "expected one of Off, Slow, Fast".
    friend VI_ENUM_MEMBERS(Mode, Off, Slow, Fast);
    // Ground, Water and Air are single bits, so they can be combined: Ground with Air is 1 | 4 =
    // 5, and Everywhere is 1 | 2 | 4 = 7.
    enum class Layers { None = 0, Ground = 1, Water = 2, Air = 4, Everywhere = 7 };
    friend VI_ENUM_MEMBERS(Layers, None, Ground, Water, Air, Everywhere);
    // As flags, Layers can be given as a list of names, and a combination without a name of its
    // own is written back as such a list.
    friend VI_ENUM_FLAGS(Layers);
    // A plain record, not a component. Having its own Reflect lets it sit inside a list, and
    // errors then carry the whole path to the field, as in "slots[1].nmae".
    struct Slot {
        std::string name;
        Ref<GameObject> where;
        void Reflect(FieldVisitor& v) {
            v("name", name);
            v("where", where);
        }
    };

    // The defaults differ from the values in kTree, so a field that the loader skipped shows up as
    // a failed comparison.
    bool on = false;
    int count = 0;
    float ratio = 0.0f;
    double total = 0.0;
    std::string caption;
    glm::vec2 size{0.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 color{0.0f};
    // The glm constructor takes w first, so this is the identity rotation. Content gives the field
    // as three Euler angles in degrees.
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    Mode mode = Mode::Off;
    Layers layers = Layers::None;
    std::vector<int> steps;
    // std::vector<bool> packs its elements and cannot hand out a bool reference, so a visitor has
    // to treat it differently from the list of ints above.
    std::vector<bool> flags;
    std::vector<Slot> slots;
    Ref<GameObject> target;
    Ref<ContentLabel> label;

    // What Awake saw.
    bool awoken = false;
    // -1 tells the cases apart: it stays -1 if Awake did not run, and would become 0 if Awake ran
    // before count was loaded.
    int countAtAwake = -1;
    GameObject* targetAtAwake = nullptr;

    // A field missing here would be neither loaded nor saved. Content that names it would fail
    // with an unknown field error.
    void Reflect(FieldVisitor& v) override {
        Component::Reflect(v);
        v("on", on);
        v("count", count);
        v("ratio", ratio);
        v("total", total);
        v("caption", caption);
        v("size", size);
        v("offset", offset);
        v("color", color);
        v("turn", turn);
        v("mode", mode);
        v("layers", layers);
        v("steps", steps);
        v("flags", flags);
        v("slots", slots);
        v("target", target);
        v("label", label);
    }
    // Takes copies at the moment of the call. Looking at the fields after loading could not show
    // whether they were already filled when the hook ran.
    void Awake() override {
        awoken = true;
        countAtAwake = count;
        targetAtAwake = target.Get();
    }
};

// Registration makes the class name usable as "type" in content and in ComponentRegistry calls.
VI_REGISTER_COMPONENT(ContentLabel);
VI_REGISTER_COMPONENT(ContentGauge);

// Shows three forms of reference. "Root/Canvas" starts at the root of the tree, "." is the object
// that holds the component, and "./Canvas/Money" starts from that object. The targets stand
// further down in the text than the gauge that names them, so references can be resolved only
// after the tree has been built.
const char* kTree = R"({
    // Comments are allowed in content.
    "name": "Root",
    "tag": "Terrain",
    "position": [1, 2, 3],
    "rotation": [0, 90, 0],
    "scale": [2, 2, 2],
    "components": [ {
        "type": "ContentGauge",
        "on": true, "count": 42, "ratio": 0.25, "total": 1e10, "caption": "Açúcar",
        "size": [4, 5], "offset": [1, 0, -1], "color": [1, 0.5, 0, 1], "turn": [0, 0, 90], "mode": "Fast",
        "layers": ["Ground", "Air"],
        "steps": [3, 1, 4], "flags": [true, false, true],
        "slots": [ { "name": "a", "where": "Root/Canvas" }, { "name": "b", "where": "." } ],
        "target": "Root/Canvas/Money",
        "label": "./Canvas/Money"
    } ],
    "children": [
        { "name": "Canvas", "children": [
            { "name": "Money", "components": [ { "type": "ContentLabel", "enabled": false, "text": "0 €" } ] }
        ] },
        { "name": "Asleep", "active": false, "components": [ { "type": "ContentLabel" } ] }
    ]
})";

class ContentTest : public ::testing::Test {
protected:
    // Resetting before as well as after the test keeps objects, templates and settings of the
    // engine from leaking in either direction.
    void SetUp() override {
        Engine::Reset();
    }
    void TearDown() override {
        Engine::Reset();
    }
    LogCapture log_{LogLevel::Error};
    // A second name for the captured lines, so errors.clear() empties the capture itself. It is
    // declared after log_ because members are initialised in the order of their declaration.
    std::vector<std::string>& errors = log_.lines;
};

// Compares by distance with a small tolerance, since angles that go through a quaternion come back
// with rounding errors.
bool Near(glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-4f; }

}  // namespace

TEST_F(ContentTest, RegistryCreatesComponentsByName) {
    EXPECT_TRUE(ComponentRegistry::Has("ContentGauge"));
    EXPECT_FALSE(ComponentRegistry::Has("Nope"));
    // The created component is a temporary that is gone at the end of this statement, so its type
    // is checked and no pointer is kept.
    EXPECT_NE(dynamic_cast<ContentGauge*>(ComponentRegistry::Create("ContentGauge").get()), nullptr);
    EXPECT_EQ(ComponentRegistry::Create("Nope"), nullptr);

    GameObject* go = GameObject::Create("A");
    EXPECT_EQ(go->AddComponentByName("Nope"), nullptr);
    auto* g = dynamic_cast<ContentGauge*>(go->AddComponentByName("ContentGauge"));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->awoken);  // added to an active object: hooks as with AddComponent
    EXPECT_EQ(go->GetComponent<ContentGauge>(), g);
}

TEST_F(ContentTest, LoadsTreeWithEveryKindOfField) {
    GameObject* root = LoadTreeFromText(kTree, "test.json");
    // front() on an empty vector is undefined, hence the fallback when the load failed without
    // logging anything.
    ASSERT_NE(root, nullptr) << (errors.empty() ? "" : errors.front());
    EXPECT_TRUE(errors.empty());

    EXPECT_EQ(root->name(), "Root");
    EXPECT_EQ(root->tag(), "Terrain");
    EXPECT_TRUE(Near(root->transform().localPosition(), {1, 2, 3}));
    EXPECT_TRUE(Near(root->transform().localEulerAngles(), {0, 90, 0}));
    EXPECT_TRUE(Near(root->transform().localScale(), {2, 2, 2}));

    GameObject* money = FindGameObject("Root/Canvas/Money");
    ASSERT_NE(money, nullptr);
    auto* text = money->GetComponent<ContentLabel>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "0 €");
    EXPECT_FALSE(text->enabled());
    GameObject* asleep = root->transform().Find("Asleep")->gameObject();
    EXPECT_FALSE(asleep->activeSelf());

    auto* g = root->GetComponent<ContentGauge>();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->on);
    EXPECT_EQ(g->count, 42);
    EXPECT_FLOAT_EQ(g->ratio, 0.25f);
    EXPECT_DOUBLE_EQ(g->total, 1e10);
    EXPECT_EQ(g->caption, "Açúcar");
    EXPECT_EQ(g->size, glm::vec2(4, 5));
    EXPECT_EQ(g->offset, glm::vec3(1, 0, -1));
    EXPECT_EQ(g->color, glm::vec4(1, 0.5f, 0, 1));
    // Turned back into angles for the comparison, as the field stores a quaternion while the
    // content gave [0, 0, 90].
    EXPECT_TRUE(Near(QuatToEuler(g->turn), {0, 0, 90}));
    EXPECT_EQ(g->mode, ContentGauge::Mode::Fast);
    // Ground 1 and Air 4 make 5. No enum member has that value, so the number is compared.
    EXPECT_EQ(static_cast<int>(g->layers), 5);
    EXPECT_EQ(g->steps, (std::vector<int>{3, 1, 4}));
    EXPECT_EQ(g->flags, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(g->slots.size(), 2u);
    EXPECT_EQ(g->slots[0].name, "a");
    EXPECT_EQ(g->slots[0].where.Get(), FindGameObject("Root/Canvas"));
    // The path "." leads to Root, because the gauge sits on Root itself.
    EXPECT_EQ(g->slots[1].where.Get(), root);
    EXPECT_EQ(g->target.Get(), money);
    EXPECT_EQ(g->label.Get(), text);  // a component reference picks the component of the field's type

    // Awake ran once everything was in place.
    EXPECT_TRUE(g->awoken);
    EXPECT_EQ(g->countAtAwake, 42);
    EXPECT_EQ(g->targetAtAwake, money);
}

// A path marked "@scene:" is looked up among the objects that already exist, outside the loaded
// text. It may be a full path, "Far/Deep", or just the name of a nested object, "Deep". The ".."
// of the gauge on C leads to its parent R, and null leaves the reference unset.
TEST_F(ContentTest, ReferencesReachObjectsOfLoadedScenesAndParents) {
    GameObject* far = GameObject::Create("Far");
    GameObject* deep = GameObject::Create("Deep", &far->transform());
    far->SetActive(false);  // inactive objects are found as well
    GameObject* root = LoadTreeFromText(R"({ "name": "R", "children": [ { "name": "C", "components": [
        { "type": "ContentGauge", "target": "@scene:Far/Deep",
          "slots": [ { "where": ".." }, { "where": "@scene:Deep" }, { "where": null } ] } ] } ] })",
                                        "refs.json");
    ASSERT_NE(root, nullptr) << (errors.empty() ? "" : errors.front());
    auto* g = root->GetComponentInChildren<ContentGauge>();
    EXPECT_EQ(g->target.Get(), deep);
    EXPECT_EQ(g->slots[0].where.Get(), root);
    EXPECT_EQ(g->slots[1].where.Get(), deep);
    EXPECT_TRUE(g->slots[2].where.IsUnset());
}

TEST_F(ContentTest, BrokenContentNamesFileObjectAndField) {
    struct Case {
        const char* what;
        const char* json;
        const char* message;  // exact, or a prefix when it ends with '*'
    };
    // Messages run from the outside in: file, object path, component, field, problem. The last row
    // ends with '*' because the JSON library words the rest. Column 17 is the closing brace after
    // the stray comma, counted from 1.
    const Case cases[] = {
        {"unknown component type", R"({"name": "Root", "components": [{"type": "Nope"}]})",
         R"(test.json: Root: unknown component type "Nope")"},
        {"unknown field", R"({"name": "Root", "children": [{"name": "Canvas", "components": [
             {"type": "ContentLabel", "txt": "x"}]}]})",
         R"(test.json: Root/Canvas: component ContentLabel: unknown field "txt")"},
        {"unknown field in a record", R"({"name": "Root", "components": [
             {"type": "ContentGauge", "slots": [{"name": "a"}, {"nmae": "b"}]}]})",
         R"(test.json: Root: component ContentGauge: unknown field "slots[1].nmae")"},
        {"wrong type", R"({"name": "Root", "children": [{"name": "Canvas", "children": [{"name": "Money",
             "components": [{"type": "ContentLabel", "text": 5}]}]}]})",
         R"(test.json: Root/Canvas/Money: component ContentLabel: field "text": expected a string (found an integer))"},
        {"wrong type in a list", R"({"name": "Root", "components": [{"type": "ContentGauge", "steps": [1, 2.5]}]})",
         R"(test.json: Root: component ContentGauge: field "steps[1]": expected an integer (found a number))"},
        {"enum by number", R"({"name": "Root", "components": [{"type": "ContentGauge", "mode": 2}]})",
         R"(test.json: Root: component ContentGauge: field "mode": expected one of Off, Slow, Fast (found an integer))"},
        {"unknown enum member", R"({"name": "Root", "components": [{"type": "ContentGauge", "mode": "Fats"}]})",
         R"(test.json: Root: component ContentGauge: field "mode": unknown value "Fats" (expected one of Off, Slow, Fast))"},
        {"unknown flag in a list", R"({"name": "Root", "components": [{"type": "ContentGauge", "layers": ["Air", "Sea"]}]})",
         R"(test.json: Root: component ContentGauge: field "layers": unknown value "Sea" (expected one of None, Ground, Water, Air, Everywhere))"},
        {"wrong vector size", R"({"name": "Root", "components": [{"type": "ContentGauge", "offset": [1, 2]}]})",
         R"(test.json: Root: component ContentGauge: field "offset": expected an array of 3 numbers (found an array))"},
        {"unresolved reference", R"({"name": "Root", "components": [{"type": "ContentGauge", "target": "Root/Nowhere"}]})",
         R"(test.json: Root: component ContentGauge: field "target": no object at "Root/Nowhere")"},
        {"reference without the component", R"({"name": "Root", "components": [{"type": "ContentGauge", "label": "Root"}]})",
         R"(test.json: Root: component ContentGauge: field "label": "Root" has no ContentLabel component)"},
        {"reference of the wrong type", R"({"name": "Root", "components": [{"type": "ContentGauge", "target": 3}]})",
         R"(test.json: Root: component ContentGauge: field "target": expected an object path (a string) or null (found an integer))"},
        {"bad transform", R"({"name": "Root", "children": [{"name": "A", "position": [1, 2]}]})",
         R"(test.json: Root/A: "position": expected an array of 3 numbers (found an array))"},
        {"unknown object key", R"({"name": "Root", "positon": [1, 2, 3]})", R"(test.json: Root: unknown key "positon")"},
        {"component without type", R"({"name": "Root", "components": [{"text": "x"}]})",
         R"(test.json: Root: "components"[0]: expected "type": the component's name)"},
        {"malformed JSON", R"({"name": "Root",})", "test.json: malformed JSON: parse error at line 1, column 17*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture lasts for the whole test, so it is emptied for each row; otherwise the count
        // of one message below would include earlier rows.
        errors.clear();
        // Counts living objects as well as looking at the roots, since an object left over without
        // being a root would not appear in AllRootObjects.
        size_t before = LiveObjectCount();
        EXPECT_EQ(LoadTreeFromText(c.json, "test.json"), nullptr);
        ASSERT_EQ(errors.size(), 1u);
        std::string expected = c.message;
        if (expected.back() == '*') {
            // Drops the marker, then compares just as many characters of the message as remain.
            expected.pop_back();
            EXPECT_EQ(errors[0].substr(0, expected.size()), expected) << errors[0];
        } else {
            EXPECT_EQ(errors[0], expected);
        }
        EXPECT_TRUE(AllRootObjects().empty());
        EXPECT_EQ(LiveObjectCount(), before);
    }
}

TEST_F(ContentTest, FailedSceneLeavesNothingAndRunsNoHook) {
    // The second root is bad: the first, complete one must not survive or wake up.
    nlohmann::json scene = nlohmann::json::parse(R"({ "name": "s", "objects": [
        { "name": "Good", "components": [ { "type": "ContentGauge", "count": 1 } ] },
        { "name": "Bad", "components": [ { "type": "ContentGauge", "count": "x" } ] } ] })");
    size_t before = LiveObjectCount();
    std::vector<GameObject*> roots;
    EXPECT_FALSE(LoadSceneObjects(scene, "s.json", -1, &roots));
    // Comparing the whole list also proves that the failure was reported once.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          R"(s.json: Bad: component ContentGauge: field "count": expected an integer (found a string))"}));
    EXPECT_TRUE(roots.empty());
    EXPECT_TRUE(AllRootObjects().empty());
    EXPECT_EQ(LiveObjectCount(), before);
}

// A comes first and points at B/Leaf, which is defined after it, so references are resolved once
// all roots of the file exist. B being inactive does not hide its child from the lookup.
TEST_F(ContentTest, RootsOfAFileReferToEachOther) {
    nlohmann::json scene = nlohmann::json::parse(R"({ "name": "s", "objects": [
        { "name": "A", "components": [ { "type": "ContentGauge", "target": "B/Leaf" } ] },
        { "name": "B", "active": false, "children": [ { "name": "Leaf" } ] } ] })");
    std::vector<GameObject*> roots;
    ASSERT_TRUE(LoadSceneObjects(scene, "s.json", -1, &roots));
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->GetComponent<ContentGauge>()->target.Get(), roots[1]->childObject(0));
    EXPECT_TRUE(roots[0]->activeSelf());
    EXPECT_FALSE(roots[1]->activeSelf());
    // The roots are returned in file order, and the engine lists them in the same order.
    EXPECT_EQ(AllRootObjects(), roots);
}

TEST_F(ContentTest, SerializedTreeLoadsBackToTheSameTree) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* root = LoadTreeFromText(kTree, "test.json");
    ASSERT_NE(root, nullptr);
    // Outside does not belong to the tree, so a path from Root cannot name it. It has to be
    // written with the "@scene:" prefix.
    root->GetComponent<ContentGauge>()->slots[1].where = outside;
    // 0.1f widened to double is about 0.100000001490116. The dump "0.1" below shows that a float
    // is written in its short form.
    root->GetComponent<ContentGauge>()->ratio = 0.1f;

    nlohmann::json first = SerializeTree(root);
    const nlohmann::json& gauge = first["components"][0];
    EXPECT_EQ(gauge["target"], "Root/Canvas/Money");
    // The content gave this as "./Canvas/Money". Saving writes the path from the root whatever
    // form was loaded.
    EXPECT_EQ(gauge["label"], "Root/Canvas/Money");
    EXPECT_EQ(gauge["slots"][1]["where"], "@scene:Outside");
    EXPECT_EQ(gauge["ratio"].dump(), "0.1");
    EXPECT_EQ(gauge["mode"], "Fast");
    EXPECT_EQ(gauge["layers"], nlohmann::json::parse(R"(["Ground", "Air"])")) << "flags that are no one member";

    // The old tree goes first so that the second load cannot find its objects. Outside stays alive
    // because the saved "@scene:Outside" must still resolve.
    DestroyImmediate(root);
    GameObject* again = LoadTree(first, "dump.json");
    ASSERT_NE(again, nullptr) << (errors.empty() ? "" : errors.front());
    // Compares the JSON forms, since the two trees are different objects with different addresses.
    EXPECT_EQ(SerializeTree(again), first);
}

TEST_F(ContentTest, ResourcesFindFilesByPathWithoutExtension) {
    Resources::SetRoot(VOLTISLE_SOURCE_DIR "/tests/data/content");
    auto bytes = Resources::LoadBytes("Paths/Route1");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "route-bytes");
    EXPECT_TRUE(Resources::LoadJson("Scenes/small").has_value());
    // The displayed path starts at the name of the root folder, not at the root of the disk. The
    // extension is tried from the given list because callers leave it out.
    EXPECT_EQ(Resources::DisplayPath(*Resources::ResolvePath("Scenes/small", {".json"})), "content/Scenes/small.json");
    EXPECT_TRUE(errors.empty());

    EXPECT_FALSE(Resources::LoadBytes("Paths/Nowhere").has_value());
    ASSERT_EQ(errors.size(), 1u);
    // The message names the path with its extension, which tells the reader what file was looked
    // for.
    EXPECT_NE(errors[0].find("Paths/Nowhere.bytes"), std::string::npos) << errors[0];
}

// A loaded template is active by its own flag, yet its Awake has not run and searches by type or
// tag do not return it. Instantiate makes a copy that wakes up and can be found.
TEST_F(ContentTest, TemplatesStayDormantOutsideScenesAndCopyAlive) {
    Resources::SetRoot(VOLTISLE_SOURCE_DIR "/tests/data/content");
    GameObject* tpl = Resources::LoadTemplate("Templates/Crate");
    ASSERT_NE(tpl, nullptr) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Resources::LoadTemplate("Templates/Crate"), tpl);  // cached
    EXPECT_TRUE(tpl->activeSelf());
    EXPECT_FALSE(tpl->GetComponent<ContentGauge>()->awoken);
    EXPECT_TRUE(FindObjectsOfType<ContentGauge>(true).empty());
    EXPECT_EQ(FindWithTag("PlaceableObject"), nullptr);

    GameObject* copy = Instantiate(tpl);
    auto* g = copy->GetComponent<ContentGauge>();
    EXPECT_TRUE(g->awoken);
    EXPECT_EQ(g->count, 3);
    // The reference leads to the copy's own child. Had it been copied as it was, it would still
    // point into the template.
    EXPECT_EQ(g->target.Get(), copy->childObject(0));
    EXPECT_EQ(FindObjectsOfType<ContentGauge>(), std::vector<ContentGauge*>{g});
    EXPECT_EQ(FindWithTag("PlaceableObject"), copy);

    EXPECT_EQ(Resources::LoadTemplate("Templates/Nope"), nullptr);
    EXPECT_EQ(errors.size(), 1u);

    Engine::Reset();  // the store goes with everything else
    EXPECT_EQ(Resources::LoadedTemplateCount(), 0u);
}

TEST_F(ContentTest, TemplateInstancesInAFileAreLoadedWithTheFileAndCanBeReferenced) {
    Resources::SetRoot(VOLTISLE_SOURCE_DIR "/tests/data/content");
    // Box is built from the template and then takes the keys written here. The listed ContentGauge
    // changes the one from the template and adds no second one, while ContentLabel and Extra are
    // new.
    GameObject* root = LoadTreeFromText(R"({ "name": "Scene", "children": [
        { "name": "Box", "template": "Templates/Crate", "position": [5, 0, 0], "tag": "Loot",
          "components": [ { "type": "ContentGauge", "enabled": false, "mode": "Slow" }, { "type": "ContentLabel" } ],
          "children": [ { "name": "Extra" } ] },
        { "name": "User", "components": [ { "type": "ContentGauge", "target": "Scene/Box/Lid" } ] } ] })",
                                        "scene.json");
    ASSERT_NE(root, nullptr) << (errors.empty() ? "" : errors.front());
    GameObject* box = root->transform().Find("Box")->gameObject();
    EXPECT_EQ(box->tag(), "Loot") << "the instance's own keys win";
    // position() matches the local position given in the file because the parent, Scene, is not
    // moved.
    EXPECT_EQ(box->transform().position().x, 5.0f);
    ASSERT_EQ(box->childObjectCount(), 2) << "the template's children, then the instance's";
    GameObject* lid = box->transform().Find("Lid")->gameObject();
    // The template root's gauge takes the fields the instance lists and keeps the others; the label is added.
    ASSERT_EQ(box->components().size(), 2u);
    auto* gauge = box->GetComponent<ContentGauge>();
    EXPECT_FALSE(gauge->enabled());
    EXPECT_EQ(gauge->mode, ContentGauge::Mode::Slow);
    EXPECT_EQ(gauge->count, 3);
    EXPECT_NE(box->GetComponent<ContentLabel>(), nullptr);
    // The template's own root-relative reference ("Crate/Lid") lands in this instance.
    EXPECT_EQ(gauge->target.Get(), lid);
    // Lid does not appear in the JSON above; it comes from the template. Instances must therefore
    // be expanded before the references of the file are resolved.
    EXPECT_EQ(root->transform().Find("User")->gameObject()->GetComponent<ContentGauge>()->target.Get(), lid);

    errors.clear();
    // A missing template fails the whole load. The message names the file and the object that
    // asked for it.
    EXPECT_EQ(LoadTreeFromText(R"({ "name": "S", "template": "Templates/Nowhere" })", "bad.json"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad.json: S: \"template\": no template \"Templates/Nowhere\""), std::string::npos)
        << errors[0];
}
