// Taps on buildings and connection mode, played through the console's taps and presses on the real game.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/GameManager.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/PObject_Base.h"
#include "input/TapOnObject.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Physics.h"
#include "support/Scenario.h"
#include "ui/WindowManager.h"

namespace {

using nlohmann::json;

constexpr const char* kOutputAdd = "BuildingPanel/Panel/Windows/Strip/OutputWindow/AddConnection";
constexpr const char* kInputAdd = "BuildingPanel/Panel/Windows/Strip/InputWindow/AddConnection";

class TapTest : public Scenario {
protected:
    // Building indices after Setup: 0 and 1 the centrals, then the buildings spawned here.
    void SetUpIsland() {
        ASSERT_TRUE(Boot());
        Run("spawn Transformator_Small 250 230");  // 2
        Run("spawn Solar_Small 262 236");          // 3
        Run("spawn Transformator_Small 240 240");  // 4
        Run("frames 2");
    }
    // Opens building i's panel on its output tab and starts connection mode from there.
    void ConnectFromOutput(int i) {
        TapBuilding(i);
        PressTab(2);
        Run(std::string("press ") + kOutputAdd);
        Run("seconds 1.1");
    }
};

TEST_F(TapTest, ATapOpensThePanelOfTheBuildingUnderTheFingerAndADragDoesNot) {
    SetUpIsland();
    json s = State();
    EXPECT_TRUE(s["panel"].is_null());

    // A drag over the transformer moves (the camera's business): no panel.
    const json at = s["buildings"][2]["screen"];
    const double x = at[0].get<double>(), y = at[1].get<double>();
    Run(fmt::format("drag {:.0f} {:.0f} {:.0f} {:.0f} 0.2", x, y, x + 3, y));
    Run("seconds 0.6");
    EXPECT_TRUE(State()["panel"].is_null());

    TapBuilding(2);
    s = State();
    ASSERT_FALSE(s["panel"].is_null());
    EXPECT_EQ(s["panel"]["building"], 2);
    EXPECT_EQ(s["panel"]["open"], true);
    EXPECT_EQ(s["panel"]["tab"], 0);
    EXPECT_EQ(s["panel"]["buttons"], json({"Move", "Repair", "Destroy"}));

    // Esc closes the panel; a tap within half a second of the closing is ignored, a later one opens.
    Run("key escape");
    TapBuilding(3, 0.1);
    EXPECT_TRUE(State()["panel"].is_null());
    Run("seconds 0.5");
    TapBuilding(3);
    EXPECT_EQ(State()["panel"]["building"], 3);
}

TEST_F(TapTest, TheBuildingUnderTheMouseIsLitWhileItCanBeTapped) {
    SetUpIsland();
    const json at = State()["buildings"][2]["screen"];
    const auto* tap = engine::FindObjectOfType<TapOnObject>(true);
    ASSERT_NE(tap, nullptr);
    auto* building = GameManager::GameBuildings[2].Get();
    const auto glow = [&] {
        float most = 0.0f;
        for (const engine::MeshRenderer* r : building->GetComponentsInChildren<engine::MeshRenderer>())
            for (const auto& m : r->materials)
                if (m) most = std::max(most, m->emission.x);
        return most;
    };
    const float unlit = glow();
    engine::Input::InjectMousePosition({at[0].get<float>(), at[1].get<float>()});
    Run("frames 2");
    EXPECT_EQ(tap->hovered.Get(), building);
    EXPECT_GT(glow(), unlit);
    // Away from it: back to its own look.
    engine::Input::InjectMousePosition({5.0f, 5.0f});
    Run("frames 2");
    EXPECT_EQ(tap->hovered.Get(), nullptr);
    EXPECT_EQ(glow(), unlit);
}

TEST_F(TapTest, ABlockerOverABuildingOrAMenuWindowStopsTaps) {
    SetUpIsland();
    // A menu window tracked as open (one that does not cover the building, and held open: a press on the
    // world would close it first): taps on buildings do nothing; the build and connection windows let them
    // through.
    auto* manager = engine::FindObjectOfType<WindowManager>();
    ASSERT_NE(manager, nullptr);
    manager->BlockSwitch = true;
    for (const int window : {0, 5, 7}) {
        manager->currentOpenWindow = window;
        TapBuilding(2);
        EXPECT_TRUE(State()["panel"].is_null()) << window;
    }
    manager->currentOpenWindow = WindowManager::ConnectionWindowIndex;
    TapBuilding(2);
    EXPECT_EQ(State()["panel"]["building"], 2);
    manager->currentOpenWindow = -1;
    manager->BlockSwitch = false;
    Run("key escape");
    Run("seconds 0.6");

    // Blockers: a BlockArea box high over the transformer, and an unbought plot (a "Terrenos" child tagged
    // like a building) on the line of sight between the camera and it. Neither lets the tap open it.
    struct Blocker {
        const char* parent;
        bool onLineOfSight;
    };
    for (const Blocker& b : {Blocker{"BlockArea", false}, Blocker{"Terrenos", true}}) {
        SCOPED_TRACE(b.parent);
        const json building = State()["buildings"][2];
        const glm::vec3 at(building["position"][0].get<float>(), building["position"][1].get<float>() + 1.3f,
                           building["position"][2].get<float>());
        engine::GameObject* parent = engine::GameObject::Create(b.parent);
        engine::GameObject* blocker = engine::GameObject::Create("Blocker", &parent->transform());
        blocker->SetTag("PlaceableObject");
        const glm::vec3 eye = engine::Camera::main()->transform().position();
        blocker->transform().SetPosition(b.onLineOfSight ? glm::mix(at, eye, 0.3f) : at + glm::vec3(0.0f, 60.0f, 0.0f));
        blocker->AddComponent<engine::BoxCollider>()->SetSize({3.0f, 3.0f, 3.0f});
        engine::Physics::SyncTransforms();
        TapBuilding(2);
        EXPECT_TRUE(State()["panel"].is_null());
        engine::DestroyImmediate(parent);
        engine::Physics::SyncTransforms();
    }
    TapBuilding(2);
    EXPECT_EQ(State()["panel"]["building"], 2);
}

TEST_F(TapTest, ConnectionModeLaysACableBetweenTheRightPortsAndEnds) {
    SetUpIsland();
    ConnectFromOutput(2);
    json s = State();
    EXPECT_TRUE(s["panel"].is_null()) << "connection mode closes the panel";
    ASSERT_FALSE(s["connectionMode"].is_null());
    EXPECT_EQ(s["connectionMode"]["building"], 2);
    EXPECT_EQ(s["connectionMode"]["side"], "output");
    // The port icons show in connection mode, over the buildings with free ports.
    EXPECT_EQ(s["buildings"][0]["portIcons"]["input"]["shown"], true);
    EXPECT_TRUE(s["buildings"][0]["portIcons"]["input"]["screen"].is_array());

    TapBuilding(0, 1.2);
    s = State();
    EXPECT_TRUE(s["connectionMode"].is_null());
    EXPECT_EQ(s["buildings"][2]["outputs"], json({0, nullptr}));
    EXPECT_EQ(s["buildings"][0]["inputs"][0], 2);
    EXPECT_FALSE(s["buildings"][2]["outputPorts"][0]["cable"].is_null());
    EXPECT_EQ(s["buildings"][0]["portIcons"]["input"]["shown"], false) << "icons hide after connection mode";

    // From an input: the solar panel feeds transformer 2.
    TapBuilding(2);
    PressTab(1);
    Run(std::string("press ") + kInputAdd);
    Run("seconds 1.1");
    TapBuilding(3, 1.2);
    s = State();
    EXPECT_EQ(s["buildings"][2]["inputs"], json({3, nullptr}));
    EXPECT_EQ(s["buildings"][3]["outputs"], json({2}));

    // Taps open panels again.
    TapBuilding(4);
    EXPECT_EQ(State()["panel"]["building"], 4);
}

TEST_F(TapTest, EachRefusalShowsItsTextAndKeepsConnectionMode) {
    SetUpIsland();
    Run("link 3 2");
    Run("link 2 4");
    Run("spawn Solar_Small 270 226");  // 5, without inputs
    Run("spawn Solar_Small 244 220");  // 6, its output free
    Run("frames 2");
    struct Case {
        int from;  // connection mode from this building's output
        int tapped;
        std::string alert;  // a part of the alert shown
    };
    const Case cases[] = {
        {6, 0, "Only transformers can be connected to the electric central"},
        {4, 2, " is already connected to "},
        {2, 5, "Small Solar Panel has no <color=#00FF00>input</color> ports"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert);
        const json before = State()["buildings"];
        ConnectFromOutput(c.from);
        TapBuilding(c.tapped, 0.2);
        const json s = State();
        ASSERT_FALSE(s["connectionMode"].is_null());
        bool found = false;
        for (const auto& text : s["notifications"]) found = found || text.get<std::string>().find(c.alert) != std::string::npos;
        EXPECT_TRUE(found) << s["notifications"].dump();
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(s["buildings"][i]["outputs"], before[i]["outputs"]) << i;
        Run("press WindowManager/ConnectionWindow/Panel/Cancel_");
        Run("seconds 1.2");
        EXPECT_TRUE(State()["connectionMode"].is_null());
    }
}

// The central's pick box reaches above its chimneys: a finger over a transformer standing behind it, where
// only the box of the central is in the way, opens the transformer (and in connection mode links to it).
TEST_F(TapTest, ATapGoesToTheBuildingWhoseShapeIsUnderTheFingerBeforeALargerPickBox) {
    ASSERT_TRUE(Boot());
    const PObject_Base* central = GameManager::GameBuildings.at(0).Get();
    ASSERT_NE(central, nullptr);
    // Behind the central as the camera looks (along the view's heading), close enough to show over its roof.
    const engine::Camera* camera = engine::Camera::main();
    glm::vec3 heading = camera->transform().forward();
    heading.y = 0.0f;
    heading = glm::normalize(heading);
    const glm::vec3 behind = central->transform().position() + heading * 11.0f;
    Run(fmt::format("spawn Transformator_Small {:.1f} {:.1f}", behind.x, behind.z));  // 2
    Run("spawn Solar_Small 250 210");                                                 // 3
    Run("frames 2");
    const engine::GameObject* transformer = GameManager::GameBuildings.at(2)->gameObject();
    // A screen point where the first pick box is the central's, the central's shape is not under the
    // finger and the transformer's is.
    std::optional<glm::vec2> spot;
    for (int y = 0; y < engine::Screen::height() && !spot; y += 4)
        for (int x = 0; x < engine::Screen::width() && !spot; x += 4) {
            const glm::vec2 p(static_cast<float>(x), static_cast<float>(y));
            const engine::Ray ray = camera->ScreenPointToRay(p);
            engine::RaycastHit first;
            if (!engine::Physics::Raycast(ray, first) || first.gameObject() != central->gameObject()) continue;
            if (!TapOnObject::ShapeDistance(*central->gameObject(), ray) && TapOnObject::ShapeDistance(*transformer, ray))
                spot = p;
        }
    ASSERT_TRUE(spot.has_value()) << "the transformer shows inside the central's pick box";
    const std::string tap = fmt::format("tap {:.0f} {:.0f}", spot->x, spot->y);

    Run(tap);
    Run("seconds 0.6");
    ASSERT_FALSE(State()["panel"].is_null());
    EXPECT_EQ(State()["panel"]["building"], 2);
    Run("key escape");
    Run("seconds 0.6");

    // In connection mode from the solar panel's output the same tap links it to the transformer.
    ConnectFromOutput(3);
    Run(tap);
    Run("seconds 1.2");
    const json s = State();
    EXPECT_TRUE(s["connectionMode"].is_null());
    EXPECT_EQ(s["buildings"][3]["outputs"], json({2}));
    for (const auto& text : s["notifications"])
        EXPECT_EQ(text.get<std::string>().find("Only transformers"), std::string::npos) << text;
}

// A tap on a building beside an open menu window only closes the window; the next tap opens the building.
TEST_F(TapTest, ATapThatClosesAMenuWindowDoesNothingElse) {
    SetUpIsland();
    // A solar panel at the bottom-left corner, beside the menu windows.
    engine::RaycastHit ground;
    ASSERT_TRUE(engine::Physics::Raycast(engine::Camera::main()->ScreenPointToRay({120.0f, 120.0f}), ground));
    Run(fmt::format("spawn Solar_Small {:.1f} {:.1f}", ground.point.x, ground.point.z));  // 5
    Run("frames 2");
    const char* menus[] = {"MenuFrame/SafeArea/LeftMenu/Mask/BuildButton", "MenuFrame/SafeArea/LeftMenu/Mask/UpgradesButton"};
    for (const char* menu : menus) {
        SCOPED_TRACE(menu);
        Run(fmt::format("press {}", menu));
        Run("seconds 1.1");
        ASSERT_NE(State()["window"], -1);
        TapBuilding(5);
        json s = State();
        EXPECT_EQ(s["window"], -1) << "the tap closed the window";
        EXPECT_TRUE(s["panel"].is_null()) << "and opened nothing";
        TapBuilding(5);
        s = State();
        ASSERT_FALSE(s["panel"].is_null());
        EXPECT_EQ(s["panel"]["building"], 5);
        Run("key escape");
        Run("seconds 0.6");
    }
}

}  // namespace
