// The `widgets` list: what a script can operate now, where to tap it, and what it shows.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/ConsoleCapture.h"

namespace {

using namespace engine;

// Both anchors sit on the parent's (0, 0) corner, so the position counts from there and the size
// delta is the size itself. With the pivot in the middle, centre (100, 100) and size (80, 40) give
// a rectangle starting at (60, 80).
RectTransform* Rect_(const char* name, GameObject* parent, glm::vec2 centre, glm::vec2 size) {
    auto* r = GameObject::Create(name, &parent->transform())->AddComponent<RectTransform>();
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0.5f, 0.5f});
    r->SetAnchoredPosition(centre);
    r->SetSizeDelta(size);
    return r;
}
Button* Button_(const char* name, GameObject* parent, glm::vec2 centre, glm::vec2 size, const char* label = nullptr) {
    RectTransform* r = Rect_(name, parent, centre, size);
    r->gameObject()->AddComponent<Image>();
    auto* b = r->gameObject()->AddComponent<Button>();
    if (label) {
        // Half the button's size, counted from the button's corner, puts the label's centre on the
        // button's.
        RectTransform* l = Rect_("Label", r->gameObject(), size / 2.0f, size);
        auto* t = l->gameObject()->AddComponent<Text>();
        t->SetText(label);
        // The label fills the button and is drawn over it, so it must not catch the ray meant for
        // the button's image.
        t->raycastTarget = false;
    }
    return b;
}

TEST(WidgetListTest, OnlyWhatShowsAndTakesThePressIsListedWithItsVisibleRectangle) {
    Engine::Reset();
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    GameObject* root = canvas->gameObject();
    Button_("Open", root, {100, 100}, {80, 40}, "Build");
    Button_("Under", root, {300, 100}, {80, 40});
    // It spans x 240 to 360 and y 70 to 130, which hides all of Under (260 to 340, 80 to 120).
    Button_("Cover", root, {300, 100}, {120, 60});  // drawn later: on top of Under
    Button_("Off", root, {100, 200}, {80, 40})->interactable = false;
    Button_("Gone", root, {500, 100}, {80, 40})->gameObject()->SetActive(false);
    // A viewport from x = 600 to 700 with a button half inside it and one wholly outside.
    RectTransform* view = Rect_("View", root, {650, 100}, {100, 200});
    view->gameObject()->AddComponent<RectMask2D>();
    // Children count from the viewport's corner at x = 600, so this centre lies at 700.
    Button_("Half", view->gameObject(), {100, 100}, {100, 40});  // x 650 to 750: its right half is cut off
    // Its centre is at x = 900, and its left edge at 860 is well past the mask's edge at 700.
    Button_("Out", view->gameObject(), {300, 100}, {80, 40});
    Engine::Frame(1.0 / 60.0);

    ConsoleCapture console;
    const nlohmann::json list = nlohmann::json::parse(console.Run("widgets"));
    std::map<std::string, nlohmann::json> byName;
    // The key is the part after the last slash; without a slash, npos + 1 wraps to 0 and the whole
    // path is kept. Equal names would overwrite each other, so every button here has its own.
    for (const nlohmann::json& w : list) byName[w["path"].get<std::string>().substr(w["path"].get<std::string>().rfind('/') + 1)] = w;

    ASSERT_TRUE(byName.count("Open"));
    EXPECT_EQ(byName["Open"]["kind"], "button");
    EXPECT_EQ(byName["Open"]["text"], "Build") << "the label's text";
    EXPECT_EQ(byName["Open"]["rect"], nlohmann::json({60.0, 80.0, 80.0, 40.0}));
    EXPECT_EQ(byName["Open"]["path"], "Canvas/Open") << "what press takes";
    EXPECT_TRUE(byName.count("Cover"));
    EXPECT_FALSE(byName.count("Under")) << "covered at its centre";
    EXPECT_FALSE(byName.count("Off")) << "not interactable";
    EXPECT_FALSE(byName.count("Gone")) << "inactive";
    EXPECT_FALSE(byName.count("Out")) << "outside its mask";
    ASSERT_TRUE(byName.count("Half"));
    const nlohmann::json& half = byName["Half"]["rect"];
    EXPECT_EQ(half[0], 650.0);
    EXPECT_EQ(half[2], 50.0) << "cut to the mask";
    Engine::Reset();
}

}  // namespace
