// Timed run of the game's desktop frame in dry weather and in a storm at full strength (not a test): the
// real game booted in a hidden 1280×720 window, the clock held at 13:00, rounds of dry and rainy frames in
// turn so that a busy machine slows both alike. Each figure is the median over every frame of its kind;
// "cpu" is the process's processor time per frame (every llvmpipe thread).
//   xvfb-run -a ./voltisle_weather_frames [--frames N] [--rounds N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/GameBoot.h"
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/desktop/App.h"
#include "world/Chuva.h"
#include "world/DayManager.h"
#include "TimedRun.h"
#include "../support/TutorialDone.h"

using namespace engine;

namespace {

using timedrun::CpuMs;
using timedrun::Median;

constexpr double kStep = 1.0 / 60.0;

struct Samples {
    std::vector<double> frame, cpu, scene, particles;
};

void Measure(desktop::App& app, DayManager& clock, int frames, Samples& s) {
    app.SetMeasure(true);
    for (int i = 0; i < frames; ++i) {
        clock.horario = 13 * 60;
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = CpuMs();
        app.Step(kStep);
        s.cpu.push_back(CpuMs() - c0);
        s.frame.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        s.scene.push_back(app.timings().scene);
        s.particles.push_back(app.renderer().passTimings().particles);
    }
    app.SetMeasure(false);
}

// Undrawn frames until the rain has reached (or left) its strength.
void Settle(desktop::App& app, DayManager& clock, DayManager::Weather weather) {
    clock.ForceWeather(weather);
    for (int i = 0; i < 60 * 40; ++i) {
        clock.horario = 13 * 60;
        app.Step(kStep, false);
    }
}

void Print(const char* name, const Samples& s, int drops) {
    std::printf("%-6s frame %7.2f ms  cpu %7.2f ms  scene %7.2f ms  particles pass %5.2f ms  drops %d\n", name,
                Median(s.frame), Median(s.cpu), Median(s.scene), Median(s.particles), drops);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 120, rounds = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames")) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[++i]);
    }
    desktop::App app;
    desktop::AppOptions options;
    options.hidden = true;
    options.vsync = false;
    options.sound = false;
    if (!app.Init(options)) return 1;
    QualitySettings::vSyncCount = 0;
    QualitySettings::antiAliasing = 1;
    UseScratchFolders("voltisle_weather_frames");
    StartWithTutorialDone();
    if (!BootGame() || !timedrun::PassLoadingScreen(app)) return 1;
    app.Step(kStep);
    DayManager* clock = engine::SceneService<DayManager>::Get();
    Chuva* rain = engine::SceneService<Chuva>::Get();
    if (!clock || !rain) {
        std::fprintf(stderr, "the game scene has no clock or no rain\n");
        return 1;
    }
    clock->SetTime(13 * 60);
    Samples dry, wet;
    int drops = 0;
    for (int r = 0; r < rounds; ++r) {
        Settle(app, *clock, DayManager::Weather::Dry);
        if (engine::ParticleSystem* d = rain->_Chuva.Get()) d->Clear();
        Measure(app, *clock, frames, dry);
        Settle(app, *clock, DayManager::Weather::Storm);
        if (const engine::ParticleSystem* d = rain->_Chuva.Get()) drops = d->particleCount();
        Measure(app, *clock, frames, wet);
    }
    Print("dry", dry, 0);
    Print("storm", wet, drops);
    std::printf("storm / dry: frame %.2f  cpu %.2f\n", Median(wet.frame) / std::max(Median(dry.frame), 1e-9),
                Median(wet.cpu) / std::max(Median(dry.cpu), 1e-9));
    Engine::Reset();
    app.Shutdown();
    return 0;
}
