// Interface costs over a 2,000-widget tree: pointer hit tests and events, layout after a change, and an
// idle frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Draw.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace engine;

namespace {

RectTransform* Rect(const std::string& name, GameObject* parent, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pos,
                    glm::vec2 size) {
    auto* r = GameObject::Create(name, &parent->transform())->AddComponent<RectTransform>();
    r->SetAnchors(aMin, aMax);
    r->SetAnchoredPosition(pos);
    r->SetSizeDelta(size);
    return r;
}

// 40 windows of 50 buttons (image + button) in a grid each: 2,040 widgets, windows stacked on each other.
// Without window images, a point between buttons makes every walk visit every button.
Canvas* ButtonTree(bool windowImages = true) {
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    for (int w = 0; w < 40; ++w) {
        RectTransform* window = Rect("Window " + std::to_string(w), canvas->gameObject(), {0, 0}, {1, 1}, {0, 0}, {-40, -40});
        if (windowImages) window->gameObject()->AddComponent<Image>()->color = glm::vec4(1, 1, 1, 0.02f);
        for (int b = 0; b < 50; ++b) {
            const glm::vec2 at{100.0f + static_cast<float>(b % 10) * 170.0f, 100.0f + static_cast<float>(b / 10) * 180.0f};
            RectTransform* r = Rect("Button " + std::to_string(b), window->gameObject(), {0, 0}, {0, 0}, at, {150, 150});
            r->gameObject()->AddComponent<Image>();
            r->gameObject()->AddComponent<Button>();
        }
    }
    ui::UpdateLayout();
    return canvas;
}

// A scrolling list: 400 rows (horizontal group of an icon, two texts and a button image) in a vertical
// group sized by a fitter: 2,001 widgets, all laid out by the groups.
std::vector<Text*> ListTree() {
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    RectTransform* content = Rect("Content", canvas->gameObject(), {0, 1}, {1, 1}, {0, 0}, {0, 0});
    content->SetPivot({0.5f, 1.0f});
    auto* v = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->spacing = 4;
    v->childForceExpandHeight = false;
    content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    std::vector<Text*> texts;
    for (int i = 0; i < 400; ++i) {
        RectTransform* row = Rect("Row " + std::to_string(i), content->gameObject(), {0, 0}, {0, 0}, {0, 0}, {0, 0});
        auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
        h->spacing = 8;
        h->childForceExpandWidth = false;
        row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 60;
        auto* icon = Rect("Icon", row->gameObject(), {0, 0}, {0, 0}, {0, 0}, {60, 60});
        icon->gameObject()->AddComponent<Image>();
        icon->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 60;
        for (const char* name : {"Name", "Price"}) {
            auto* t = Rect(name, row->gameObject(), {0, 0}, {0, 0}, {0, 0}, {0, 0})->gameObject()->AddComponent<Text>();
            t->fontSize = 24;
            t->SetText(std::string(name) + " of item " + std::to_string(i) + " <b>bold</b>");
            texts.push_back(t);
        }
        auto* buy = Rect("Buy", row->gameObject(), {0, 0}, {0, 0}, {0, 0}, {0, 0});
        buy->gameObject()->AddComponent<Image>();
        buy->gameObject()->AddComponent<LayoutElement>()->flexibleWidth = 1;
    }
    ui::UpdateLayout();
    return texts;
}

// Outside every window: each window's subtree bounds rule it out at once.
void BM_HitTestNothing2000(benchmark::State& state) {
    Engine::Reset();
    ButtonTree();
    const glm::vec2 p{5, 5};
    for (auto _ : state) benchmark::DoNotOptimize(EventSystem::Raycast(p));
    Engine::Reset();
}
BENCHMARK(BM_HitTestNothing2000)->Unit(benchmark::kMicrosecond);

// Between the buttons of 40 full-screen containers with no graphic of their own: the walk has to look
// at all 2,000 buttons and hits nothing (the worst case).
void BM_HitTestBetweenButtons2000(benchmark::State& state) {
    Engine::Reset();
    ButtonTree(false);
    const glm::vec2 p{205, 210};
    if (EventSystem::Raycast(p).isValid()) state.SkipWithError("the point should hit nothing");
    for (auto _ : state) benchmark::DoNotOptimize(EventSystem::Raycast(p));
    Engine::Reset();
}
BENCHMARK(BM_HitTestBetweenButtons2000)->Unit(benchmark::kMicrosecond);

// On a button of the top window: the walk stops there.
void BM_HitTestTop2000(benchmark::State& state) {
    Engine::Reset();
    ButtonTree();
    const glm::vec2 p{175, 175};
    for (auto _ : state) benchmark::DoNotOptimize(EventSystem::Raycast(p));
    Engine::Reset();
}
BENCHMARK(BM_HitTestTop2000)->Unit(benchmark::kMicrosecond);

void BM_HitTestAll2000(benchmark::State& state) {
    Engine::Reset();
    ButtonTree();
    const glm::vec2 p{175, 175};
    for (auto _ : state) benchmark::DoNotOptimize(EventSystem::RaycastAll(p));
    Engine::Reset();
}
BENCHMARK(BM_HitTestAll2000)->Unit(benchmark::kMicrosecond);

// One pointer event through the real path: the input step and the event system of a frame (a press
// one frame, the release the next; each counted as one event).
void BM_PointerEvent2000(benchmark::State& state) {
    Engine::Reset();
    ButtonTree();
    bool down = false;
    for (auto _ : state) {
        Input::InjectTouch(0, down ? TouchPhase::Ended : TouchPhase::Began, {175, 175});
        down = !down;
        Engine::Frame(1.0 / 60.0);
    }
    Engine::Reset();
}
BENCHMARK(BM_PointerEvent2000)->Unit(benchmark::kMicrosecond);

void BM_LayoutListAfterTextChange2000(benchmark::State& state) {
    Engine::Reset();
    std::vector<Text*> texts = ListTree();
    int i = 0;
    for (auto _ : state) {
        texts[static_cast<size_t>(i % 800)]->SetText("Changed " + std::to_string(i));
        ++i;
        ui::UpdateLayout();
    }
    Engine::Reset();
}
BENCHMARK(BM_LayoutListAfterTextChange2000)->Unit(benchmark::kMicrosecond);

void BM_LayoutButtonsAfterScreenChange2000(benchmark::State& state) {
    Engine::Reset();
    ButtonTree();
    int i = 0;
    for (auto _ : state) {
        Screen::SetSize(1920 + (i++ % 2), 1080);
        ui::UpdateLayout();
    }
    Engine::Reset();
}
BENCHMARK(BM_LayoutButtonsAfterScreenChange2000)->Unit(benchmark::kMicrosecond);

// A window of 50 buttons slides (its anchored position changes every frame).
void BM_LayoutSlidingWindow(benchmark::State& state) {
    Engine::Reset();
    Canvas* canvas = ButtonTree();
    RectTransform* window = RectTransform::Of(canvas->gameObject()->childObject(39));
    float x = 0;
    for (auto _ : state) {
        window->SetAnchoredPosition({x += 1.0f, 0});
        ui::UpdateLayout();
    }
    Engine::Reset();
}
BENCHMARK(BM_LayoutSlidingWindow)->Unit(benchmark::kMicrosecond);

// The same frame with no interface at all, for comparison.
void BM_IdleFrameEmpty(benchmark::State& state) {
    Engine::Reset();
    Engine::Frame(1.0 / 60.0);
    for (auto _ : state) Engine::Frame(1.0 / 60.0);
    Engine::Reset();
}
BENCHMARK(BM_IdleFrameEmpty)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame2000(benchmark::State& state) {
    Engine::Reset();
    ButtonTree();
    std::vector<Text*> texts = ListTree();
    Engine::Frame(1.0 / 60.0);
    for (auto _ : state) Engine::Frame(1.0 / 60.0);
    Engine::Reset();
}
BENCHMARK(BM_IdleFrame2000)->Unit(benchmark::kMicrosecond);

void BM_CollectDrawItems2000(benchmark::State& state) {
    Engine::Reset();
    ButtonTree();
    std::vector<UiDrawItem> items;
    for (auto _ : state) {
        ui::CollectDrawItems(items);
        benchmark::DoNotOptimize(items.data());
    }
    Engine::Reset();
}
BENCHMARK(BM_CollectDrawItems2000)->Unit(benchmark::kMicrosecond);

}  // namespace
