// The building templates and the console commands that place and link buildings as a player would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "catalog/AdjustRedMesh.h"
#include "catalog/Catalog.h"
#include "catalog/PlaceableObject.h"
#include "core/GameManager.h"
#include "energy/ElectricCentral.h"
#include "energy/EolicTechnology.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/GenericResearch.h"
#include "energy/SolarTechnology.h"
#include "platform/Camera.h"
#include "platform/Content.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Resources.h"
#include "support/ConsoleCapture.h"
#include "support/GameTest.h"
#include "support/LogCapture.h"

namespace {

using GM = GameManager;

// Checks the building templates against the catalog, then drives the console commands that spawn,
// link, unlink, show and destroy buildings on a small map of land and sea. The template tests
// reset the engine themselves, while the console tests share a fixture that lays out the map
// before each one. A command goes in as text, and its effect is read from the reply or error line,
// from the static building list and from the state JSON. Console numbers are positions in that
// list, so they shift when a building is removed. Some effects appear only after Step has run a
// frame.
struct TemplateCase {
    const char* name;
    // Compared with TypeName() of the building on the template, so it must name the exact class
    // and not a base.
    const char* component;
    // Compared only when the building is a GenericEnergyTechnology. For other buildings the
    // numbers are not looked at.
    int inputs, outputs;
};

TEST(EnergyTemplates, EachTemplateIsABuildingOfItsRecordWithPortsColliderAndRedArea) {
    // A plain TEST has no fixture to clean up for it, so the engine is reset here and again at the
    // end.
    engine::Engine::Reset();
    const TemplateCase cases[] = {
        {"Transformator_Small", "GenericEnergyTechnology", 2, 2}, {"Transformator_Medium", "GenericEnergyTechnology", 3, 3},
        {"Transformator_Big", "GenericEnergyTechnology", 4, 4},   {"Solar_Small", "SolarTechnology", 0, 1},
        {"Solar_Medium", "SolarTechnology", 0, 2},                {"Solar_Big", "SolarTechnology", 0, 3},
        {"Eolic_Small", "EolicTechnology", 0, 2},                 {"Eolic_Medium", "EolicTechnology", 0, 2},
        {"Eolic_Big", "EolicTechnology", 0, 3},                   {"ResearchCenter_Small", "GenericResearch", 0, 0},
        {"ResearchCenter_Medium", "GenericResearch", 0, 0},       {"ResearchCenter_Big", "GenericResearch", 0, 0},
        {"ElectricCentral", "ElectricCentral", 6, 0},             {"WaterWheel_Small", "WaterWheelTechnology", 0, 1},
        {"Barragem", "BarragemTechnology", 0, 2},                 {"Steam_Medium", "FurnaceTechnology", 0, 2},
        {"Steam_Big", "FurnaceTechnology", 0, 3},                 {"Nuclear_Big", "NuclearTechnology", 0, 4},
        {"Heliporto", "Heliporto", 0, 0},                         {"Transformator_Substation", "GenericEnergyTechnology", 4, 4},
        {"Transformator_HighVoltage", "GenericEnergyTechnology", 4, 4},
    };
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::GameObject* model = engine::Resources::LoadTemplate(std::string("Templates/") + c.name);
        ASSERT_NE(model, nullptr);
        // The central is left out of the catalog lookup, but its template must still carry a
        // record of its own name, which is checked further down.
        if (std::string(c.name) != "ElectricCentral") {
            const auto* record = Catalog::GetAs<SO_Build>(c.name);
            ASSERT_NE(record, nullptr);
            // Compares addresses, so the record and the loader have to hand out the same shared
            // template and not two equal copies.
            EXPECT_EQ(record->GetBuildTemplate(), model) << "the record names this template";
        }
        const auto* building = model->GetComponent<PObject_Base>();
        ASSERT_NE(building, nullptr);
        EXPECT_STREQ(building->TypeName(), c.component);
        ASSERT_NE(building->build, nullptr);
        EXPECT_EQ(building->build->name(), c.name);
        EXPECT_EQ(model->tag(), "PlaceableObject");
        EXPECT_NE(model->GetComponent<engine::BoxCollider>(), nullptr);
        EXPECT_NE(model->GetComponent<PlaceableObject>(), nullptr);
        EXPECT_FALSE(model->GetComponentsInChildren<AdjustRedMesh>(true).empty());
        // Ports, hum and explosion apply to energy buildings only; the cast skips this block for
        // the others.
        if (const auto* node = dynamic_cast<const GenericEnergyTechnology*>(building)) {
            EXPECT_EQ(node->GetMaxInputConnections(), c.inputs);
            EXPECT_EQ(node->GetMaxOutputConnections(), c.outputs);
            for (const auto* connectors : {&node->InputCableConnector, &node->OutputCableConnector})
                for (const auto& connector : *connectors) {
                    ASSERT_TRUE(connector);
                    // Below a direct child: hidden with the building (the water wheel's is on its bank box).
                    const engine::GameObject* holder = connector->parentObject();
                    // A connector may hang directly under the model or one level deeper.
                    // Connector, box, model passes after one step up, while anything deeper ends
                    // at some other object and fails.
                    if (holder != model) holder = holder->parentObject();
                    EXPECT_EQ(holder, model) << connector->name();
                }
            // Every energy building hums while it works and explodes with fire, smoke and debris: the
            // first particle system among its children, under an empty of its own, not playing yet.
            EXPECT_EQ(node->buildingAudioClip, "SFX/Loop/electric_hum");
            const engine::ParticleSystem* fire = nullptr;
            // Goes through the children in order and stops at the first that has a particle
            // system. The model itself is not searched, so the explosion has to sit below it.
            for (int i = 0; i < model->childObjectCount() && !fire; ++i)
                fire = model->childObject(i)->GetComponentInChildren<engine::ParticleSystem>(true);
            ASSERT_NE(fire, nullptr);
            EXPECT_EQ(fire->gameObject()->name(), "Explosion");
            // The system needs a holder object between itself and the model, so finding it
            // directly under the root counts as an error.
            EXPECT_NE(fire->transform().parent(), &model->transform());
            EXPECT_FALSE(fire->playOnAwake);
            EXPECT_FALSE(fire->emission.bursts.empty());
        }
        if (const auto* turbine = dynamic_cast<const EolicTechnology*>(building)) {
            EXPECT_TRUE(turbine->rotation);
        }
    }
    const engine::GameObject* plug = engine::Resources::LoadTemplate("Templates/Plug");
    ASSERT_NE(plug, nullptr);
    EXPECT_GT(plug->transform().childCount(), 0) << "the cable ends at the plug's first child";
    EXPECT_EQ(plug->transform().localScale(), glm::vec3(1.0f)) << "the save keeps one uniform scale";
    engine::Engine::Reset();
}

TEST(EnergyTemplates, ATemplateNamingAnUnknownRecordFailsWithItsPath) {
    engine::Engine::Reset();
    // Declared outside the block so that the result outlives the log capture, which covers only
    // the load.
    const engine::GameObject* made = nullptr;
    {
        LogCapture log;
        // The record name lacks its last letter and sits on a child, not on the root. The message
        // must therefore give the path inside the tree, Shed/Door, along with the component, the
        // field and the bad value.
        made = engine::LoadTreeFromText(
            R"({"name": "Shed", "children": [{"name": "Door", "components": [{"type": "PObject_Base", "build": "Solar_Smal"}]}]})",
            "Templates/Shed.json");
        EXPECT_TRUE(log.Contains("Shed/Door: component PObject_Base: field \"build\": no catalog record named \"Solar_Smal\""))
            << testing::PrintToString(log.lines);
    }
    // One bad field in a child fails the whole tree: the caller gets null and not a Shed with a
    // missing part.
    EXPECT_EQ(made, nullptr);
    engine::Engine::Reset();
}

// ---------------------------------------------------------------------------------------------------
// Console

class EnergyConsoleTest : public GameTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so that the map index and the objects below are added to a
        // prepared world.
        GameTest::SetUp();
        // Spawned buildings take this index over, which the first console test reads back as
        // builtMapIndex.
        GM::CurrentMapIndex = 1;
        // Land at height 2 from -60 to 60, sea (height 0) beyond x = 40.
        engine::GameObject* land = engine::GameObject::Create("Land");
        land->SetTag("Terrain");
        land->transform().SetPosition({-60.0f, 0.0f, -60.0f});
        // Samples lie 5 units apart in rows along x, so sample x stands at -60 + 5x. Sample 19 is
        // at 35 with height 2 and sample 20 at 40 with height -3. The ground between them slopes
        // and meets the sea level of 0 at x = 37.
        std::vector<float> heights(25 * 25);
        for (int z = 0; z < 25; ++z)
            for (int x = 0; x < 25; ++x) heights[static_cast<size_t>(z * 25 + x)] = x <= 19 ? 2.0f : -3.0f;
        land->AddComponent<engine::TerrainCollider>()->SetHeights(25, 25, 5.0f, heights);
        engine::GameObject* sea = engine::GameObject::Create("Sea");
        sea->SetTag("Ocean");
        // A thin sheet around height 0 that reaches 200 units each way from the origin. Points
        // beyond it, such as 500 500, have neither land nor sea.
        sea->AddComponent<engine::BoxCollider>()->SetSize({400.0f, 0.01f, 400.0f});
        Step();
    }

    // Run returns what a command printed, and Error returns the error line of one that is expected
    // to fail.
    ConsoleCapture console;
};

TEST_F(EnergyConsoleTest, SpawnLinkUnlinkAndDestroyAsAPlayerWould) {
    console.Run("spawn Transformator_Small 0 0");
    // The third number is the rotation about the vertical axis in degrees.
    console.Run("spawn Solar_Small 10 5 90");
    ASSERT_EQ(GM::GameBuildings.size(), 2u);
    // The list keeps the order of spawning, so the transformer is number 0 and the panel number 1
    // in the commands below.
    PObject_Base* transformer = GM::GameBuildings[0].Get();
    PObject_Base* panel = GM::GameBuildings[1].Get();
    EXPECT_NEAR(transformer->transform().position().y, 2.0f, 1e-3f) << "on the ground";
    EXPECT_NEAR(panel->transform().eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_TRUE(panel->GetComponent<PlaceableObject>()->Placed);
    // The map index is read only after a frame has run, whereas position, rotation and Placed hold
    // straight after the command.
    Step();
    EXPECT_EQ(panel->builtMapIndex, 1);

    EXPECT_EQ(console.Run("link 1 0"), "linked 1 to 0 with cable 0");
    // The banner's text without its markup.
    EXPECT_EQ(console.Run("link 0 1"), "refused: Small Solar Panel has no input ports");
    EXPECT_EQ(console.Error("link 1 1"), "error: link: cannot link 1 to 1: a building cannot be linked to itself");

    const nlohmann::json state = GameState::Build();
    EXPECT_EQ(state["buildings"][1]["record"], "Solar_Small");
    // Each port list has one entry per slot: the number of the linked building, or null when the
    // slot is empty. The panel's output 0 leads to building 0, and the transformer's input 0 comes
    // from building 1.
    EXPECT_EQ(state["buildings"][1]["outputs"][0], 0);
    EXPECT_EQ(state["buildings"][1]["outputPorts"][0]["cable"], "0");
    EXPECT_EQ(state["buildings"][0]["inputs"][0], 1);
    EXPECT_TRUE(state["buildings"][0]["inputs"][1].is_null());
    EXPECT_EQ(state["buildings"][0]["inputPorts"][0]["building"], 1);
    // Two inputs with one taken leaves 1; the panel's single output is taken, which leaves 0.
    EXPECT_EQ(state["buildings"][0]["freeInputs"], 1);
    EXPECT_EQ(state["buildings"][1]["freeOutputs"], 0);

    console.Run("unlink 1 0");
    EXPECT_EQ(console.Error("unlink 1 0"), "error: unlink: buildings 1 and 0 are not linked");
    console.Run("spawn Transformator_Small 20 0");  // 2
    // `destroy` takes a building off the list at once: the same index then names the next one, or none.
    console.Run("destroy 2");
    // Two buildings remain, with numbers 0 and 1, so 2 is already outside the list without a Step
    // in between.
    EXPECT_EQ(console.Error("destroy 2"), "error: destroy: no building 2 (the list has 2)");
    // One the game destroys itself stays listed until the frame's end; until then the commands of that
    // frame refuse it as one already gone (they neither destroy it twice nor link it, nor charge for it).
    console.Run("spawn Transformator_Small -20 0");  // 2
    engine::Destroy(GM::GameBuildings[2]->gameObject());
    for (const char* line : {"destroy 2", "link 1 2", "repair 2"})
        EXPECT_EQ(console.Error(line), std::string("error: ") + std::string(line).substr(0, std::string(line).find(' ')) +
                                           ": building 2 no longer exists")
            << line;
    // The panel's one output was freed by the unlink above, and the refused link to the dying
    // building must not have taken it.
    EXPECT_EQ(panel->GetComponent<GenericEnergyTechnology>()->GetAvaliableOutputCount(), 1);
    Step();
    // Removing number 0 moves the panel from 1 to 0 and leaves a list of one.
    console.Run("destroy 0");
    Step();
    EXPECT_EQ(GM::GameBuildings.size(), 1u);
    EXPECT_EQ(console.Error("destroy 7"), "error: destroy: no building 7 (the list has 1)");
    EXPECT_EQ(console.Error("spawn Nope 0 0"), "error: spawn: no building record named 'Nope' (help spawn lists them)");
    EXPECT_EQ(console.Error("spawn Harbor"), "error: spawn: no building record named 'Harbor' (help spawn lists them)");
    // Land ends at 60 and the sea at 200, so no surface lies under this point.
    EXPECT_EQ(console.Error("spawn Solar_Small 500 500"), "error: spawn: no ground at 500 500");
}

// The objects no record buys (the harbor, trees, rocks) come by their template path; `active` shows one
// part of them, such as a harbor level.
TEST_F(EnergyConsoleTest, SpawnByTemplatePathAndShowAPart) {
    const std::string out = console.Run("spawn Templates/Harbor -20 0");
    EXPECT_NE(out.find("(Harbor"), std::string::npos) << out;
    ASSERT_EQ(GM::GameBuildings.size(), 1u);
    engine::GameObject* harbor = GM::GameBuildings[0]->gameObject();
    // The active command finds its object by the full path from the root, so the path is built
    // from the harbor's actual name.
    const std::string level2 = harbor->transform().Path() + "/Level2";
    engine::Transform* model = harbor->transform().Find("Level2");
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->gameObject()->activeSelf()) << "one level shown at a time";
    EXPECT_EQ(console.Run("active " + level2 + " 1"), level2 + " shown");
    EXPECT_TRUE(model->gameObject()->activeSelf());
    console.Run("spawn Templates/Tree_Pine 20 30");
    // The harbor and the tree both count as buildings here, although neither was spawned by a
    // record name.
    EXPECT_EQ(GM::GameBuildings.size(), 2u);
    Step();
    EXPECT_FALSE(GameState::Build()["buildings"].empty()) << "the state lists objects without a record too";
    EXPECT_EQ(console.Error("spawn Templates/Nope 0 0"), "error: spawn: no template 'Templates/Nope'");
    EXPECT_EQ(console.Error("active Nowhere 1"), "error: active: no object at 'Nowhere'");
    EXPECT_EQ(console.Error("active " + level2 + " yes"), "error: active: give 0 or 1, got 'yes'");
}

// A testing aid must not build what the game could never hold: a point placement would refuse is refused
// with the reason (unless forced), bad numbers never reach the building, and the centrals stay.
TEST_F(EnergyConsoleTest, SpawnAtAPointRefusesWhatPlacementWouldRefuseUnlessForced) {
    // Building 0, the neighbour that the "Too close" row runs into and names.
    console.Run("spawn Transformator_Small 0 0");
    struct Case {
        const char* line;
        const char* error;  // the whole error line
    };
    // At 36.5 the ground is still half a unit above the sea, but the waterline is at 37, so a
    // corner of the panel is over water. The values 1e39 and 1e40 are beyond the largest float,
    // about 3.4e38, and would become infinite if they were converted.
    const Case cases[] = {
        {"spawn Solar_Small 60 0", "error: spawn: placement would refuse 60 0: On water (add force to place it anyway)"},
        {"spawn Solar_Small 36.5 0", "error: spawn: placement would refuse 36.5 0: On water"},  // a corner
        {"spawn Solar_Small 1 1", "error: spawn: placement would refuse 1 1: Too close to Small Transformer (building 0)"},
        {"spawn Solar_Small force", "error: spawn: force needs a point: without one the spot is free anyway"},
        {"spawn Solar_Small 20 0 1e40", "error: spawn: ROTATION_Y is out of range, got '1e40'"},
        {"spawn Solar_Small 1e39 0", "error: spawn: X is out of range, got '1e39'"},
        {"spawn Solar_Small 20 nan", "error: spawn: Z must be a number, got 'nan'"},
        {"spawn Solar_Smal 20 0", "error: spawn: no building record named 'Solar_Smal' (did you mean Solar_Small? help "
                                  "spawn lists them)"},
        {"spawn Eolic 20 0", "error: spawn: no building record named 'Eolic' (did you mean Eolic_Big, Eolic_Medium or "
                             "Eolic_Small? help spawn lists them)"},
    };
    for (const Case& c : cases) {
        const std::string error = console.Error(c.line);
        // Only as many characters as the row holds are compared, so a row may stop early. The 36.5
        // row, for instance, leaves out the hint about force.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.line;
    }
    EXPECT_EQ(GM::GameBuildings.size(), 1u) << "nothing refused was built";

    // The same point that was refused above. Force follows the rotation, so the 0 is written out.
    console.Run("spawn Solar_Small 1 1 0 force");
    console.Run("spawn Solar_Small 60 0 45 force");
    ASSERT_EQ(GM::GameBuildings.size(), 3u);
    for (const auto& ref : GM::GameBuildings) {
        const glm::vec3 p = ref->transform().position();
        // The check for bad numbers covers every building in the list, including the forced ones.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    EXPECT_NEAR(GM::GameBuildings[2]->transform().eulerAngles().y, 45.0f, 1e-3f);

    // A central as the map holds it.
    engine::GameObject* central = engine::Instantiate(engine::Resources::LoadTemplate("Templates/ElectricCentral"),
                                                      glm::vec3(20.0f, 2.0f, 20.0f), glm::quat(1, 0, 0, 0));
    // Put on the list by hand, since this central does not come from spawn. It becomes number 3,
    // behind the transformer and the two forced panels.
    GM::GameBuildings.emplace_back(central->GetComponent<PObject_Base>());
    ASSERT_EQ(GM::GameBuildings.size(), 4u);
    EXPECT_EQ(console.Error("destroy 3"),
              "error: destroy: building 3 is an electric central: centrals belong to the map and are never destroyed");
    Step();
    // Still four after a frame, so the central was neither removed late nor listed a second time.
    EXPECT_EQ(GM::GameBuildings.size(), 4u);

    // help spawn names every record it can build.
    const std::string help = console.Run("help spawn");
    for (const char* record : {"Solar_Small", "Transformator_Big", "Eolic_Medium", "ResearchCenter_Small"})
        EXPECT_NE(help.find(std::string("  ") + record + " — "), std::string::npos) << record << "\n" << help;
}

TEST_F(EnergyConsoleTest, SpawnWithoutAPointStartsAtTheCentreOfTheView) {
    engine::GameObject* eye = engine::GameObject::Create("Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<engine::Camera>();
    eye->transform().SetPosition({-30.0f, 40.0f, -20.0f});
    // Looks at a point on the land at height 2, so the centre of the view meets the ground at x =
    // -30 and z = 10. The tolerance of 3 leaves room for a search that starts there and settles
    // close by.
    eye->transform().LookAt({-30.0f, 2.0f, 10.0f});
    Step();
    ASSERT_NO_FATAL_FAILURE(console.Run("spawn Transformator_Small"));
    // Must come before back(), which is undefined on an empty list.
    ASSERT_FALSE(GM::GameBuildings.empty());
    const glm::vec3 p = GM::GameBuildings.back()->transform().position();
    EXPECT_NEAR(p.x, -30.0f, 3.0f);
    EXPECT_NEAR(p.z, 10.0f, 3.0f);
}

TEST_F(EnergyConsoleTest, SpawnWithoutAPointFindsFreeLandForFiftyBuildings) {
    // Even turns place a transformer and odd turns a panel, so the search has to fit two kinds of
    // building around each other. The loop stops at the first command that fails fatally.
    for (int i = 0; i < 50; ++i) ASSERT_NO_FATAL_FAILURE(console.Run(i % 2 ? "spawn Solar_Small" : "spawn Transformator_Small")) << i;
    Step();
    std::vector<engine::Bounds> boxes;
    for (const auto& ref : GM::GameBuildings) {
        const PObject_Base* b = ref.Get();
        ASSERT_NE(b, nullptr);
        // Height 2 also rules out the slope between x = 35 and x = 40, where the ground is still
        // land but already falling.
        EXPECT_NEAR(b->transform().position().y, 2.0f, 1e-3f) << "on land, not in the sea";
        boxes.push_back(b->GetComponent<engine::BoxCollider>()->bounds());
    }
    // Starting j at i + 1 compares each pair once and no box with itself. For 50 boxes that is
    // 1225 pairs.
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].Intersects(boxes[j])) << i << " " << j;
}

}  // namespace
