// The panel's tab row against strips with the wrong number of tab windows.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <vector>

#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "support/GameTest.h"
#include "support/LogCapture.h"
#include "ui/TopWindowMenu.h"

namespace {

// Each case gives the menu nine flags and a strip one window too long or too short, then checks
// the logged message and which windows are active afterwards.
class TopWindowMenuTest : public GameTest {};

TEST_F(TopWindowMenuTest, AStripWithMoreWindowsThanFlagsIsLeftAloneAndOneWithFewerIsSetFromTheFirstFlags) {
    const std::vector<bool> flags = {true, false, true, false, false, false, false, false, true};
    struct Case {
        int windows;
        const char* logged;
        bool changed;
    };
    const Case cases[] = {
        {10, "Bool Array length is < than container child's count, aborting...", false},
        {8, "Bool Array length is > than container child's count", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        engine::GameObject* strip = engine::GameObject::Create("Strip");
        strip->AddComponent<engine::RectTransform>();
        for (int i = 0; i < c.windows; ++i) engine::GameObject::Create(fmt::format("W{}", i), &strip->transform());
        engine::GameObject* row = engine::GameObject::Create("Menu");
        row->AddComponent<engine::RectTransform>();
        // Nine tabs match the nine flags, so the window count is the only mismatch.
        for (int i = 0; i < 9; ++i)
            engine::GameObject::Create(fmt::format("Tab{}", i), &row->transform())->AddComponent<engine::Button>();
        auto* menu = row->AddComponent<TopWindowMenu>();
        menu->windowContainer = strip;
        // Made afresh for each case, so a message logged in the earlier one cannot satisfy the
        // check.
        LogCapture log;
        menu->ActivateWindows(flags);
        EXPECT_TRUE(log.Contains(c.logged));
        // With ten windows, index 9 would run past the flags, but that case expects plain true and
        // never reads them. With eight, window 2 must be active and window 7 inactive, and the
        // ninth flag has no window.
        for (int i = 0; i < c.windows; ++i)
            EXPECT_EQ(strip->childObject(i)->activeSelf(), c.changed ? flags[static_cast<size_t>(i)] : true) << i;
        engine::DestroyImmediate(strip);
        engine::DestroyImmediate(row);
    }
}

}  // namespace
