// The clock panel gives way to full-size windows (it would cover their close button), not to side panels.
#include <gtest/gtest.h>

#include "platform/GameObject.h"
#include "support/Scenario.h"
#include "ui/WindowManager.h"

namespace {

class GivesWayToWindowsTest : public Scenario {
protected:
    static bool ClockShown() {
        const engine::GameObject* root = engine::FindGameObject("DayClock");
        const engine::Transform* panel = root ? root->transform().Find("SafeArea/Panel") : nullptr;
        return panel && panel->gameObject()->activeSelf();
    }
};

TEST_F(GivesWayToWindowsTest, TheClockHidesUnderAFullWindowAndComesBackWhenItCloses) {
    ASSERT_TRUE(Boot());
    EXPECT_TRUE(ClockShown());
    Run("press MenuFrame/SafeArea/LeftMenu/Mask/OverviewButton");
    Run("frames 2");
    EXPECT_FALSE(ClockShown());
    auto* manager = engine::FindObjectOfType<WindowManager>();
    ASSERT_NE(manager, nullptr);
    manager->CloseAll();
    Run("frames 2");
    EXPECT_TRUE(ClockShown());
}

}  // namespace
