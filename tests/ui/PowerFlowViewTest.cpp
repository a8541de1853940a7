// The power-flow view: switched from the left menu, cables coloured by what they carried in the last tick,
// and everything back to the ordinary look when it is switched off.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "input/TapOnObject.h"
#include "platform/GameObject.h"
#include "platform/Render.h"
#include "support/Scenario.h"
#include "ui/PowerFlowView.h"

namespace {

using nlohmann::json;

class PowerFlowViewTest : public Scenario {};

engine::LineRenderer* Line(const std::string& cable) {
    for (engine::GameObject* go : engine::FindGameObjectsWithTag("ElectricCable"))
        if (go->name() == cable) return go->GetComponent<engine::LineRenderer>();
    return nullptr;
}

TEST_F(PowerFlowViewTest, CablesShowIdleWorkingAndOverloadedAndGoBackWhenOff) {
    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small 250 230");  // 2: fed by a small panel, working
    Run("spawn Solar_Small 262 236");          // 3
    Run("spawn Transformator_Small 214 226");  // 4: fed beyond its capacity, overloaded
    Run("spawn Solar_Big 206 212");            // 5
    Run("spawn Transformator_Small 240 205");  // 6: fed by nothing, idle
    Run("link 3 2");                           // cable 0
    Run("link 2 0");                           // 1
    Run("link 5 4");                           // 2: two of the big panel's six outputs feed 4
    Run("link 5 4");                           // 3
    Run("link 4 0");                           // 4
    Run("link 6 0");                           // 5
    Ticks(1);
    EXPECT_TRUE(State()["powerFlow"].is_null());

    Run("press MenuFrame/SafeArea/LeftMenu/Mask/FlowButton");
    Ticks(2);
    const json flow = State()["powerFlow"];
    ASSERT_TRUE(flow.is_object());
    std::map<std::string, json> byCable;
    for (const json& c : flow["cables"]) byCable[c["cable"].get<std::string>()] = c;
    ASSERT_EQ(byCable.size(), 6u) << flow.dump();
    EXPECT_EQ(byCable["0"]["flow"], "working");
    EXPECT_EQ(byCable["0"]["amount"], 50.0);
    EXPECT_EQ(byCable["1"]["flow"], "working");
    EXPECT_EQ(byCable["1"]["amount"], 50.0);
    EXPECT_EQ(byCable["4"]["flow"], "overloaded");
    EXPECT_EQ(byCable["4"]["amount"], 100.0) << "an overloaded transformer passes on its capacity";
    EXPECT_EQ(byCable["5"]["flow"], "idle");
    EXPECT_EQ(byCable["5"]["amount"], 0.0);
    for (const char* cable : {"0", "4", "5"}) {
        const engine::LineRenderer* line = Line(cable);
        ASSERT_NE(line, nullptr);
        ASSERT_NE(line->material, nullptr);
        EXPECT_EQ(line->material->color, PowerFlowView::ColourOf(cable[0] == '0'   ? PowerFlowView::Flow::Working
                                                                  : cable[0] == '4' ? PowerFlowView::Flow::Overloaded
                                                                                    : PowerFlowView::Flow::Idle));
    }
    // The three colours stay apart in lightness too (seen apart without telling hues).
    const auto lightness = [](glm::vec4 c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; };
    EXPECT_GT(lightness(PowerFlowView::ColourOf(PowerFlowView::Flow::Working)) -
                  lightness(PowerFlowView::ColourOf(PowerFlowView::Flow::Idle)), 0.15f);
    EXPECT_GT(lightness(PowerFlowView::ColourOf(PowerFlowView::Flow::Idle)) -
                  lightness(PowerFlowView::ColourOf(PowerFlowView::Flow::Overloaded)), 0.15f);

    // Off: the view is disabled (no frame work) and the cables look as before.
    Run("press MenuFrame/SafeArea/LeftMenu/Mask/FlowButton");
    Run("frames 1");
    EXPECT_TRUE(State()["powerFlow"].is_null());
    const PowerFlowView* view = engine::FindObjectOfType<PowerFlowView>(true);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->enabled());
    for (const char* cable : {"0", "1", "2", "3", "4", "5"}) {
        const engine::LineRenderer* line = Line(cable);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->material, TapOnObject::DefaultCableMaterial()) << cable;
        EXPECT_FLOAT_EQ(line->widthMultiplier, 0.3f) << cable;
    }
}

}  // namespace
