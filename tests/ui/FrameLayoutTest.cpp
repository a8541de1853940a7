// The menu frame and the notification banners at every window size a player may have: from 640×360 to
// 3840×2160, landscape and portrait, nothing covers anything, everything stays on the screen and the texts
// stay readable.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/Scenario.h"
#include "ui/Notification.h"
#include "ui/WindowManager.h"

namespace {

// Each test boots the game, changes the engine's screen size, lets some time or frames pass and
// then compares world rectangles. Those rectangles are held directly against the window size in
// pixels, so canvas scaling is already part of them; y grows upwards from the bottom edge.
class FrameLayout : public Scenario {
protected:
    // A missing path is recorded as a non-fatal failure and gives null. Callers that wrap the call
    // in an if therefore skip that element and still check the rest, while callers that
    // dereference the result at once need the path to exist.
    engine::RectTransform* Element(const std::string& path) {
        engine::GameObject* go = engine::FindGameObject(path);
        EXPECT_NE(go, nullptr) << path;
        return go ? engine::RectTransform::Of(go) : nullptr;
    }
};

TEST_F(FrameLayout, NothingOverlapsAndTextsStayReadableAtEveryWindowSize) {
    ASSERT_TRUE(Boot());
    // A long alert and the largest amounts a counter shows in practice.
    Run("set money 999999999999999");
    Run("set research 123456789");
    // The quotes keep the message together as one text and the last word picks the kind. The alert
    // is requested once, before the loop, and has to last through all the sizes.
    Run("notify \"All <color=#00FF00>input</color> ports of Small Solar Panel are occupied\" alert");
    const std::vector<std::string> column = {"FoldButton", "BuildButton", "UpgradesButton", "ResearchButton",
                                             "OverviewButton", "OptionsButton", "FlowButton", "LandButton"};
    const struct {
        int w, h;
    } sizes[] = {{640, 360}, {1280, 720}, {1920, 1080}, {3840, 2160}, {360, 640}, {720, 1280}, {1080, 1920},
                 {2160, 3840}, {800, 600}, {1024, 1366}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(fmt::format("{}x{}", size.w, size.h));
        engine::Screen::SetSize(size.w, size.h);
        // These waits add up over the one banner: ten sizes at 0.5 seconds make 5 seconds, and a
        // banner frees its slot after about 5.25. An eleventh size would reach 5.5 seconds and
        // find no banner, so a longer list needs a fresh alert.
        Run("seconds 0.5");  // the banner has slid in
        struct Box {
            std::string name;
            engine::Rect rect;
        };
        // Collected anew for each size, because a resize moves the elements. The names serve only
        // the failure messages.
        std::vector<Box> boxes;
        for (const std::string& button : column)
            // The fold button stays in the column; the others move into its mask when the game starts.
            if (engine::RectTransform* r = Element("MenuFrame/SafeArea/LeftMenu/" + std::string(button == "FoldButton" ? "" : "Mask/") + button))
                boxes.push_back({button, r->GetWorldRect()});
        for (const char* counter : {"Money", "Research"})
            if (engine::RectTransform* r = Element(std::string("MenuFrame/SafeArea/Counters/") + counter))
                boxes.push_back({counter, r->GetWorldRect()});
        if (engine::RectTransform* r = Element("MenuFrame/SafeArea/CameraMode")) boxes.push_back({"CameraMode", r->GetWorldRect()});
        const Notification* service = engine::FindObjectOfType<Notification>();
        ASSERT_NE(service, nullptr);
        // A slot counts as showing while its running flag is set, which includes sliding in and
        // out. Should several slots run, the last one is taken.
        engine::RectTransform* banner = nullptr;
        for (size_t i = 0; i < service->notification.size(); ++i)
            if (service->runningAnimations[i]) banner = service->notification[i].GetRect();
        ASSERT_NE(banner, nullptr) << "a banner shows the alert";
        boxes.push_back({"banner", banner->GetWorldRect()});
        if (engine::RectTransform* clock = Element("DayClock/SafeArea/Panel")) boxes.push_back({"clock", clock->GetWorldRect()});

        const engine::Rect screen{0.0f, 0.0f, static_cast<float>(size.w), static_cast<float>(size.h)};
        for (size_t i = 0; i < boxes.size(); ++i) {
            const engine::Rect& r = boxes[i].rect;
            // The left and bottom edges must not be negative at all, while the right and top edges
            // get half a pixel for rounding. At 640 wide, a right edge of 640.4 passes and a left
            // edge of -0.1 fails.
            EXPECT_TRUE(r.x >= 0.0f && r.y >= 0.0f && r.x + r.width <= screen.width + 0.5f && r.y + r.height <= screen.height + 0.5f)
                << boxes[i].name << " leaves the screen";
            // Starting at i + 1 compares each pair once and no box with itself. With everything
            // found there are 13 boxes (8 buttons, 2 counters, camera mode, banner, clock), which
            // makes 78 pairs.
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(r.Overlaps(boxes[j].rect)) << boxes[i].name << " covers " << boxes[j].name;
        }

        // Texts: at least 9 pixels high, the counters on one line.
        for (const char* counter : {"Money", "Research"}) {
            engine::GameObject* value = engine::FindGameObject(std::string("MenuFrame/SafeArea/Counters/") + counter + "/Value");
            ASSERT_NE(value, nullptr);
            const auto* text = value->GetComponent<engine::Text>();
            // The drawn font size is in canvas units, so it takes the canvas scale to turn it into
            // screen pixels: 18 units at a scale of 0.5 are 9 pixels, just enough for the check
            // below.
            const float scale = engine::RectTransform::Of(value)->canvas()->scaleFactor();
            EXPECT_EQ(text->Layout().lines.size(), 1u) << counter << ": " << text->text;
            EXPECT_FALSE(text->Layout().truncated) << counter;
            // Both widths are in the canvas's own units, so no scale is applied here. Together
            // with the two checks above, this catches an amount that wraps, is cut short or runs
            // out of its field.
            EXPECT_LE(text->Layout().width, engine::RectTransform::Of(value)->rect().width + 0.5f) << counter << ": " << text->text;
            EXPECT_GE(text->drawnFontSize() * scale, 9.0f) << counter;
        }
        // Of the column's labels only this one is measured, with the same conversion to pixels as
        // the counters.
        engine::GameObject* label = engine::FindGameObject("MenuFrame/SafeArea/LeftMenu/Mask/BuildButton/Label");
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->GetComponent<engine::Text>()->drawnFontSize() *
                      engine::RectTransform::Of(label)->canvas()->scaleFactor(),
                  9.0f);
    }
}

// The overview window: its figures and graphs side by side on a landscape screen, one above the other on
// a portrait one, never on top of each other; the camera's mode button gives way to an open window.
TEST_F(FrameLayout, AnOpenWindowKeepsItsPartsApartAndTheCornerFree) {
    ASSERT_TRUE(Boot());
    engine::GameObject* cameraMode = engine::FindGameObject("MenuFrame/SafeArea/CameraMode");
    ASSERT_NE(cameraMode, nullptr);
    // One handle, taken before a window opens, follows the same button while it is hidden, after
    // it returns and beside the build window.
    const engine::Ref<engine::GameObject> mode(cameraMode);
    Run("press MenuFrame/SafeArea/LeftMenu/Mask/OverviewButton");
    Run("seconds 1.5");
    EXPECT_FALSE(mode->activeSelf()) << "hidden while a window is open";
    const std::string panel = "WindowManager/OverviewWindow/Panel";
    // Only the first entry names std::pair. It fixes the element type of the list, and the bare
    // braces after it are converted to that type, so the first entry must keep the name.
    for (const auto& [w, h] : {std::pair{1280, 720}, {720, 1280}, {640, 360}, {360, 640}, {3840, 2160}, {2160, 3840}}) {
        SCOPED_TRACE(fmt::format("{}x{}", w, h));
        engine::Screen::SetSize(w, h);
        Run("frames 2");
        engine::RectTransform* figures = Element(panel + "/Content/OverviewPanel/Figures");
        engine::RectTransform* graphs = Element(panel + "/Content/OverviewPanel/Graphs");
        engine::RectTransform* frame = Element(panel);
        ASSERT_TRUE(figures && graphs && frame);
        // All three are read after the same two frames, so they belong to one layout and can be
        // compared with each other.
        const engine::Rect f = figures->GetWorldRect(), g = graphs->GetWorldRect(), p = frame->GetWorldRect();
        EXPECT_FALSE(f.Overlaps(g));
        for (const engine::Rect& part : {f, g})
            EXPECT_TRUE(part.x >= p.x - 0.5f && part.y >= p.y - 0.5f && part.x + part.width <= p.x + p.width + 0.5f &&
                        part.y + part.height <= p.y + p.height + 0.5f)
                << "inside the window";
        // Measured against the whole panel, in both arrangements: in a panel 1000 pixels wide the
        // graphs must be wider than 400. Without this, graphs squeezed to a sliver would still
        // pass the overlap check.
        EXPECT_GT(g.width, 0.4f * p.width) << "the graphs keep room";
    }
    Run("press WindowManager/OverviewWindow/Panel/Header/Close");
    // Two frames are all the button gets, far less than the 1.2 seconds other steps leave for a
    // window, so it must return promptly.
    Run("frames 2");
    EXPECT_TRUE(mode->activeSelf()) << "back once the window closes";

    // Beside a side panel (the build window), at every size.
    WindowManager* manager = engine::FindObjectOfType<WindowManager>();
    ASSERT_NE(manager, nullptr);
    manager->Display(WindowManager::BuildWindowIndex);
    Run("seconds 1.2");
    for (const auto& [w, h] : {std::pair{1280, 720}, {720, 1280}, {640, 360}, {360, 640}}) {
        SCOPED_TRACE(fmt::format("side panel, {}x{}", w, h));
        engine::Screen::SetSize(w, h);
        Run("frames 2");
        // A side panel does not hide the button as the overview does. Both are visible at once,
        // which is why their rectangles must stay apart.
        EXPECT_TRUE(mode->activeSelf());
        engine::RectTransform* side = Element("WindowManager/BuildWindow/Panel");
        ASSERT_NE(side, nullptr);
        EXPECT_FALSE(side->GetWorldRect().Overlaps(engine::RectTransform::Of(mode.Get())->GetWorldRect()));
    }
}

// Messages shown at once stack, the newest on top, each whole on the screen and clear of the counters, the
// clock and the open building panel.
TEST_F(FrameLayout, BannersShownAtOnceStackClearOfTheCountersTheClockAndThePanel) {
    ASSERT_TRUE(Boot());
    // The 2 is this building's index in the state's building list, used below to find where to
    // tap.
    Run("spawn Transformator_Small 250 230");  // 2
    Run("frames 2");
    // The order matters: the second round opens the building panel and nothing here closes it
    // again, so the round without a panel must come first.
    for (const bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "with the building panel open" : "nothing open");
        if (panel) {
            const nlohmann::json at = State()["buildings"][2]["screen"];
            Run(fmt::format("tap {:.0f} {:.0f}", at[0].get<float>(), at[1].get<float>()));
            Run("seconds 0.5");
            // Proves that the tap hit the building. Otherwise the round would go on with no panel
            // to keep clear of.
            ASSERT_FALSE(State()["panel"].is_null());
        }
        for (const char* text : {"first of three", "second of three", "third of three"})
            Run(fmt::format("notify \"{} {}\" alert", text, panel ? "(panel)" : ""));
        // The queue shows one message per frame, then the older banners glide down to make room.
        // The wait covers both, so resting places are measured and not a movement.
        Run("seconds 0.8");
        const Notification* service = engine::FindObjectOfType<Notification>();
        ASSERT_NE(service, nullptr);
        std::vector<std::pair<std::string, engine::Rect>> banners;
        for (size_t i = 0; i < service->notification.size(); ++i)
            if (service->runningAnimations[i])
                banners.emplace_back(service->notification[i].GetText(), service->notification[i].GetRect()->GetWorldRect());
        ASSERT_FALSE(banners.empty());
        // Since y grows upwards, sorting by falling y puts the topmost banner first: 900, 800, 700
        // reads from top to bottom.
        std::sort(banners.begin(), banners.end(), [](const auto& a, const auto& b) { return a.second.y > b.second.y; });
        EXPECT_EQ(banners.front().first.substr(0, 5), "third") << "the newest on top";
        // With the panel open the number is left free. That round only asks for at least one
        // banner, with the newest on top.
        if (!panel) EXPECT_EQ(banners.size(), 3u);
        std::vector<std::pair<std::string, engine::Rect>> avoid;
        for (const char* path : {"MenuFrame/SafeArea/Counters/Money", "MenuFrame/SafeArea/Counters/Research", "DayClock/SafeArea/Panel"})
            if (engine::RectTransform* r = Element(path)) avoid.emplace_back(path, r->GetWorldRect());
        if (panel)
            if (engine::RectTransform* r = Element("BuildingPanel/Panel")) avoid.emplace_back("the panel", r->GetWorldRect());
        for (size_t i = 0; i < banners.size(); ++i) {
            const engine::Rect& b = banners[i].second;
            EXPECT_TRUE(b.x >= 0.0f && b.y >= 0.0f && b.xMax() <= engine::Screen::width() + 0.5f &&
                        b.yMax() <= engine::Screen::height() + 0.5f)
                << banners[i].first << " leaves the screen";
            for (size_t j = i + 1; j < banners.size(); ++j)
                EXPECT_FALSE(b.Overlaps(banners[j].second)) << banners[i].first << " covers " << banners[j].first;
            for (const auto& [name, rect] : avoid) EXPECT_FALSE(b.Overlaps(rect)) << banners[i].first << " covers " << name;
        }
        // Longer than the 5.25 seconds or so that a banner lasts, so the first round's banners are
        // gone before the second round collects its own.
        Run("seconds 6");
    }
}

// At every interface size the options offer (75 %, 100 %, 150 % and the largest), at every window size
// from 640x360 to 3840x2160, landscape and portrait: every window is whole on the screen, the shops' cards
// lie inside their lists, the options' Apply and Revert show without scrolling, and neither the counters
// nor the clock cover a window's header. A large screen really grows the interface.
TEST_F(FrameLayout, EveryWindowStaysWholeAtEveryInterfaceSize) {
    ASSERT_TRUE(Boot());
    // Ends in a slash so that child names can be appended directly. The page's own rectangle needs
    // the path without it.
    const std::string page = "WindowManager/OptionsWindow/Panel/Content/OptionWindow/Page/";
    WindowManager* manager = engine::FindObjectOfType<WindowManager>();
    ASSERT_NE(manager, nullptr);
    // Allows half a pixel on all four sides, so rounding in the layout does not count as leaving
    // the outer rectangle.
    const auto inside = [](const engine::Rect& r, const engine::Rect& in) {
        return r.x >= in.x - 0.5f && r.y >= in.y - 0.5f && r.xMax() <= in.xMax() + 0.5f && r.yMax() <= in.yMax() + 0.5f;
    };
    const struct {
        int w, h;
    } sizes[] = {{640, 360}, {360, 640}, {1280, 720}, {1280, 800}, {1600, 900}, {1920, 1080}, {3840, 2160},
                 {720, 1280}, {1080, 1920}, {2160, 3840}, {800, 600}, {1024, 1366}};
    for (const float scale : {0.75f, 1.0f, 1.5f, engine::Canvas::MaxInterfaceScale}) {
        // Chosen in the options window as a player does, at the window size the game started with.
        engine::Screen::SetSize(1920, 1080);
        Run("press MenuFrame/SafeArea/LeftMenu/Mask/OptionsButton");
        Run("seconds 1.2");
        engine::GameObject* sizeSlider = engine::FindGameObject(page + "Game/InterfaceScale/Slider");
        ASSERT_NE(sizeSlider, nullptr);
        sizeSlider->GetComponent<engine::Slider>()->SetValue(scale);
        // Moving the slider is not the end of it: the choice is applied with this button, and the
        // assertion below confirms that the new scale is in force before any window is measured.
        Run("press " + page + "Buttons/Apply");
        Run("seconds 0.6");
        ASSERT_FLOAT_EQ(engine::Canvas::interfaceScale, scale);
        Run("press WindowManager/OptionsWindow/Panel/Header/Close");
        Run("seconds 1.2");
        // The effective scale may be smaller than the chosen one, so at most 1.25 is demanded: a
        // choice of 1.5 must give at least min(1.5, 1.25) = 1.25. Choices of 1.0 and below are not
        // checked.
        if (scale > 1.0f)
            EXPECT_GE(manager->GetComponent<engine::Canvas>()->EffectiveInterfaceScale(), std::min(scale, 1.25f))
                << "a 1920x1080 screen has room for a larger interface";

        for (const int index : {0, 1, 2, 5, 7, WindowManager::BuildWindowIndex, WindowManager::ConnectionWindowIndex}) {
            manager->Display(index);
            Run("seconds 1.2");
            engine::GameObject* window = manager->windows.at(static_cast<size_t>(index))->gameObject();
            // Decides which parts are looked for: a side panel has a Title and may have Cancel_
            // and Ok_ buttons, other windows have a Header.
            const bool side = WindowManager::IsSidePanel(index);
            for (const auto& size : sizes) {
                SCOPED_TRACE(fmt::format("window {} at {}x{}, interface {:.0f} %", window->name(), size.w, size.h, scale * 100));
                engine::Screen::SetSize(size.w, size.h);
                Run("frames 2");
                const engine::Rect screen{0.0f, 0.0f, static_cast<float>(size.w), static_cast<float>(size.h)};
                engine::Transform* panel = window->transform().Find("Panel");
                ASSERT_NE(panel, nullptr);
                EXPECT_TRUE(inside(engine::RectTransform::Of(panel->gameObject())->GetWorldRect(), screen)) << "whole on the screen";
                // Windows without such a list skip this block.
                if (engine::Transform* list = panel->Find("Scroll/Viewport/Content")) {
                    const engine::Rect view = engine::RectTransform::Of(panel->Find("Scroll/Viewport")->gameObject())->GetWorldRect();
                    for (int i = 0; i < list->childCount(); ++i) {
                        const engine::Rect card = engine::RectTransform::Of(list->GetChild(i)->gameObject())->GetWorldRect();
                        // Only the sides are compared. The list scrolls vertically, so cards above
                        // or below the viewport are expected.
                        EXPECT_TRUE(card.x >= view.x - 0.5f && card.xMax() <= view.xMax() + 0.5f)
                            << list->GetChild(i)->gameObject()->name() << " is cut at the sides";
                    }
                }
                // Index 5 is the options window, whose paths are used here.
                if (index == 5) {
                    const engine::Rect shown = Element("WindowManager/OptionsWindow/Panel/Content")->GetWorldRect();
                    for (const char* button : {"Buttons/Apply", "Buttons/Revert"})
                        EXPECT_TRUE(inside(Element(page + button)->GetWorldRect(), shown)) << button << " needs scrolling";
                    // Three columns side by side on a landscape screen; on a portrait one each takes the
                    // page's width (side by side their labels would break inside words).
                    const engine::Rect pageRect = Element(page.substr(0, page.size() - 1))->GetWorldRect();
                    std::vector<engine::Rect> columns;
                    for (const char* column : {"Graphics", "Game", "Camera"}) columns.push_back(Element(page + column)->GetWorldRect());
                    for (size_t i = 0; i < columns.size(); ++i) {
                        for (size_t j = i + 1; j < columns.size(); ++j) EXPECT_FALSE(columns[i].Overlaps(columns[j])) << "options columns overlap";
                        // On a portrait screen each column must fill at least nine tenths of the
                        // page: 540 pixels of a page 600 wide. On a landscape one only the overlap
                        // counts.
                        if (size.h > size.w) EXPECT_GE(columns[i].width, 0.9f * pageRect.width) << "a narrow column on a portrait screen";
                    }
                }
                if (side) {
                    // The side panel's buttons stay inside it, below its picture.
                    const engine::Rect p = engine::RectTransform::Of(panel->gameObject())->GetWorldRect();
                    for (const char* button : {"Cancel_", "Ok_"})
                        if (engine::Transform* b = panel->Find(button))
                            EXPECT_TRUE(inside(engine::RectTransform::Of(b->gameObject())->GetWorldRect(), p)) << button;
                }
                engine::Transform* header = panel->Find(side ? "Title" : "Header");
                ASSERT_NE(header, nullptr);
                const engine::Rect top = engine::RectTransform::Of(header->gameObject())->GetWorldRect();
                for (const char* path : {"MenuFrame/SafeArea/Counters/Money", "MenuFrame/SafeArea/Counters/Research", "DayClock/SafeArea/Panel"}) {
                    engine::GameObject* over = engine::FindGameObject(path);
                    // Hidden elements cannot cover anything. The clock, for one, is switched off
                    // under full-size windows, so it is compared only where it is really shown.
                    if (!over || !over->activeInHierarchy()) continue;
                    EXPECT_FALSE(engine::RectTransform::Of(over)->GetWorldRect().Overlaps(top)) << path << " covers the header";
                }
            }
            // Closes the window and waits before the next one opens. After the last index this
            // also leaves the menu free for the next round's press on the options button.
            manager->CloseAll();
            Run("seconds 1.2");
        }
    }
}

}  // namespace
