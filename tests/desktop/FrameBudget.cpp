// Frame-budget run of the desktop renderer (a timed run, not a test): the showcase scene at 1280×720
// with MSAA off, with and without 500 instanced buildings, and the interface drawing of 2,000 widgets.
// Run it under xvfb-run for the software renderer:
//   xvfb-run -a ./voltisle_frame_budget [--frames N] [--rounds N] [--buildings N] [--screenshot FILE]
// The two scenes are measured in alternating rounds, so that a machine busy with other work slows both
// alike; each figure is the median over all frames. "cpu" is the processor time of the whole process
// (every llvmpipe thread) per frame, which other processes on the machine disturb less than wall time.
#include <stb_image_write.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "platform/desktop/App.h"
#include "platform/desktop/Showcase.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace engine;
using namespace engine::desktop;

namespace {

// User plus system time of the process in milliseconds, for taking differences: 1 s and 500,000 µs
// give 1000 + 500 = 1500.
double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// The vectors gain one entry per measured frame and keep growing over several Measure calls; the
// counts are overwritten and hold the last frame's values.
struct Samples {
    std::vector<double> frame, cpu, scene, ui;
    // Indexed in the order of v in Measure: gather, shadow, opaque, sky, lines, transparent,
    // particles. Print pairs its labels with the same indices, so a change to one means changing
    // all three.
    std::vector<double> pass[7];
    std::vector<double> uiCollect, uiBuild, uiSubmit;
    int drawCalls = 0, instances = 0, triangles = 0, vertices = 0, widgets = 0;
};

// Takes a copy, so sorting leaves the caller's samples in frame order. With an even count it
// returns the upper of the two middle values: {1, 2, 3, 4} gives v[2] = 3. No samples give 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Adds its frames to s instead of replacing them, so the rounds of one scene build up a single
// set. The warm-up steps run on every call because main rebuilds the scene before each round, and
// they are left out of the samples.
void Measure(App& app, int frames, Samples& s) {
    app.SetMeasure(true);
    for (int i = 0; i < 3; ++i) app.Step(1.0 / 60.0);  // uploads, caches
    for (int i = 0; i < frames; ++i) {
        // The wall clock starts before the processor reading and stops after it, so the frame time
        // encloses the span that the cpu figure covers.
        auto t0 = std::chrono::steady_clock::now();
        double c0 = CpuMs();
        app.Step(1.0 / 60.0);
        s.cpu.push_back(CpuMs() - c0);
        s.frame.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        s.scene.push_back(app.timings().scene);
        s.ui.push_back(app.timings().interface);
        s.uiCollect.push_back(app.timings().uiCollect);
        s.uiBuild.push_back(app.timings().uiBuild);
        s.uiSubmit.push_back(app.timings().uiSubmit);
        const PassTimings& p = app.renderer().passTimings();
        const double v[7] = {p.gather, p.shadow, p.opaque, p.sky, p.lines, p.transparent, p.particles};
        for (int k = 0; k < 7; ++k) s.pass[k].push_back(v[k]);
    }
    // Read right after the last step, before another scene can change these shared counters.
    s.drawCalls = RenderStats::drawCalls;
    s.instances = RenderStats::instances;
    s.triangles = RenderStats::triangles;
    s.vertices = RenderStats::vertices;
    s.widgets = RenderStats::widgets;
    app.SetMeasure(false);
}

void Print(const char* name, const Samples& s) {
    std::printf("%-28s frame %7.2f ms  cpu %7.2f ms  scene %7.2f ms  interface %6.2f ms | draws %3d  instances %4d  "
                "triangles %6d  vertices %6d  widgets %d\n",
                name, Median(s.frame), Median(s.cpu), Median(s.scene), Median(s.ui), s.drawCalls, s.instances,
                s.triangles, s.vertices, s.widgets);
    // Printed when the last measured frame counted widgets; the split would say nothing about a
    // scene without an interface.
    if (s.widgets > 0)
        std::printf("%-28s   interface: widget tree %.2f ms  draw lists %.2f ms  submit + GL %.2f ms\n", "",
                    Median(s.uiCollect), Median(s.uiBuild), Median(s.uiSubmit));
    if (!s.pass[0].empty() && s.triangles > 0)
        std::printf("%-28s   passes: gather %.2f  shadow %.2f  opaque %.2f  sky %.2f  lines %.2f  transparent %.2f  "
                    "particles %.2f ms\n",
                    "", Median(s.pass[0]), Median(s.pass[1]), Median(s.pass[2]), Median(s.pass[3]), Median(s.pass[4]),
                    Median(s.pass[5]), Median(s.pass[6]));
}

// The capture is asked for first and filled by the step that follows, so this costs one extra
// frame and belongs outside Measure. When no picture comes back, no file is written.
void Shoot(App& app, const char* file) {
    app.CaptureNextFrame();
    app.Step(1.0 / 60.0);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!app.TakeCapture(px, w, h)) return;
    // Forces the alpha byte of each RGBA pixel to opaque; otherwise whatever alpha the drawing
    // left behind would make parts of the PNG see-through.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    stbi_write_png(file, w, h, 4, px.data(), w * 4);
}

// Rewrites a label every frame (a money counter): the interface must be drawn anew each frame.
class Ticker : public Component {
    VI_COMPONENT(Ticker)
public:
    // Null until main assigns it right after AddComponent, hence the check in Update.
    Text* text = nullptr;
    void Update() override {
        // The frame count differs from frame to frame, so the text does too and cannot be taken
        // for unchanged.
        if (text) text->SetText(std::to_string(Time::frameCount()) + " €");
    }
};

// 2,000 widgets: 50 rows of 20 cells, each a panel image with a label (half images, half texts).
Text* BuildWidgets(int count) {
    // The first label is returned so that main can attach the Ticker to it; with a count below 2
    // there are no cells and the result is null.
    Text* first = nullptr;
    GameObject* canvasObj = GameObject::Create("Canvas");
    auto* canvas = canvasObj->AddComponent<Canvas>();
    canvas->referenceResolution = {1280, 720};
    const int cells = count / 2, perRow = 20;
    for (int i = 0; i < cells; ++i) {
        GameObject* cell = GameObject::Create("Cell", &canvasObj->transform());
        auto* rt = cell->AddComponent<RectTransform>();
        // Anchor and pivot are both the canvas's upper left corner, so x grows to the right and
        // rows go down with negative y.
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetPivot({0, 1});
        // Keeps the 2,000 widgets on the 1280×720 canvas: the last column starts at 4 + 19 × 63 =
        // 1201 and ends at 1261, the last row starts at 4 + 49 × 14 = 690 and ends at 703.
        rt->SetAnchoredPosition({4.0f + (i % perRow) * 63.0f, -4.0f - (i / perRow) * 14.0f});
        rt->SetSizeDelta({60, 13});
        auto* img = cell->AddComponent<Image>();
        img->color = {0.2f + 0.6f * (i % 7) / 7.0f, 0.4f, 0.7f, 0.8f};
        GameObject* label = GameObject::Create("Label", &cell->transform());
        auto* lrt = label->AddComponent<RectTransform>();
        // Anchors at opposite corners with a zero size delta stretch the label over its whole
        // cell.
        lrt->SetAnchors({0, 0}, {1, 1});
        lrt->SetSizeDelta({0, 0});
        auto* t = label->AddComponent<Text>();
        // Mixes plain text, markup with a currency sign and accented letters, so that the text
        // path is measured on more than one kind of string.
        t->SetText(i % 3 == 0 ? "Energia" : i % 3 == 1 ? "<b>1.250</b> €" : "Produção");
        t->SetFontSize(10);
        t->alignment = TextAnchor::MiddleCenter;
        if (!first) first = t;
    }
    return first;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 15, rounds = 4, buildings = 500;
    const char* screenshot = nullptr;
    bool noShadows = false, noRain = false, noTrees = false, passes = false;
    for (int i = 1; i < argc; ++i) {
        // An option that takes a value is matched only if another argument follows it; as the last
        // argument it is ignored, like an unknown one.
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--buildings") && i + 1 < argc) buildings = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) screenshot = argv[++i];
        else if (!std::strcmp(argv[i], "--no-shadows")) noShadows = true;
        else if (!std::strcmp(argv[i], "--no-rain")) noRain = true;
        else if (!std::strcmp(argv[i], "--no-trees")) noTrees = true;
        else if (!std::strcmp(argv[i], "--passes")) passes = true;
    }
    // The variable's presence is what counts; its value is not looked at.
    Log::SetLevel(std::getenv("VOLTISLE_DEBUG") ? LogLevel::Debug : LogLevel::Warning);
    App app;
    AppOptions o;
    o.sound = false;
    // With vsync on, a frame would wait for the display and the wall time would show the refresh
    // rate instead of the work.
    o.vsync = false;
    o.resizable = false;
    if (!app.Init(o)) return 1;
    app.renderer().SetProfiling(passes);
    std::printf("GL renderer: %s\nGL version:  %s\nsize: %d×%d, MSAA off, %d rounds × %d frames each\n",
                app.rendererName().c_str(), app.glVersion().c_str(), app.width(), app.height(), rounds, frames);

    ShowcaseOptions base;
    base.panel = false;
    base.rain = !noRain;
    base.trees = !noTrees;
    // Copied from base so that the two scenes differ in the extra buildings alone and the ratio
    // shows their cost.
    ShowcaseOptions more = base;
    more.extraBuildings = buildings;
    // The settings are applied again after each reset and before the scene is built, so every
    // round starts under the same conditions.
    auto load = [&](const ShowcaseOptions& so) {
        Engine::Reset();
        QualitySettings::antiAliasing = 1;
        if (noShadows) QualitySettings::shadowDistance = 0.0f;
        BuildShowcase(so);
    };
    // Both sets span all rounds: by default 4 × 15 = 60 frames each.
    Samples without, with;
    for (int r = 0; r < rounds; ++r) {
        load(base);
        Measure(app, frames, without);
        load(more);
        Measure(app, frames, with);
    }
    Print("showcase", without);
    std::string label = "showcase + " + std::to_string(buildings) + " buildings";
    Print(label.c_str(), with);
    // Above 1 means the added buildings cost time: medians of 12 ms with and 10 ms without give
    // 1.200.
    std::printf("ratio (with / without): frame %.3f, cpu %.3f, scene %.3f\n", Median(with.frame) / Median(without.frame),
                Median(with.cpu) / Median(without.cpu), Median(with.scene) / Median(without.scene));
    // The scene loaded last is the one with the extra buildings, so that is what the picture
    // shows.
    if (screenshot) Shoot(app, screenshot);

    // Interface drawing: 2,000 widgets over the plain sky.
    Engine::Reset();
    Text* counter = BuildWidgets(2000);
    Samples still, changing;
    // A single run without alternating rounds, hence twice the frames: 30 by default.
    Measure(app, frames * 2, still);
    Print("interface, 2000 widgets", still);
    if (const char* shot = std::getenv("VOLTISLE_WIDGETS_SHOT")) Shoot(app, shot);
    // Attached after the still run, so both runs use the same widgets and differ in one label that
    // changes per frame.
    counter->gameObject()->AddComponent<Ticker>()->text = counter;
    Measure(app, frames * 2, changing);
    Print("  same, one text changing", changing);
    Engine::Reset();
    app.Shutdown();
    return 0;
}
