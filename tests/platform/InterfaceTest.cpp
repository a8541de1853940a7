// The interface: rectangles, canvas scaling, fills, rich text, layout, and pointer events through the
// real input path (console commands feed touches, frames run the input step and the event system).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Draw.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "support/ConsoleCapture.h"

using namespace engine;

namespace {

// Fixture for every test that needs the engine. The reset before and after each test keeps objects
// and settings of one test out of the next. The layout test counts on a screen 1080 px high
// without setting a size, so that must be the state a reset leaves behind.
class InterfaceTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }

    // Constant pixel size makes canvas units equal screen pixels, so the tests can use the same
    // numbers for rectangles and for tap positions. Only the scaling test picks other modes.
    static Canvas* MakeCanvas(const char* name = "Canvas", int sortOrder = 0) {
        auto* c = GameObject::Create(name)->AddComponent<Canvas>();
        c->scaleMode = CanvasScaleMode::ConstantPixelSize;
        c->sortOrder = sortOrder;
        return c;
    }
    // Anchors are fractions of the parent's rectangle, and the size is added to the span between
    // them. With equal anchors it is the plain size, with anchors 0 to 1 a size of -40 means 40
    // units narrower than the parent.
    static RectTransform* MakeRect(const char* name, GameObject* parent, glm::vec2 aMin, glm::vec2 aMax,
                                   glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
        auto* r = GameObject::Create(name, &parent->transform())->AddComponent<RectTransform>();
        r->SetAnchors(aMin, aMax);
        r->SetPivot(pivot);
        r->SetAnchoredPosition(pos);
        r->SetSizeDelta(size);
        return r;
    }
    // A button of size × size with its centre at a point of a canvas (bottom-left anchored).
    static Button* MakeButton(const char* name, GameObject* parent, glm::vec2 center, glm::vec2 size, int* clicks) {
        RectTransform* r = MakeRect(name, parent, {0, 0}, {0, 0}, {0.5f, 0.5f}, center, size);
        // The image is the graphic that the pointer can hit.
        r->gameObject()->AddComponent<Image>();
        auto* b = r->gameObject()->AddComponent<Button>();
        // The handler keeps the pointer, not the number, so the counter must live at least as long
        // as the button can still be clicked.
        b->onClick.push_back([clicks] { ++*clicks; });
        return b;
    }

    // A member is built before SetUp runs and destroyed after TearDown, so the capture spans both
    // engine resets.
    ConsoleCapture console;
};

// Compares with a tolerance of a hundredth of a pixel. A failure is reported at these lines and
// not at the caller, so the text in what has to identify the case.
void ExpectRect(const Rect& r, const Rect& want, const std::string& what) {
    EXPECT_NEAR(r.x, want.x, 0.01f) << what;
    EXPECT_NEAR(r.y, want.y, 0.01f) << what;
    EXPECT_NEAR(r.width, want.width, 0.01f) << what;
    EXPECT_NEAR(r.height, want.height, 0.01f) << what;
}

// Builds one set of rectangles and reads it at two screen sizes, which shows that positions are
// worked out from the current screen and not fixed at creation.
TEST_F(InterfaceTest, AnchorsAndPivotsPlaceRectanglesAtTwoScreenSizes) {
    struct Case {
        const char* name;
        glm::vec2 aMin, aMax, pivot, pos, size;
        bool nested;  // a child of the "stretch" case
        Rect at1920x1080, at800x600;
    };
    // The expected x and y are the bottom-left corner with y pointing up. For "top-right" at
    // 1920x1080 the anchor is (1920, 1080), the offset puts the pivot at (1910, 1070), and pivot 1
    // takes off the whole size: (1810, 1020). For "in stretch" the parent starts at 20 and is 1880
    // wide, so the anchor is at 960, and half of the 50 goes left: 935.
    const Case cases[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, false, {860, 490, 200, 100}, {300, 250, 200, 100}},
        {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, false, {10, 20, 100, 50}, {10, 20, 100, 50}},
        {"top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, false, {1810, 1020, 100, 50}, {690, 540, 100, 50}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, false, {0, 1000, 1920, 80}, {0, 520, 800, 80}},
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, false, {20, 10, 1880, 1060}, {20, 10, 760, 580}},
        {"in stretch", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 5}, {50, 50}, true, {935, 15, 50, 50}, {375, 15, 50, 50}},
    };
    Canvas* canvas = MakeCanvas();
    GameObject* stretch = nullptr;
    std::vector<RectTransform*> rects;
    for (const Case& c : cases) {
        // A nested case must come after "stretch" in the table, as the parent pointer is null
        // until that row has been built.
        GameObject* parent = c.nested ? stretch : canvas->gameObject();
        rects.push_back(MakeRect(c.name, parent, c.aMin, c.aMax, c.pivot, c.pos, c.size));
        if (std::string(c.name) == "stretch") stretch = rects.back()->gameObject();
    }
    // No frame runs between the resize and the reads, so the world rectangles have to be right as
    // soon as the size changes.
    Screen::SetSize(1920, 1080);
    for (size_t i = 0; i < rects.size(); ++i) ExpectRect(rects[i]->GetWorldRect(), cases[i].at1920x1080, cases[i].name);
    Screen::SetSize(800, 600);
    for (size_t i = 0; i < rects.size(); ++i) ExpectRect(rects[i]->GetWorldRect(), cases[i].at800x600, cases[i].name);
    // A safe-area panel follows the display's safe area.
    RectTransform* notch = MakeRect("Notch", canvas->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    notch->gameObject()->AddComponent<SafeArea>();
    Screen::SetSafeArea({40, 0, 720, 580});
    // The safe area is applied while a frame runs, so one is needed before the read. The screen is
    // still 800x600 here, and the panel's own anchors would otherwise fill all of it.
    Engine::Frame(1.0 / 60.0);
    ExpectRect(notch->GetWorldRect(), {40, 0, 720, 580}, "safe area");
    // rect() is in the element's own space, around its pivot.
    ExpectRect(rects[1]->rect(), {0, 0, 100, 50}, "own rect, pivot bottom-left");
    // The pivot is the origin, so a centre pivot puts the left edge at -0.5 * 200 = -100 and the
    // bottom edge at -0.5 * 100 = -50.
    ExpectRect(rects[0]->rect(), {-100, -50, 200, 100}, "own rect, pivot centre");
}

// The first part checks the factor and its effect on rectangles after a frame, the second changes
// one input at a time and asks again with no frame in between.
TEST_F(InterfaceTest, CanvasScaleFollowsTheScreen) {
    struct Case {
        CanvasScaleMode mode;
        float constant, match;
        int w, h;
        float scale;
    };
    // All cases use the 1920x1080 reference set below. In the last one the width ratio is 2 and
    // the height ratio 1. A match of 0.5 blends them as powers, 2^0.5 * 1^0.5 = 1.414, where a
    // plain average would give 1.5.
    const Case cases[] = {
        {CanvasScaleMode::ConstantPixelSize, 2.0f, 0.0f, 1920, 1080, 2.0f},
        {CanvasScaleMode::ScaleWithScreenSize, 1.0f, 0.0f, 960, 540, 0.5f},
        {CanvasScaleMode::ScaleWithScreenSize, 1.0f, 0.0f, 1920, 540, 1.0f},  // matches the width
        {CanvasScaleMode::ScaleWithScreenSize, 1.0f, 1.0f, 1920, 540, 0.5f},  // matches the height
        {CanvasScaleMode::ScaleWithScreenSize, 1.0f, 0.5f, 3840, 1080, std::sqrt(2.0f)},
    };
    Canvas* canvas = MakeCanvas();
    canvas->referenceResolution = {1920, 1080};
    RectTransform* full = MakeRect("Full", canvas->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* box = MakeRect("Box", canvas->gameObject(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 100});
    for (const Case& c : cases) {
        canvas->scaleMode = c.mode;
        canvas->constantScaleFactor = c.constant;
        canvas->matchWidthOrHeight = c.match;
        Screen::SetSize(c.w, c.h);
        Engine::Frame(1.0 / 60.0);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << what;
        // A stretched rectangle covers the whole screen at any scale, while its own size is
        // counted in canvas units: at 960 px and scale 0.5 it is 1920 units wide.
        ExpectRect(full->GetWorldRect(), {0, 0, static_cast<float>(c.w), static_cast<float>(c.h)}, what);
        EXPECT_NEAR(full->rect().width, static_cast<float>(c.w) / c.scale, 0.01f) << what;
        // Both position and size are scaled, so at 0.5 the box lies at (5, 5) and is 50 px wide.
        ExpectRect(box->GetWorldRect(), {10 * c.scale, 10 * c.scale, 100 * c.scale, 100 * c.scale}, what);
    }
    // Asked again after any one input changed, even within a frame, the factor is the new one.
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->matchWidthOrHeight = 0.0f;
    Screen::SetSize(1920, 1080);
    EXPECT_NEAR(canvas->scaleFactor(), 1.0f, 1e-4f);
    // From here each step builds on the one before. Half the reference on the same 1920x1080
    // screen doubles the factor.
    canvas->referenceResolution = {960, 540};
    EXPECT_NEAR(canvas->scaleFactor(), 2.0f, 1e-4f) << "reference";
    canvas->minScaleFactor = 3.0f;
    EXPECT_NEAR(canvas->scaleFactor(), 3.0f, 1e-4f) << "floor";
    // The floor has to go first: the next step also expects 3, and with the floor still in place
    // that would prove nothing about the interface scale. Without it the 3 comes from 2 * 1.5.
    canvas->minScaleFactor = 0.0f;
    Canvas::SetInterfaceScale(1.5f);
    EXPECT_NEAR(canvas->scaleFactor(), 3.0f, 1e-4f) << "interface scale";
    // The interface scale is set on the class and not on one canvas, so it is put back to 1 before
    // the next checks.
    Canvas::SetInterfaceScale(1.0f);
    Screen::SetSize(1080, 1920);
    EXPECT_NEAR(canvas->scaleFactor(), 1080.0f / 960.0f, 1e-4f) << "portrait screen";
    // With match 0 the width decides. The 960x540 reference gave 1080 / 960 = 1.125 on the
    // portrait screen, and turned to 540x960 it gives 1080 / 540 = 2.
    canvas->turnWithScreen = true;
    EXPECT_NEAR(canvas->scaleFactor(), 2.0f, 1e-4f) << "reference turned with the screen";
}

// Checks each fill in two independent ways: the area of the triangles that are drawn, and the
// point test. Both work in a unit square with (0, 0) at the bottom left, so the area equals the
// fill amount and no canvas or size is needed.
TEST_F(InterfaceTest, FilledImagesCoverTheirAmount) {
    using M = Image::FillMethod;
    struct Case {
        M method;
        int origin;
        bool clockwise;
        float amount, area;
        glm::vec2 inside, outside;  // (-1, -1): no point to check
    };
    // An empty fill has no inside point to test and a full one no outside point.
    const glm::vec2 none{-1, -1};
    // Origin 0 is the left or bottom edge and origin 1 the opposite one, so Vertical from 1 with
    // 0.25 covers y from 0.75 to 1. Radial90 from 0 turns around the bottom-left corner, starting
    // along the left edge. Half of it ends at the diagonal, so (0.2, 0.8) is covered and (0.8,
    // 0.2) is not.
    const Case cases[] = {
        {M::Horizontal, 0, true, 0.3f, 0.3f, {0.2f, 0.5f}, {0.4f, 0.5f}},
        {M::Horizontal, 1, true, 0.3f, 0.3f, {0.8f, 0.5f}, {0.6f, 0.5f}},
        {M::Vertical, 0, true, 0.75f, 0.75f, {0.5f, 0.7f}, {0.5f, 0.8f}},
        {M::Vertical, 1, true, 0.25f, 0.25f, {0.5f, 0.9f}, {0.5f, 0.6f}},
        {M::Radial360, 0, true, 0.25f, 0.25f, {0.25f, 0.25f}, {0.75f, 0.25f}},   // from the bottom towards the left
        {M::Radial360, 0, false, 0.25f, 0.25f, {0.75f, 0.25f}, {0.25f, 0.25f}},  // towards the right
        {M::Radial360, 2, true, 0.5f, 0.5f, {0.8f, 0.5f}, {0.2f, 0.5f}},         // from the top: right half
        {M::Radial360, 0, true, 0.0f, 0.0f, none, {0.5f, 0.1f}},
        {M::Radial360, 3, true, 1.0f, 1.0f, {0.9f, 0.9f}, none},
        {M::Radial180, 0, true, 0.5f, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {M::Radial90, 0, true, 0.5f, 0.5f, {0.2f, 0.8f}, {0.8f, 0.2f}},
        {M::Radial90, 2, false, 1.0f, 1.0f, {0.1f, 0.1f}, none},
    };
    auto* image = GameObject::Create("Gauge")->AddComponent<Image>();
    image->type = Image::Type::Filled;
    for (const Case& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->fillAmount = c.amount;
        const std::string what = "method " + std::to_string(static_cast<int>(c.method)) + " origin " +
                                 std::to_string(c.origin) + " amount " + std::to_string(c.amount);
        const std::vector<glm::vec2> tri = image->FillTriangles();
        // The loop below reads three points at a time, so a stray point has to stop the test
        // before it runs past the end.
        ASSERT_EQ(tri.size() % 3, 0u) << what;
        float area = 0.0f;
        for (size_t i = 0; i < tri.size(); i += 3) {
            const glm::vec2 a = tri[i + 1] - tri[i], b = tri[i + 2] - tri[i];
            // Half the absolute cross product is the triangle's area whichever way its corners
            // run. Overlapping triangles would be counted twice and push the sum above the amount.
            area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
        }
        EXPECT_NEAR(area, c.area, 1e-4f) << what;
        if (c.inside != none) {
            EXPECT_TRUE(image->FillContains(c.inside)) << what;
        }
        if (c.outside != none) {
            EXPECT_FALSE(image->FillContains(c.outside)) << what;
        }
    }
}

// Needs no engine, hence no fixture. The rule behind the malformed cases is that a tag counts only
// when it is known, has a valid value and is properly closed. Otherwise its characters stay in the
// text for the reader to see.
TEST(RichText, NestedMalformedAndUnknownTags) {
    struct Run {
        std::string text;
        bool bold = false, italic = false;
        const char* color = nullptr;  // hex "#RRGGBBAA" or null
        // Zero stands for a run that has no size tag around it.
        float size = 0.0f;
    };
    struct Case {
        std::string markup;
        std::vector<Run> runs;
    };
    // In "<b><i>x</b></i>" the italic pair closes correctly around "x</b>", so that part becomes
    // an italic run and the leading "<b>" is left as plain text. Neighbouring pieces of the same
    // style form one run, as in "a < b > c <". Empty markup gives no run at all, not an empty one.
    const Case cases[] = {
        {"plain", {{"plain"}}},
        {"Current level: <color=red><b>3</b></color>.",
         {{"Current level: "}, {"3", true, false, "#FF0000FF"}, {"."}}},
        {"will <i><b>send</b></i> energy", {{"will "}, {"send", true, true}, {" energy"}}},
        {"<color=#00FF0080>in</color><color=\"white\">x</color>", {{"in", false, false, "#00FF0080"}, {"x", false, false, "#FFFFFFFF"}}},
        {"<size=20>big</size> small", {{"big", false, false, nullptr, 20.0f}, {" small"}}},
        {"<B>caps</B>", {{"caps", true}}},
        {"<b>never closed", {{"<b>never closed"}}},
        {"closed only</b>", {{"closed only</b>"}}},
        {"<b><i>x</b></i>", {{"<b>"}, {"x</b>", false, true}}},  // out of order: the outer pair is text
        {"<color=nope>z</color>", {{"<color=nope>z</color>"}}},
        {"<size=abc>z</size>", {{"<size=abc>z</size>"}}},
        {"<u>under</u>", {{"<u>under</u>"}}},
        {"a < b > c <<b>d</b>", {{"a < b > c <"}, {"d", true}}},
        {"<color=#FF0000", {{"<color=#FF0000"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const std::vector<TextRun> runs = ParseRichText(c.markup);
        // Stops here on a wrong count, as the loop indexes both lists with the same number.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.markup;
        for (size_t i = 0; i < runs.size(); ++i) {
            const Run& want = c.runs[i];
            EXPECT_EQ(runs[i].text, want.text) << c.markup;
            EXPECT_EQ(runs[i].bold, want.bold) << c.markup;
            EXPECT_EQ(runs[i].italic, want.italic) << c.markup;
            EXPECT_EQ(runs[i].size, want.size) << c.markup;
            EXPECT_EQ(runs[i].hasColor, want.color != nullptr) << c.markup;
            if (want.color) {
                glm::vec4 expected;
                // The wanted colour is parsed from hex as well, so it can be compared exactly.
                // Named colours without an alpha part are expected to be opaque.
                ASSERT_TRUE(ParseColorValue(want.color, expected));
                EXPECT_EQ(runs[i].color, expected) << c.markup;
            }
        }
    }
}

// Expected widths come from the font's own measuring, not from fixed numbers, so the test does not
// depend on the exact glyph sizes.
TEST_F(InterfaceTest, TextMeasuresWrapsAndFits) {
    Canvas* canvas = MakeCanvas();
    RectTransform* r = MakeRect("Label", canvas->gameObject(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1000, 100});
    auto* t = r->gameObject()->AddComponent<Text>();
    t->fontSize = 20;
    t->SetText("Produces <b>50</b> units");
    // Measured in three pieces because the middle one uses the bold face. The tags themselves must
    // add no width.
    const float plain = ui::MeasureWidth("Produces ", 20, ui::FontFace::Regular) +
                        ui::MeasureWidth("50", 20, ui::FontFace::Bold) + ui::MeasureWidth(" units", 20, ui::FontFace::Regular);
    EXPECT_NEAR(t->preferredWidth(), plain, 1e-3f);
    EXPECT_GT(ui::MeasureWidth("W", 20, ui::FontFace::Regular), ui::MeasureWidth("i", 20, ui::FontFace::Regular));
    EXPECT_NEAR(ui::MeasureWidth("ab", 40, ui::FontFace::Regular), 2 * ui::MeasureWidth("ab", 20, ui::FontFace::Regular), 1e-3f);

    // Narrower than the text: breaks at spaces, each line left-aligned at the top.
    const float firstLine = ui::MeasureWidth("Produces ", 20, ui::FontFace::Regular) + ui::MeasureWidth("50", 20, ui::FontFace::Bold);
    // Leaves room for "Produces 50" and one spare pixel, so " units" has to wrap. The space at the
    // break is dropped, which is why the second line starts with "units".
    r->SetSizeDelta({firstLine + 1.0f, 100});
    const TextLayout& wrapped = t->Layout();
    ASSERT_EQ(wrapped.lines.size(), 2u);
    EXPECT_EQ(wrapped.lines[0].runs.back().text, "50");
    EXPECT_EQ(wrapped.lines[1].runs[0].text, "units");
    // Line tops are measured upwards from the bottom of the rectangle, so the first line starts at
    // its full height of 100.
    EXPECT_NEAR(wrapped.lines[0].top, 100.0f, 1e-3f);
    // Two lines at size 20 make 40, so a line is exactly as high as the font size.
    EXPECT_NEAR(t->preferredHeight(), 40.0f, 1e-3f);

    // Best fit: too long for 40 px on one line, so a smaller size fits.
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 8;
    t->resizeTextMaxSize = 40;
    // At size 20 the whole text was too wide for one line, so the fitted size must be below 20
    // although fontSize is 20 and the upper limit is 40.
    const float fitted = t->drawnFontSize();
    EXPECT_LT(fitted, 20.0f);
    EXPECT_GE(fitted, 8.0f);
    EXPECT_LE(t->Layout().width, firstLine + 1.0f + 1e-3f);
}

// Follows one list through its first layout, idle frames, a hidden row and a changed order. The
// pass counter shows when layout really ran, the rectangles show whether its result is right.
TEST_F(InterfaceTest, LayoutGroupsAndFitterPlaceChildrenAndRunOnlyAfterChanges) {
    Canvas* canvas = MakeCanvas();
    // Anchored and pivoted at the top left with no height of its own, so the list hangs from the
    // top of the screen and grows downwards when the fitter sets its height.
    RectTransform* list = MakeRect("List", canvas->gameObject(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {300, 0});
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->padding = RectOffset{10, 10, 5, 5};
    group->spacing = 4;
    group->childForceExpandHeight = false;
    auto* fitter = list->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    std::vector<RectTransform*> rows;
    const float heights[] = {30, 50, 20};
    for (float h : heights) {
        // The centred anchors and the 10x10 size are there to be overridden: the group places each
        // row and takes its height from the LayoutElement.
        RectTransform* row = MakeRect("Row", list->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
        row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = h;
        rows.push_back(row);
    }
    Engine::Frame(1.0 / 60.0);
    const Rect l = list->GetWorldRect();
    // Top padding, the three rows with two gaps, and bottom padding: 118 in all.
    EXPECT_NEAR(l.height, 5 + 30 + 4 + 50 + 4 + 20 + 5, 1e-3f);
    EXPECT_NEAR(l.yMax(), 1080.0f, 1e-3f);
    // Walks down from the top inner edge. The rows' upper edges are expected at 1075, then 1075 -
    // 34 = 1041, then 1041 - 54 = 987.
    float top = 1080.0f - 5;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Rect r = rows[i]->GetWorldRect();
        EXPECT_NEAR(r.x, 10.0f, 1e-3f) << i;
        EXPECT_NEAR(r.width, 280.0f, 1e-3f) << i;  // controlled and expanded across
        EXPECT_NEAR(r.yMax(), top, 1e-3f) << i;
        EXPECT_NEAR(r.height, heights[i], 1e-3f) << i;
        top -= heights[i] + 4;
    }

    // Idle frames run no layout, even with texts set to what they already say.
    auto* label = GameObject::Create("Label", &canvas->transform())->AddComponent<Text>();
    label->SetText("same");
    // Lets the layout caused by the new label finish before the counter is read, so that it is not
    // blamed on the idle frames.
    Engine::Frame(1.0 / 60.0);
    const auto passes = ui::LayoutPassCount();
    for (int i = 0; i < 5; ++i) {
        label->SetText("same");
        // Writing back the current size is no change and must not ask for a layout either.
        rows[0]->SetSizeDelta(rows[0]->sizeDelta());
        Engine::Frame(1.0 / 60.0);
    }
    EXPECT_EQ(ui::LayoutPassCount(), passes);

    // Hiding a row closes the gap at the end of the frame.
    rows[1]->gameObject()->SetActive(false);
    Engine::Frame(1.0 / 60.0);
    // Exactly one more pass: hiding a row must not cause a chain of them.
    EXPECT_EQ(ui::LayoutPassCount(), passes + 1);
    EXPECT_NEAR(list->GetWorldRect().height, 5 + 30 + 4 + 20 + 5, 1e-3f);
    // The third row moves up into the second one's place, from 987 to 1041.
    EXPECT_NEAR(rows[2]->GetWorldRect().yMax(), 1080.0f - 5 - 30 - 4, 1e-3f);

    // Re-ordering the children behind the interface's back is picked up at the next read.
    rows[2]->transform().SetSiblingIndex(0);
    // No frame runs after the re-ordering, so the read itself has to bring the layout up to date.
    // The row goes from 1041 to the first place at 1075.
    EXPECT_NEAR(rows[2]->GetWorldRect().yMax(), 1080.0f - 5, 1e-3f);
}

// The button covers x 400 to 600 and y 450 to 550. A click needs the press and the release on it,
// with the finger staying within the drag threshold in between.
TEST_F(InterfaceTest, TapClicksAButtonAndADragAcrossItDoesNot) {
    Canvas* canvas = MakeCanvas();
    int clicks = 0;
    MakeButton("Ok_", canvas->gameObject(), {500, 500}, {200, 100}, &clicks);
    console.Run("tap 500 500");
    EXPECT_EQ(clicks, 1);
    console.Run("tap 700 500");  // beside it
    EXPECT_EQ(clicks, 1);
    // Both ends lie on the button, so only the 160 px of travel can be what prevents the click.
    console.Run("drag 420 500 580 500");  // starts and ends on it
    EXPECT_EQ(clicks, 1);
    // The finger moves about 5.8 px.
    console.Run("drag 500 500 505 503");  // within the drag threshold: still a tap
    EXPECT_EQ(clicks, 2);
    console.Run("drag 500 500 700 500");  // released elsewhere
    EXPECT_EQ(clicks, 2);
}

// One point, (400, 400), is tapped again and again while the front window changes. The counters
// are never reset, so each step shows which of the two buttons took the tap, or that neither did.
TEST_F(InterfaceTest, HiddenWindowsAndGroupsThatLetEventsThroughClickWhatIsBehind) {
    Canvas* back = MakeCanvas("Back", 0);
    Canvas* front = MakeCanvas("Front", 5);
    int behind = 0, inWindow = 0;
    MakeButton("Behind", back->gameObject(), {400, 400}, {300, 300}, &behind);
    RectTransform* window = MakeRect("Window", front->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    MakeButton("Button", window->gameObject(), {400, 400}, {100, 100}, &inWindow);

    console.Run("tap 400 400");  // the front canvas is on top
    EXPECT_EQ(inWindow, 1);
    EXPECT_EQ(behind, 0);

    window->gameObject()->SetActive(false);
    console.Run("tap 400 400");
    EXPECT_EQ(inWindow, 1);
    EXPECT_EQ(behind, 1);

    window->gameObject()->SetActive(true);
    auto* group = window->gameObject()->AddComponent<CanvasGroup>();
    // The window is still visible and active, but the pointer passes through it and everything
    // below it to the other canvas.
    group->blocksRaycasts = false;
    console.Run("tap 400 400");
    EXPECT_EQ(inWindow, 1);
    EXPECT_EQ(behind, 2);

    group->blocksRaycasts = true;
    // The tap is swallowed: neither counter moves, where with blocksRaycasts off it reached the
    // button behind.
    group->interactable = false;  // blocks, but its buttons do not react
    console.Run("tap 400 400");
    EXPECT_EQ(inWindow, 1);
    EXPECT_EQ(behind, 2);

    // Sort order decides between canvases; a mask clips hits below it.
    group->interactable = true;
    // Puts the front canvas below the back one, which has order 0, with both buttons active.
    front->sortOrder = -1;
    console.Run("tap 400 400");
    EXPECT_EQ(behind, 3);
    front->sortOrder = 5;
    RectTransform* clip = MakeRect("Clip", front->gameObject(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {380, 380});
    clip->gameObject()->AddComponent<RectMask2D>();
    // The window shrinks to 380x380 with its parent, but the button is anchored to the bottom left
    // and stays at 350 to 450. Only its part from 350 to 380 is inside the mask, so (400, 400)
    // falls through to the back while (370, 370) still hits it.
    window->SetParent(&clip->transform(), false);  // keeps its values: it now fills the mask
    console.Run("tap 400 400");  // the button's centre lies outside the mask
    EXPECT_EQ(behind, 4);
    console.Run("tap 370 370");  // inside both
    EXPECT_EQ(inWindow, 2);
}

TEST_F(InterfaceTest, PointerOverInterfaceAndSelection) {
    Canvas* canvas = MakeCanvas();
    int clicks = 0;
    Button* b = MakeButton("Ok_", canvas->gameObject(), {500, 500}, {200, 100}, &clicks);
    auto* label = MakeRect("Label", canvas->gameObject(), {0, 0}, {0, 0}, {0, 0}, {1000, 0}, {100, 100})
                      ->gameObject()->AddComponent<Text>();
    label->raycastTarget = false;

    // Pointer -1 is the mouse, other numbers are finger ids.
    EXPECT_FALSE(Input::IsPointerOverUI(-1));  // no mouse yet
    Input::InjectMousePosition({500, 500});
    Engine::Frame(1.0 / 60.0);
    EXPECT_TRUE(Input::IsPointerOverUI(-1));
    // The point is inside the label's rectangle, which spans x 1000 to 1100 and y 0 to 100, so
    // only the raycastTarget flag keeps it from counting as interface.
    Input::InjectMousePosition({1050, 50});  // over the text that takes no events
    Engine::Frame(1.0 / 60.0);
    EXPECT_FALSE(Input::IsPointerOverUI(-1));

    Input::InjectTouch(3, TouchPhase::Began, {500, 500});
    Engine::Frame(1.0 / 60.0);
    EXPECT_TRUE(Input::IsPointerOverUI(3));
    EXPECT_FALSE(Input::IsPointerOverUI(4));  // no such finger
    // Checked before the finger is lifted: the press selects, not the click.
    EXPECT_EQ(Input::selectedObject(), b->gameObject());
    Input::InjectTouch(3, TouchPhase::Ended, {500, 500});
    Engine::Frame(1.0 / 60.0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Input::selectedObject(), b->gameObject());  // stays selected

    // The point lies within the canvas, but no graphic is there, so it counts as the world.
    console.Run("tap 100 900");  // a press on the world clears the selection
    EXPECT_EQ(Input::selectedObject(), nullptr);
}

// The button and the scroll view share the same touches: a tap goes to the button, a drag to the
// scroll view, and a drag must not leave a click behind.
TEST_F(InterfaceTest, DragsScrollAScrollViewUnderItsButtons) {
    Canvas* canvas = MakeCanvas();
    RectTransform* view = MakeRect("View", canvas->gameObject(), {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 400});
    // Gives the view something to hit where no button lies, as the content has no graphic. The
    // last drag starts on such a spot.
    view->gameObject()->AddComponent<Image>();
    view->gameObject()->AddComponent<RectMask2D>();
    // 1000 units of content in a view of 400 leave 600 to scroll. With anchors and pivot at the
    // top, the y position is 0 at the start of the list and grows to 600 at its end.
    RectTransform* content = MakeRect("Content", view->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    // Without inertia the content stops where the finger left it, so the positions below can be
    // compared exactly.
    scroll->inertia = false;
    int clicks = 0;
    MakeRect("Item", content->gameObject(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 100});
    Button* item = MakeButton("Button", content->gameObject(), {200, -50}, {400, 100}, &clicks);
    // MakeButton anchors to the bottom left. Moved to the top left of the content, the offset of
    // -50 counts down from the top edge at 500, which puts the centre at (300, 450) on screen,
    // where the test taps.
    RectTransform::Of(item->gameObject())->SetAnchors({0, 1}, {0, 1});

    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f);  // the top shows
    console.Run("tap 300 450");
    EXPECT_EQ(clicks, 1);
    console.Run("drag 300 450 300 650");  // drag the list up by 200 over 18 frames
    EXPECT_EQ(clicks, 1);
    // The content follows the finger from where the drag began (the first step passed the threshold).
    const float moved = 200.0f - 200.0f / 18.0f;
    EXPECT_NEAR(content->anchoredPosition().y, moved, 1e-3f);
    // The normalized position runs from 1 at the top to 0 at the end: 1 - 188.9 / 600 is about
    // 0.685.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - moved / 600.0f, 1e-4f);
    // The finger travels 895 px up, far more than the 411 that are left.
    console.Run("drag 300 105 300 1000 0.1");  // further than the content goes: clamped
    EXPECT_NEAR(content->anchoredPosition().y, 600.0f, 1e-3f);
    scroll->SetVerticalNormalizedPosition(1.0f);
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 1e-3f);
}

// The track runs from x = 100 to 300, so the value is (x - 100) / 200 of the maximum 10, rounded
// to a whole number.
TEST_F(InterfaceTest, SlidersFollowPressesAndDrags) {
    Canvas* canvas = MakeCanvas();
    RectTransform* track = MakeRect("Slider", canvas->gameObject(), {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 20});
    RectTransform* fillArea = MakeRect("Fill Area", track->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* fill = MakeRect("Fill", fillArea->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    track->gameObject()->AddComponent<Image>();
    auto* slider = track->gameObject()->AddComponent<Slider>();
    slider->fillRect = fill;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    std::vector<float> seen;
    slider->onValueChanged.push_back([&](float v) { seen.push_back(v); });
    // The handler is already attached and SetValue calls it, so the first value seen is the
    // rounded 2 and not 2.4. The fill then covers 2/10 of the 200 px track.
    slider->SetValue(2.4f);
    EXPECT_EQ(slider->value(), 2.0f);
    EXPECT_NEAR(fill->GetWorldRect().width, 40.0f, 1e-3f);
    console.Run("tap 250 110");
    EXPECT_EQ(slider->value(), 8.0f);  // 3/4 of the way, rounded
    // Ends at 30 / 200 of the track, which is 1.5 and rounds to 2.
    console.Run("drag 250 110 130 110");
    EXPECT_EQ(slider->value(), 2.0f);
    EXPECT_EQ(seen.front(), 2.0f);
    EXPECT_EQ(seen.back(), 2.0f);
}

TEST_F(InterfaceTest, TogglesAndDropdownsChooseByClicks) {
    Canvas* canvas = MakeCanvas();
    auto* group = canvas->gameObject()->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 2; ++i) {
        RectTransform* r = MakeRect(i == 0 ? "A" : "B", canvas->gameObject(), {0, 0}, {0, 0}, {0.5f, 0.5f},
                                    {100.0f + 100.0f * static_cast<float>(i), 100}, {50, 50});
        r->gameObject()->AddComponent<Image>();
        auto* t = r->gameObject()->AddComponent<Toggle>();
        // A is switched on before it joins the group, so the group starts with exactly one toggle
        // on.
        t->SetIsOnWithoutNotify(i == 0);
        t->SetGroup(group);
        toggles.push_back(t);
    }
    std::vector<bool> bChanges;
    toggles[1]->onValueChanged.push_back([&](bool on) { bChanges.push_back(on); });
    console.Run("press Canvas/B");
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    // A second press would switch a lone toggle off. In the group B stays on, and the single entry
    // in bChanges shows that its handler was not called again.
    console.Run("press Canvas/B");  // the group keeps one on
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_EQ(bChanges, std::vector<bool>{true});

    RectTransform* r = MakeRect("Language", canvas->gameObject(), {0, 0}, {0, 0}, {0, 1}, {600, 800}, {300, 40});
    r->gameObject()->AddComponent<Image>();
    auto* caption = MakeRect("Label", r->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})
                        ->gameObject()->AddComponent<Text>();
    auto* dropdown = r->gameObject()->AddComponent<Dropdown>();
    dropdown->captionText = caption;
    // The caption shows the first option at once, without a frame in between.
    dropdown->AddOptions({"English", "Portuguese", "Spanish"});
    std::vector<int> chosen;
    dropdown->onValueChanged.push_back([&](int v) { chosen.push_back(v); });
    EXPECT_EQ(caption->text, "English");
    console.Run("press Canvas/Language");
    ASSERT_TRUE(dropdown->IsExpanded());
    // Toggle A is at the other end of the screen from the dropdown, so it is not the list itself
    // that covers it but something that blocks the whole canvas while the list is open.
    EXPECT_NE(console.Error("press Canvas/A").find("covered"), std::string::npos);  // the open list blocks the rest
    // Items are numbered from 0, so this is the third option. The open list is found directly
    // under the canvas, not under the dropdown.
    console.Run("press \"Canvas/Dropdown List/Item 2\"");
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(caption->text, "Spanish");
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(FindGameObject("Canvas/Dropdown List"), nullptr);
    console.Run("press Canvas/Language");
    console.Run("tap 1800 100");  // outside the list: closes it, nothing chosen
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(chosen, std::vector<int>{2});
}

// The press command looks for the widget by path and clicks only if a real pointer could. Each
// case sets up one reason for it to refuse, and the message must name that reason.
TEST_F(InterfaceTest, PressClicksAWidgetByItsPathOrSaysWhyNot) {
    Canvas* canvas = MakeCanvas();
    RectTransform* menu = MakeRect("Build Menu", canvas->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    int ok = 0, covered = 0, hidden = 0, off = 0;
    MakeButton("Ok_", menu->gameObject(), {300, 300}, {100, 100}, &ok);
    MakeButton("Covered", menu->gameObject(), {600, 300}, {100, 100}, &covered);
    // Made after "Covered", so it lies on top of it, and it is 20 units larger each way, so no
    // edge of the lower button shows.
    MakeButton("Lid", menu->gameObject(), {600, 300}, {120, 120}, &off);
    Button* h = MakeButton("Hidden", menu->gameObject(), {900, 300}, {100, 100}, &hidden);
    h->gameObject()->SetActive(false);
    Button* disabled = MakeButton("Disabled", menu->gameObject(), {1200, 300}, {100, 100}, &off);
    disabled->interactable = false;
    MakeRect("Plain", menu->gameObject(), {0, 0}, {0, 0}, {0.5f, 0.5f}, {1500, 300}, {100, 100});
    // Its centre at x = 5000 is far to the right of the screen.
    MakeButton("Away", menu->gameObject(), {5000, 300}, {100, 100}, &off);

    // The quotes keep the path together, as "Build Menu" contains a space.
    console.Run("press \"Canvas/Build Menu/Ok_\"");
    EXPECT_EQ(ok, 1);
    struct Case {
        const char* path;
        const char* says;
    };
    const Case cases[] = {
        {"Canvas/Build Menu/Nothing", "no object"},
        {"Canvas/Build Menu/Hidden", "not visible"},
        {"Canvas/Build Menu/Covered", "covered"},
        {"Canvas/Build Menu/Disabled", "not interactable"},
        {"Canvas/Build Menu/Plain", "does not react"},
        {"Canvas/Build Menu/Away", "off screen"},
    };
    for (const Case& c : cases) {
        const std::string error = console.Error(std::string("press \"") + c.path + "\"");
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
    }
    // A refused press must have no effect: neither the target nor the lid above it may have been
    // clicked.
    EXPECT_EQ(covered + hidden + off, 0);
}

// Checks the list of items to draw without drawing: its order, the alpha inherited from groups,
// and the clip from a mask.
TEST_F(InterfaceTest, DrawListFollowsDrawOrderAlphaAndMasks) {
    // The upper canvas is created first on purpose of the check: the order in the list must come
    // from sortOrder, not from creation.
    Canvas* top = MakeCanvas("Top", 1);
    Canvas* bottom = MakeCanvas("Bottom", 0);
    RectTransform* panel = MakeRect("Panel", top->gameObject(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});
    panel->gameObject()->AddComponent<Image>();
    panel->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
    panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    // Spans 50 to 150 and so sticks out of the 100x100 mask. It stays in the list, marked as
    // clipped.
    auto* child = MakeRect("Child", panel->gameObject(), {0, 0}, {0, 0}, {0, 0}, {50, 50}, {100, 100})
                      ->gameObject()->AddComponent<Image>();
    child->color = {1, 0, 0, 0.8f};
    auto* under = MakeRect("Under", bottom->gameObject(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10})
                      ->gameObject()->AddComponent<Image>();
    std::vector<UiDrawItem> items;
    ui::CollectDrawItems(items);
    ASSERT_EQ(items.size(), 2u);  // the mask's own graphic is hidden
    EXPECT_EQ(items[0].graphic, under);
    EXPECT_EQ(items[1].graphic, child);
    // The child's own alpha times that of the group above it: 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(items[1].color.w, 0.4f, 1e-5f);
    EXPECT_TRUE(items[1].clipped);
    // The clip is the whole rectangle of the mask, not its overlap with the child, which would
    // start at 50.
    ExpectRect(items[1].clipRect, {0, 0, 100, 100}, "clip");
}

}  // namespace
