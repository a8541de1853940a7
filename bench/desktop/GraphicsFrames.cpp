// Timed run of the desktop game frame at the options' graphics settings (not a test): the island with 200
// buildings, measured at the lowest settings (every selector 0) and the highest (every selector at its
// top, 8 samples), and at the highest with the render scale at 50 % and 100 %. Run it under xvfb-run for
// the software renderer:
//   xvfb-run -a ./build/release/bench/voltisle_graphics_frames [--frames N] [--rounds N]
// The settings are measured in alternating rounds, so that a machine busy with other work slows all alike;
// each figure is the median over all frames; "cpu" is the processor time of the whole process (every
// llvmpipe thread) per frame.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameBoot.h"
#include "platform/Console.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Settings.h"
#include "platform/desktop/App.h"
#include "settings/OptionWindow.h"
#include "TimedRun.h"
#include "../support/TutorialDone.h"

using namespace engine;

namespace {

using timedrun::CpuMs;
using timedrun::Median;

struct Context : ConsoleContext {
    desktop::App* app = nullptr;
    void Print(std::string_view) override {}
    void RunFrames(long long n) override {
        for (long long i = 0; i < n; ++i) app->Step(1.0 / 60.0, false);
    }
    bool RunUntil(const std::function<bool()>& p, long long maxFrames) override {
        for (long long i = 0; i < maxFrames && !p(); ++i) app->Step(1.0 / 60.0, false);
        return p();
    }
};

struct Setting {
    const char* name;
    int selectors[9];
    float renderScale;
    std::vector<double> frame, cpu;
    int triangles = 0, drawCalls = 0;
};

void Apply(const Setting& s) {
    for (int i = 0; i < 9; ++i) Settings::SetInt(OptionWindow::GetKey(i), s.selectors[i]);
    Settings::SetFloat(OptionWindow::GetKey(OptionWindow::RenderScaleId), s.renderScale);
    if (OptionWindow* w = FindObjectOfType<OptionWindow>(true)) w->LoadSavedSettings(false);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 60, rounds = 4;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[++i]));
    }
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("voltisle-graphics-frames-{}", getpid());
    Settings::SetFolder(folder / "config");
    DataFolder::SetPath(folder / "data");
    StartWithTutorialDone();

    desktop::App app;
    desktop::AppOptions options;
    options.hidden = true;
    options.vsync = false;
    options.sound = false;
    if (!app.Init(options)) return 1;
    if (!BootGame() || !timedrun::PassLoadingScreen(app)) return 1;
    Context ctx;
    ctx.app = &app;
    auto run = [&](const std::string& line) {
        Console::Execute(line, ctx, [](std::string_view e) { std::fprintf(stderr, "%.*s\n", static_cast<int>(e.size()), e.data()); });
    };
    run("frames 2");
    static const char* const kinds[] = {"Solar_Small", "Eolic_Small", "Transformator_Small", "Solar_Medium", "ResearchCenter_Small"};
    int n = 0;
    for (int i = -7; i <= 7 && n < 200; ++i)
        for (int j = -7; j <= 7 && n < 200; ++j) {
            if (std::abs(i) < 2 && std::abs(j) < 2) continue;
            run(fmt::format("spawn {} {} {} {}", kinds[n % 5], 232 + i * 9, 222 + j * 9, (n * 37) % 360));
            ++n;
        }
    run("camera 232 222 120 28 -50");
    run("frames 30");

    std::vector<Setting> settings = {
        {"lowest (all 0, 100 %)", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 1.0f, {}, {}},
        {"highest (100 %)", {3, 3, 3, 3, 4, 3, 3, 3, 1}, 1.0f, {}, {}},
        {"highest, render scale 50 %", {3, 3, 3, 3, 4, 3, 3, 3, 1}, 0.5f, {}, {}},
    };
    app.SetMeasure(true);
    for (int r = 0; r < rounds; ++r)
        for (Setting& s : settings) {
            Apply(s);
            for (int i = 0; i < 5; ++i) app.Step(1.0 / 60.0);  // new targets, uploads
            for (int i = 0; i < frames; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                const double c0 = CpuMs();
                app.Step(1.0 / 60.0);
                s.cpu.push_back(CpuMs() - c0);
                s.frame.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
            s.triangles = RenderStats::triangles;
            s.drawCalls = RenderStats::drawCalls;
        }
    std::printf("%s, %d×%d, %d buildings, %d frames × %d rounds\n", app.rendererName().c_str(), app.width(), app.height(), n,
                frames, rounds);
    for (const Setting& s : settings)
        std::printf("%-30s frame %7.2f ms  cpu %7.2f ms  draws %4d  triangles %7d\n", s.name, Median(s.frame), Median(s.cpu),
                    s.drawCalls, s.triangles);
    std::printf("highest / lowest: %.2f (frame), %.2f (cpu)\n", Median(settings[1].frame) / Median(settings[0].frame),
                Median(settings[1].cpu) / Median(settings[0].cpu));
    std::printf("render scale 50 %% / 100 %% (highest): %.2f (frame), %.2f (cpu)\n",
                Median(settings[2].frame) / Median(settings[1].frame), Median(settings[2].cpu) / Median(settings[1].cpu));
    app.SetMeasure(false);
    Engine::Reset();
    app.Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
