// The window manager with the shipped windows, the left menu's fold and the safe-area panel of the menu
// frame.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "input/TapOnObject.h"
#include "platform/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "support/GameTest.h"
#include "support/LogCapture.h"
#include "ui/ScreenNotch.h"
#include "ui/Show_HideLeftMenu.h"
#include "ui/UiTestUtil.h"
#include "ui/WindowButton.h"
#include "ui/WindowManager.h"

using engine::GameObject;
using engine::RectTransform;

namespace {

class WindowManagerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        tap = GameObject::Create("Tap")->AddComponent<TapOnObject>();
        GameObject* root = uitest::Spawn("WindowManager");
        ASSERT_NE(root, nullptr);
        manager = root->GetComponent<WindowManager>();
        ASSERT_NE(manager, nullptr);
        Step();  // Start
        width = manager->CanvasWidth();
        ASSERT_GT(width, 0.0f);
    }

    RectTransform* Window(int i) const { return manager->windows[static_cast<size_t>(i)].Get(); }
    bool Active(int i) const { return Window(i)->gameObject()->activeSelf(); }
    glm::vec2 Pos(int i) const { return Window(i)->anchoredPosition(); }
    glm::vec2 Closed(int i) const { return WindowManager::IsSidePanel(i) ? glm::vec2(0, 50) : glm::vec2(width, 0); }
    glm::vec2 Open(int i) const { return WindowManager::IsSidePanel(i) ? glm::vec2(-1870, 50) : glm::vec2(0, 0); }
    bool IsOpen(int i) const { return Active(i) && Pos(i) == Open(i); }
    bool IsClosed(int i) const { return !Active(i) && Pos(i) == Closed(i); }
    static void Seconds(double s) { Step(uitest::Frames(s)); }
    // Presses a menu button: Display, then lets the slide and the debounce end.
    void Press(int i) {
        manager->Display(i);
        Seconds(1.05);
    }

    // A building panel shown by the tap component; false once the manager has closed it.
    bool OpenPanel() {
        GameObject* panel = GameObject::Create("Panel");
        tap->currentWindow_Open = panel;
        return panel->activeSelf();
    }
    bool PanelStillOpen() const { return static_cast<bool>(tap->currentWindow_Open); }

    TapOnObject* tap = nullptr;
    WindowManager* manager = nullptr;
    float width = 0.0f;
};

TEST_F(WindowManagerTest, StartHidesEveryWindowOffScreenToTheRight) {
    ASSERT_EQ(manager->windows.size(), static_cast<size_t>(manager->gameObject()->childObjectCount()));
    ASSERT_GE(manager->windows.size(), 7u);
    // The canvas is 720 units high; its width follows the screen's shape.
    EXPECT_FLOAT_EQ(width, 720.0f * engine::Screen::width() / engine::Screen::height());
    for (int i = 0; i < static_cast<int>(manager->windows.size()); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Active(i));
        EXPECT_EQ(Pos(i), glm::vec2(width, 0.0f));
    }
    EXPECT_EQ(manager->currentOpenWindow, -1);
    EXPECT_EQ(manager->tapWindow.Get(), tap);
}

TEST_F(WindowManagerTest, WindowsSlideOpenAndClosedInOneSecondEasingOut) {
    for (int i : {1, WindowManager::BuildWindowIndex, WindowManager::ConnectionWindowIndex}) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(OpenPanel());
        const glm::vec2 start = Pos(i);
        manager->Display(i);
        EXPECT_TRUE(Active(i));
        EXPECT_EQ(manager->currentOpenWindow, i);
        EXPECT_FALSE(PanelStillOpen());  // every slide closes the building panel
        // Half-way in time it is well past half-way in distance, and not there yet.
        Seconds(0.5);
        const float done = glm::length(Pos(i) - start) / glm::length(Open(i) - start);
        EXPECT_GT(done, 0.6f);
        EXPECT_LT(done, 1.0f);
        Seconds(0.45);
        EXPECT_TRUE(manager->IsAnimating(i));
        Seconds(0.1);
        EXPECT_FALSE(manager->IsAnimating(i));
        EXPECT_TRUE(IsOpen(i));

        manager->Display(i);  // the open one: closes
        EXPECT_EQ(manager->currentOpenWindow, -1);
        Seconds(0.95);
        EXPECT_TRUE(Active(i));
        Seconds(0.1);
        EXPECT_TRUE(IsClosed(i));
    }
}

TEST_F(WindowManagerTest, WindowsAreWhollyOnScreenOpenAndWhollyOffScreenClosedWhateverTheScreenShape) {
    struct Case {
        int w, h;
    };
    const Case screens[] = {{1920, 1080}, {2400, 1080}, {1024, 768}};
    for (const Case& s : screens) {
        engine::Screen::SetSize(s.w, s.h);
        Step();
        width = manager->CanvasWidth();
        const engine::Rect screen(0, 0, static_cast<float>(s.w), static_cast<float>(s.h));
        for (int i : {1, WindowManager::BuildWindowIndex, WindowManager::ConfirmationWindowIndex,
                      WindowManager::ConnectionWindowIndex}) {
            SCOPED_TRACE(fmt::format("{}x{} window {}", s.w, s.h, i));
            // The part that shows: the panel (side panels, full windows) or the dialog.
            engine::Transform* shown = Window(i)->transform().Find("Panel");
            if (!shown) shown = Window(i)->transform().Find("Dialog");
            ASSERT_NE(shown, nullptr);
            RectTransform* panel = RectTransform::Of(shown->gameObject());
            Press(i);
            ASSERT_TRUE(IsOpen(i));
            const engine::Rect open = panel->GetWorldRect();
            EXPECT_EQ(open.Intersect(screen), open);
            if (i == WindowManager::ConfirmationWindowIndex)
                manager->CloseConfirmationWindow();
            else
                manager->Display(i);
            Seconds(0.95);  // still active, almost there
            EXPECT_FALSE(panel->GetWorldRect().Overlaps(screen));
            Seconds(0.1);
            ASSERT_TRUE(IsClosed(i));
        }
    }
}

TEST_F(WindowManagerTest, ASecondPressWithinTheDebounceIsIgnored) {
    manager->Display(1);
    Seconds(0.25);
    manager->Display(1);
    EXPECT_EQ(manager->currentOpenWindow, 1);
    manager->Display(2);
    EXPECT_FALSE(Active(2));
    Seconds(0.1);  // 0.35 s after the first press
    EXPECT_TRUE(manager->CanPress);
    manager->Display(1);
    EXPECT_EQ(manager->currentOpenWindow, -1);
    // The reversed slide starts from where the window was: it never reached the open position.
    Seconds(1.05);
    EXPECT_TRUE(IsClosed(1));
}

TEST_F(WindowManagerTest, OpeningAnotherWindowClosesTheOpenOne) {
    Press(1);
    Press(2);
    EXPECT_EQ(manager->currentOpenWindow, 2);
    EXPECT_TRUE(IsOpen(2));
    EXPECT_TRUE(IsClosed(1));
    manager->CloseAll();
    EXPECT_EQ(manager->currentOpenWindow, -1);
    Seconds(1.05);
    EXPECT_TRUE(IsClosed(2));
}

TEST_F(WindowManagerTest, TheConfirmationWindowOpensOnTopAndLeavesTheWindowBeneathOpen) {
    constexpr int kConfirm = WindowManager::ConfirmationWindowIndex;
    Press(1);
    Press(kConfirm);
    EXPECT_TRUE(manager->confirmationWindowOpen);
    EXPECT_TRUE(IsOpen(kConfirm));
    EXPECT_TRUE(IsOpen(1));
    EXPECT_EQ(manager->currentOpenWindow, 1);  // the confirmation window never becomes the open one
    // It is drawn above the window beneath it.
    EXPECT_GT(Window(kConfirm)->transform().GetSiblingIndex(), Window(1)->transform().GetSiblingIndex());

    // While it is open, menu presses change nothing: not the window beneath, and no other window opens.
    Press(1);
    Press(2);
    EXPECT_TRUE(IsOpen(1));
    EXPECT_TRUE(IsClosed(2));
    EXPECT_EQ(manager->currentOpenWindow, 1);

    // Closing it leaves the window beneath open and still the open one, so CloseAll reaches it.
    manager->CloseConfirmationWindow();
    EXPECT_FALSE(manager->confirmationWindowOpen);
    Seconds(1.05);
    EXPECT_TRUE(IsClosed(kConfirm));
    EXPECT_TRUE(IsOpen(1));
    EXPECT_EQ(manager->currentOpenWindow, 1);
    manager->CloseAll();
    Seconds(1.05);
    EXPECT_TRUE(IsClosed(1));

    // Without a window beneath, it opens and closes alone.
    Press(kConfirm);
    EXPECT_EQ(manager->currentOpenWindow, -1);
    manager->CloseAll();  // does not touch it
    Seconds(1.05);
    EXPECT_TRUE(IsOpen(kConfirm));
    manager->CloseConfirmationWindow();
    Seconds(1.05);
    EXPECT_TRUE(IsClosed(kConfirm));
}

TEST_F(WindowManagerTest, BlockingKeepsTheOpenWindow) {
    // The build window's purchase: the list's window slides away but stays loaded, the build window
    // opens, and nothing can switch until the purchase ends.
    Press(0);
    manager->DisableOnClose = false;
    Press(WindowManager::BuildWindowIndex);
    manager->BlockWindows(true);
    EXPECT_TRUE(Active(0));
    EXPECT_EQ(Pos(0), glm::vec2(width, 0.0f));

    struct Call {
        const char* what;
        void (*call)(WindowManager&);
    };
    const Call calls[] = {
        {"Display another", [](WindowManager& m) { m.Display(1); }},
        {"Display the open one", [](WindowManager& m) { m.Display(WindowManager::BuildWindowIndex); }},
        {"CloseAll", [](WindowManager& m) { m.CloseAll(); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.what);
        c.call(*manager);
        Seconds(1.05);
        EXPECT_EQ(manager->currentOpenWindow, WindowManager::BuildWindowIndex);
        EXPECT_TRUE(IsOpen(WindowManager::BuildWindowIndex));
        EXPECT_TRUE(IsClosed(1));
    }

    // The purchase ends.
    manager->BlockSwitch = false;
    manager->DisableOnClose = true;
    manager->CloseAll();
    Seconds(1.05);
    EXPECT_TRUE(IsClosed(WindowManager::BuildWindowIndex));
}

TEST_F(WindowManagerTest, BadIndicesAreIgnored) {
    for (int i : {-1, static_cast<int>(manager->windows.size())}) {
        manager->Display(i);
        EXPECT_EQ(manager->currentOpenWindow, -1);
        EXPECT_TRUE(manager->CanPress);
    }
}

TEST_F(WindowManagerTest, MenuButtonsOfTheFrameOpenTheirWindows) {
    GameObject* frame = uitest::Spawn("MenuFrame");
    ASSERT_NE(frame, nullptr);
    Step();
    std::vector<WindowButton*> buttons;
    for (WindowButton* b : frame->GetComponentsInChildren<WindowButton>(true))
        if (b->action == WindowButton::Action::Display) buttons.push_back(b);
    ASSERT_FALSE(buttons.empty());
    for (WindowButton* b : buttons) {
        SCOPED_TRACE(b->gameObject()->name());
        b->GetComponent<engine::Button>()->Click();
        EXPECT_EQ(manager->currentOpenWindow, b->index);
        Seconds(1.05);
        EXPECT_TRUE(IsOpen(b->index));
        // Its close button.
        engine::Transform* close = Window(b->index)->transform().Find("Panel/Header/Close");
        ASSERT_NE(close, nullptr);
        close->gameObject()->GetComponent<engine::Button>()->Click();
        Seconds(1.05);
        EXPECT_TRUE(IsClosed(b->index));
    }
}

// ---------------------------------------------------------------------------------------------------
// The left menu's fold

class LeftMenuTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        GameObject* frame = uitest::Spawn("MenuFrame");
        ASSERT_NE(frame, nullptr);
        menu = frame->GetComponentInChildren<Show_HideLeftMenu>();
        ASSERT_NE(menu, nullptr);
        ASSERT_FALSE(menu->Objects.empty());
        for (auto& b : menu->Objects) before.push_back(b->position());
        Step();  // Start
    }
    glm::vec2 MenuPosition() const { return RectTransform::Of(menu->gameObject())->position(); }
    static bool Near(glm::vec2 a, glm::vec2 b) { return glm::length(a - b) < 0.01f; }

    Show_HideLeftMenu* menu = nullptr;
    std::vector<glm::vec2> before;
};

TEST_F(LeftMenuTest, StartMovesTheButtonsUnderTheMaskWhereTheyStood) {
    for (size_t i = 0; i < menu->Objects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu->Objects[i]->transform().parent(), &menu->mask->transform());
        EXPECT_TRUE(Near(menu->Objects[i]->position(), before[i]));
    }
}

TEST_F(LeftMenuTest, TheFoldHidesAndBringsBackTheButtonsAndIgnoresPressesForJustOverASecond) {
    RectTransform* arrow = menu->imageToRotate.Get();
    ASSERT_NE(arrow, nullptr);
    menu->MenuButton();
    EXPECT_TRUE(menu->isHidden);
    // The arrow turns clockwise for a third of a second, then stands upright again.
    Step(uitest::Frames(0.15));
    EXPECT_LT(arrow->localRotation(), -45.0f);
    EXPECT_GT(arrow->localRotation(), -135.0f);
    Step(uitest::Frames(0.25));
    EXPECT_EQ(arrow->localRotation(), 0.0f);
    // The buttons travel to the fold button and stay visible while they move.
    for (auto& b : menu->Objects) EXPECT_TRUE(b->gameObject()->activeSelf());
    // A press now is ignored.
    menu->MenuButton();
    EXPECT_TRUE(menu->isHidden);
    Step(uitest::Frames(0.65));  // 1.05 s
    for (auto& b : menu->Objects) {
        EXPECT_FALSE(b->gameObject()->activeSelf());
        EXPECT_TRUE(Near(b->position(), MenuPosition()));
    }
    EXPECT_FALSE(menu->locked);

    // Back: active from the start of the move, home after a second.
    menu->MenuButton();
    EXPECT_FALSE(menu->isHidden);
    for (auto& b : menu->Objects) EXPECT_TRUE(b->gameObject()->activeSelf());
    Step(uitest::Frames(0.15));
    EXPECT_GT(arrow->localRotation(), 45.0f);
    Step(uitest::Frames(0.9));
    for (size_t i = 0; i < menu->Objects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(menu->Objects[i]->gameObject()->activeSelf());
        EXPECT_TRUE(Near(menu->Objects[i]->position(), before[i]));
    }
}

TEST_F(LeftMenuTest, TheFoldButtonOfTheFrameFolds) {
    GameObject* fold = menu->gameObject();
    auto* button = fold->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    button->Click();
    EXPECT_TRUE(menu->isHidden);
}

// ---------------------------------------------------------------------------------------------------
// The safe-area panel

TEST_F(LeftMenuTest, TheSafeAreaPanelFollowsTheSafeAreaAndLogsEachChange) {
    ScreenNotch* notch = menu->GetComponentInParent<ScreenNotch>();
    ASSERT_NE(notch, nullptr);
    RectTransform* panel = notch->Panel.Get();
    ASSERT_NE(panel, nullptr);
    struct Case {
        int w, h;
        engine::Rect area;
    };
    const Case cases[] = {
        {1920, 1080, {0, 0, 1920, 1080}},
        {2400, 1080, {88, 0, 2224, 1080}},    // a notch on the left
        {2400, 1080, {88, 40, 2224, 1000}},   // and a rounded bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} {} {}", c.area.x, c.area.y, c.area.width));
        engine::Screen::SetSize(c.w, c.h);
        engine::Screen::SetSafeArea(c.area);
        LogCapture log(engine::LogLevel::Info);
        Step();
        const glm::vec2 min(c.area.x / c.w, c.area.y / c.h);
        const glm::vec2 max((c.area.x + c.area.width) / c.w, (c.area.y + c.area.height) / c.h);
        EXPECT_EQ(panel->anchorMin(), min);
        EXPECT_EQ(panel->anchorMax(), max);
        EXPECT_EQ(notch->LastSafeArea, c.area);
        const std::string line = fmt::format("New safe area applied to SafeArea: x={}, y={}, w={}, h={} on full extents "
                                             "w={}, h={}",
                                             c.area.x, c.area.y, c.area.width, c.area.height, c.w, c.h);
        // The first case is the safe area the panel already had: no new line.
        EXPECT_EQ(log.Contains(line), &c != &cases[0]) << line;
        // Nothing more while it stays the same.
        log.lines.clear();
        Step();
        EXPECT_TRUE(log.lines.empty());
    }
}

}  // namespace
