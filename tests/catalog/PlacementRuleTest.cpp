// One rule for every way a building is set down, on the real island: at each kind of spot a bought
// building dragged there with a finger (and confirmed) and `spawn` at the same spot take it or refuse it
// alike, and a refused spot says why in the build window.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <optional>
#include <string>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/ui/Text.h"
#include "support/Scenario.h"

namespace {

using nlohmann::json;

constexpr const char* kBuildButton = "MenuFrame/SafeArea/LeftMenu/Mask/BuildButton";
constexpr const char* kBuildList = "WindowManager/BuildMenuWindow/Panel/Scroll/Viewport/Content/";
constexpr const char* kOk = "WindowManager/BuildWindow/Panel/Ok_";
constexpr const char* kCancel = "WindowManager/BuildWindow/Panel/Cancel_";
constexpr const char* kReason = "WindowManager/BuildWindow/Panel/Reason";

class PlacementRuleTest : public Scenario {
protected:
    // The highest land or sea at (x, z), where a finger pointing there finds the ground.
    static std::optional<glm::vec3> Surface(glm::vec2 p) {
        for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(engine::Ray({p.x, 500.0f, p.y}, {0, -1, 0})))
            if (hit.gameObject() && (hit.gameObject()->CompareTag("Terrain") || hit.gameObject()->CompareTag("Ocean")))
                return hit.point;
        return std::nullopt;
    }
    static std::optional<glm::vec2> OnScreen(glm::vec3 world) {
        const glm::vec3 s = engine::Camera::main()->WorldToScreenPoint(world);
        if (s.z <= 0.0f) return std::nullopt;
        return glm::vec2(s.x, s.y);
    }
    // The text the build window shows under the building (a label: `widgets` lists what takes taps).
    static std::string ShownReason() {
        const engine::GameObject* label = engine::FindGameObject(kReason);
        const auto* text = label && label->activeInHierarchy() ? label->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "(no reason label)";
    }

    // Puts the camera rig over `rig`, opens the build menu and buys a small solar panel; its placement.
    json Buy(glm::vec2 rig) {
        Run(fmt::format("camera {} {}", rig.x, rig.y));
        Run("frames 2");
        Run(fmt::format("press {}", kBuildButton));
        Run("seconds 1.1");
        Run(fmt::format("press {}Item_Solar_Small", kBuildList));
        Run("seconds 1.1");
        return State()["placement"];
    }
    // Where the centre of the view lies from the camera rig's point on the ground.
    void MeasureViewOffset(glm::vec2 rig) {
        const json p = Buy(rig)["position"];
        viewOffset = glm::vec2(p[0].get<float>(), p[2].get<float>()) - rig;
        Run(fmt::format("press {}", kCancel));
        Run("seconds 1.1");
    }
    glm::vec2 viewOffset{0.0f};

    // What the purchase made of the spot, and what spawn made of the same one.
    struct Verdicts {
        bool dragValid = false, confirmed = false;
        std::string dragReason, windowReason;
        std::string spawnError;  // "" when spawn took the spot
    };
    // Buys a small solar panel, drags it with a finger from where it shows to `target`, reads its verdict,
    // presses confirm; then asks spawn at the spot where the drag left it (a line that must fail when the
    // spot is not expected free, else one that must work: a disagreement fails the case).
    Verdicts At(glm::vec2 target, bool expectFree) {
        Verdicts v;
        // The new building shows at the centre of the view, some way from the spot.
        const json start = Buy(target - viewOffset + glm::vec2(8.0f, 6.0f));
        const std::optional<glm::vec3> ground = Surface(target);
        const std::optional<glm::vec2> to = ground ? OnScreen(*ground) : std::nullopt;
        EXPECT_TRUE(to && start["screen"].is_array()) << "the spot and the building on screen";
        if (!to || !start["screen"].is_array()) return v;
        Run(fmt::format("drag {:.1f} {:.1f} {:.1f} {:.1f} 0.5", start["screen"][0].get<double>(), start["screen"][1].get<double>(),
                        to->x, to->y));
        Run("frames 2");
        const json placed = State()["placement"];
        v.dragValid = placed["valid"].get<bool>();
        v.dragReason = placed["reason"].get<std::string>();
        v.windowReason = ShownReason();
        const json at = placed["position"];
        const double money = State()["money"].get<double>();
        const size_t listed = State()["buildings"].size();
        Run(fmt::format("press {}", kOk));
        Run("frames 2");
        json s = State();
        v.confirmed = s["placement"].is_null();
        EXPECT_EQ(s["buildings"].size(), listed + (v.confirmed ? 1 : 0));
        EXPECT_EQ(s["money"].get<double>(), money - (v.confirmed ? 1500.0 : 0.0)) << "paid only when placed";
        if (v.confirmed) {
            Run(fmt::format("destroy {}", listed));
        } else {
            Run(fmt::format("press {}", kCancel));
        }
        Run("seconds 1.1");
        const std::string spawn = fmt::format("spawn Solar_Small {:.3f} {:.3f}", at[0].get<double>(), at[2].get<double>());
        if (expectFree) {
            Run(spawn);
            Run(fmt::format("destroy {}", listed));
        } else {
            v.spawnError = Error(spawn);
        }
        Run("frames 2");
        return v;
    }
};

TEST_F(PlacementRuleTest, TheDragTheConfirmAndSpawnJudgeEverySpotAlike) {
    ASSERT_TRUE(Boot());
    const json s = State();
    const json& c = s["buildings"][static_cast<size_t>(IndexOf(s, "ElectricCentral", 1))]["position"];
    const glm::vec2 central(c[0].get<float>(), c[2].get<float>());
    const glm::vec2 tree = central + glm::vec2(-20.0f, 18.0f);
    Run(fmt::format("spawn Templates/Tree_Pine {} {}", tree.x, tree.y));
    MeasureViewOffset(central);

    struct Case {
        const char* spot;
        std::optional<glm::vec2> at;  // none: the content has no such spot on the island
        const char* reason;           // "" for a free spot
    };
    const Case cases[] = {
        {"free land", central + glm::vec2(-20.0f, -16.0f), ""},
        {"the sea", glm::vec2(40.0f, 256.0f), "On water"},
        {"the river", std::nullopt, "On water"},                 // the island has none
        {"a plot not bought", central + glm::vec2(-20.0f, -75.0f), "Land not bought yet"},
        {"a standing building (the central)", central + glm::vec2(1.0f, 1.0f), "Too close to "},
        {"a tree", tree + glm::vec2(0.5f, 0.5f), "Too close to a tree"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.spot);
        if (!row.at) continue;
        const bool free = std::string(row.reason).empty();
        const Verdicts v = At(*row.at, free);
        EXPECT_EQ(v.dragValid, free);
        EXPECT_EQ(v.confirmed, free) << "the confirm agrees with the colour";
        EXPECT_EQ(v.dragReason.substr(0, std::string(row.reason).size()), row.reason) << v.dragReason;
        EXPECT_EQ(v.windowReason, v.dragReason) << "the build window shows the reason";
        if (!free) {
            EXPECT_NE(v.spawnError.find(": " + v.dragReason), std::string::npos) << v.spawnError;
        }
    }
}

// A move looks through the building it moves, and through nothing else: set down squarely on another
// building of its kind (whose collider lies between the anchors) it is refused and the building stays.
TEST_F(PlacementRuleTest, AMoveIsRefusedOnAnotherBuildingAndTakenOverItsOwnPlace) {
    ASSERT_TRUE(Boot());
    Run("spawn Solar_Small 250 230");  // 2
    Run("spawn Solar_Small 262 236");  // 3
    const json before = State()["buildings"];
    const auto moveOnto = [&](const json& target) {
        TapBuilding(3);
        Run("press BuildingPanel/Panel/Windows/Strip/HomeWindow/Buttons/MoveButton");
        Run("seconds 1.2");
        const json from = State()["placement"]["screen"];
        const std::optional<glm::vec2> to = OnScreen({target[0].get<float>(), target[1].get<float>(), target[2].get<float>()});
        ASSERT_TRUE(to.has_value());
        Run(fmt::format("drag {:.1f} {:.1f} {:.1f} {:.1f} 0.5", from[0].get<double>(), from[1].get<double>(), to->x, to->y));
        Run("frames 2");
    };

    moveOnto(before[2]["position"]);
    json p = State()["placement"];
    EXPECT_FALSE(p["valid"].get<bool>()) << p.dump();
    EXPECT_EQ(p["reason"], "Too close to Small Solar Panel");
    EXPECT_EQ(ShownReason(), "Too close to Small Solar Panel");
    Run(fmt::format("press {}", kOk));
    Run("frames 2");
    EXPECT_FALSE(State()["placement"].is_null()) << "the move goes on";
    Run(fmt::format("press {}", kCancel));
    Run("seconds 1.2");
    const json stayed = State()["buildings"];
    ASSERT_EQ(stayed.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(stayed[i]["position"], before[i]["position"]) << "nothing moved";

    // Over its own place (a little off it) the copy is free to go.
    json own = before[3]["position"];
    own[0] = own[0].get<double>() + 1.0;
    moveOnto(own);
    p = State()["placement"];
    EXPECT_TRUE(p["valid"].get<bool>()) << p.dump();
    Run(fmt::format("press {}", kOk));
    Run("seconds 1.2");
    const json after = State();
    EXPECT_TRUE(after["placement"].is_null());
    EXPECT_NEAR(after["buildings"][3]["position"][0].get<double>(), own[0].get<double>(), 0.5);
}

}  // namespace
