// Frames of the island, timed pass by pass (a desktop timed run; needs a display or xvfb-run):
//   xvfb-run -a -s "-screen 0 1280x720x24" ./voltisle_island_bench [--buildings N] [--frames N]
//       [--quality LEVEL] [--view default|near|far|X,Z,ZOOM,YAW,PITCH] [--time HH:MM] [--screenshot FILE]
//       [--msaa OPTION] [--shadow-resolution N] [--shadow-distance M]   (one setting over the level's)
//       [--size WxH]   (the window; 1280x720 unless asked, the xvfb screen at least as big)
// --quality is the options window's preset (0 the lowest … 3), chosen there and applied as a player does;
// without it the settings are a first start's.
// Boots the real game on the island, places N buildings (spawned around the centre of the view, as the
// `spawn` command does) and links each to the nearest one placed before it with a cable (as a player links
// neighbours: cables of a few metres), then draws a fixed number of
// frames (1280×720 unless --size says otherwise) at the quality level asked (default: the game's default level). It prints, per
// group of drawing, the GPU milliseconds from GL timer queries and the triangles sent, the CPU laps of
// the renderer's passes, and per frame the wall time, the process's CPU time and the main thread's (a
// busy machine stretches the wall time; the CPU times say what the frame itself costs); every figure is
// the median over the frames.
#include <stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameBoot.h"
#include <fmt/format.h>

#include "core/GameManager.h"
#include "energy/PObject_Base.h"
#include "input/CameraTouchControl.h"
#include "settings/TextureRenderController.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Settings.h"
#include "platform/ui/RectTransform.h"
#include "platform/desktop/App.h"
#include "TimedRun.h"
#include "../support/TutorialDone.h"

using namespace engine;
using namespace engine::desktop;

namespace {

using timedrun::CpuMs;
using timedrun::ThreadCpuMs;
using timedrun::Median;

// A mix of the small and medium buildings a grown island has, in the order they are placed.
const char* const kRecords[] = {"Solar_Small",  "Eolic_Small",  "Transformator_Small", "Solar_Medium",
                                "Eolic_Medium", "Solar_Small",  "Transformator_Medium", "Eolic_Small"};

struct Options {
    int buildings = 200;
    int frames = 60;
    int quality = -1;  // -1: the game's default
    std::string view = "default";
    std::string time = "12:00";  // noon: the sun high, its shadows at their strongest
    int msaa = -1;  // the anti-aliasing selector's option (0 off, 1 2×, 2 4×, 3 8×); -1: as the preset has it
    int shadowResolution = -1;  // -1: as the level has it
    float shadowDistance = -1.0f;
    int width = 1280, height = 720;
    const char* screenshot = nullptr;
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--buildings") && more) o.buildings = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--frames") && more) o.frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--quality") && more) o.quality = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--view") && more) o.view = argv[++i];
        else if (!std::strcmp(argv[i], "--time") && more) o.time = argv[++i];
        else if (!std::strcmp(argv[i], "--msaa") && more) o.msaa = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--shadow-resolution") && more) o.shadowResolution = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--shadow-distance") && more) o.shadowDistance = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--screenshot") && more) o.screenshot = argv[++i];
        else if (!std::strcmp(argv[i], "--size") && more) {
            if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2 || o.width < 64 || o.height < 64) {
                std::fprintf(stderr, "--size wants WIDTHxHEIGHT, each 64 or more, not '%s'\n", argv[i]);
                return false;
            }
        } else {
            std::fprintf(stderr, "unknown or incomplete option '%s'\n", argv[i]);
            return false;
        }
    }
    if (o.buildings < 0 || o.frames < 1) {
        std::fprintf(stderr, "--buildings must be 0 or more and --frames 1 or more\n");
        return false;
    }
    return true;
}

// The console line that puts the camera where the view asks; empty for the rig's own start. "near" and
// "far" keep the rig's spot at the closest and the farthest zoom.
std::string CameraLine(const std::string& view) {
    if (view == "default") return {};
    if (view == "near" || view == "far") {
        const CameraTouchControl* rig = FindObjectOfType<CameraTouchControl>();
        if (!rig) return {};
        const glm::vec3 at = rig->transform().position();
        return fmt::format("camera {} {} {}", at.x, at.z, view == "near" ? rig->minCameraDistance : rig->maxCameraDistance);
    }
    std::string args = view;
    std::replace(args.begin(), args.end(), ',', ' ');
    return "camera " + args;
}

// Whether a building set down at (x, z) stands on the land: the terrain is there, above any water.
bool OnLand(float x, float z) {
    float land = -std::numeric_limits<float>::max(), water = land;
    for (const RaycastHit& hit : Physics::RaycastAll(Ray({x, 500.0f, z}, {0.0f, -1.0f, 0.0f}))) {
        const GameObject* go = hit.gameObject();
        if (!go) continue;
        if (go->CompareTag("Terrain")) land = std::max(land, hit.point.y);
        else if (go->CompareTag("Ocean") || go->CompareTag("River")) water = std::max(water, hit.point.y);
    }
    return land > water && land > -std::numeric_limits<float>::max();
}

// Spots for `count` more buildings, forced: on the land nearest `centre`, in rings of a grid 9 m apart,
// each at least 9 m from the buildings standing and from the spots chosen before it.
std::vector<glm::vec2> ForcedSpots(glm::vec2 centre, size_t count) {
    constexpr float kSpacing = 9.0f;
    std::vector<glm::vec2> taken, spots;
    for (const auto& b : GameManager::GameBuildings)
        if (b) taken.emplace_back(b->transform().position().x, b->transform().position().z);
    auto clear = [&](glm::vec2 p) {
        for (const glm::vec2& t : taken)
            if (glm::distance(t, p) < kSpacing) return false;
        return true;
    };
    for (int ring = 0; ring <= 80 && spots.size() < count; ++ring)
        for (int i = -ring; i <= ring && spots.size() < count; ++i)
            for (int j = -ring; j <= ring && spots.size() < count; ++j) {
                if (std::max(std::abs(i), std::abs(j)) != ring) continue;
                const glm::vec2 p = centre + glm::vec2(static_cast<float>(i), static_cast<float>(j)) * kSpacing;
                if (!clear(p) || !OnLand(p.x, p.y)) continue;
                spots.push_back(p);
                taken.push_back(p);
            }
    return spots;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!Parse(argc, argv, opt)) return 2;
    Log::SetLevel(std::getenv("VOLTISLE_DEBUG") ? LogLevel::Debug : LogLevel::Error);
    // Fresh settings and data folders: no saved game or settings of the player change what is drawn.
    const auto scratch = std::filesystem::temp_directory_path() / ("voltisle_island_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch / "config");
    std::filesystem::create_directories(scratch / "data");
    Settings::SetFolder(scratch / "config");
    DataFolder::SetPath(scratch / "data");
    StartWithTutorialDone();

    App app;
    AppOptions ao;
    ao.sound = false;
    ao.vsync = false;
    ao.resizable = false;
    ao.width = opt.width;
    ao.height = opt.height;
    ao.drawConsoleFrames = false;
    if (!app.Init(ao)) return 1;
    if (!BootGame()) {
        Engine::Reset();
        app.Shutdown();
        return 1;
    }
    // The loading screen puts the game on map 1 first (about 7 s of game time; not drawn); the options
    // apply the stored graphics settings there, so the level asked goes on after it.
    if (!timedrun::PassLoadingScreen(app)) {
        Engine::Reset();
        app.Shutdown();
        return 1;
    }
    // A preset, and an anti-aliasing choice over it, as the player makes them: in the options window,
    // then Apply (a first start, without either, has every selector at 0 and the render image's own 2×).
    if (opt.quality >= 0 || opt.msaa >= 0) {
        auto run = [&](const std::string& line, int frames = 1) {
            app.QueueConsoleLine(line);
            for (int i = 0; i < frames; ++i) app.Step(1.0 / 60.0, false);
        };
        const std::string page = "WindowManager/OptionsWindow/Panel/Content/OptionWindow/Page/";
        auto choose = [&](const std::string& selector, int item) {
            run("press " + page + selector);
            const GameObject* option = FindGameObject("WindowManager/Dropdown List/Item " + std::to_string(item));
            const RectTransform* rect = option ? RectTransform::Of(option) : nullptr;
            if (!rect) {
                std::fprintf(stderr, "%s has no option %d\n", selector.c_str(), item);
                return false;
            }
            const glm::vec2 c = rect->GetWorldRect().center();
            run(fmt::format("tap {} {}", c.x, c.y));
            return true;
        };
        run("press MenuFrame/SafeArea/LeftMenu/Mask/OptionsButton", 60);
        if ((opt.quality >= 0 && !choose("Graphics/Preset/Dropdown", opt.quality)) ||
            (opt.msaa >= 0 && !choose("Graphics/AntiAliasing/Dropdown", opt.msaa))) {
            Engine::Reset();
            app.Shutdown();
            return 2;
        }
        run("press " + page + "Buttons/Apply", 60);
        run("press WindowManager/OptionsWindow/Panel/Header/Close", 60);
    }
    // Single settings over the level's, to see what each costs.
    if (opt.shadowResolution >= 0) QualitySettings::shadowResolution = opt.shadowResolution;
    if (opt.shadowDistance >= 0.0f) QualitySettings::shadowDistance = opt.shadowDistance;
    const QualityLevel& level = QualitySettings::Levels()[static_cast<size_t>(QualitySettings::GetQualityLevel())];

    // Settle the scenes, then build the island: buildings spawned one after another around the view's
    // centre, each linked to the nearest one placed before it (refused links are left out).
    for (int i = 0; i < 10; ++i) app.Step(1.0 / 60.0, false);
    // A frame whose console replies (buildings spawned, cables made or refused) are not the benchmark's output.
    auto quietStep = [&] {
        std::ostringstream replies;
        std::streambuf* out = std::cout.rdbuf(replies.rdbuf());
        std::streambuf* err = std::cerr.rdbuf(replies.rdbuf());
        app.Step(1.0 / 60.0, false);
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
    };
    const size_t first = GameManager::GameBuildings.size();  // the map's own buildings come first
    for (int i = 0; i < opt.buildings; ++i)
        app.QueueConsoleLine(std::string("spawn ") + kRecords[i % (sizeof(kRecords) / sizeof(kRecords[0]))]);
    quietStep();
    const auto& placed = GameManager::GameBuildings;
    // The island's open ground holds about 900 of them: the rest stand, forced, on the land around the
    // middle of those placed (as the headless run places its buildings), so that N means N.
    if (const size_t have = placed.size() - first; have < static_cast<size_t>(opt.buildings)) {
        glm::vec2 middle(0.0f);
        for (size_t i = first; i < placed.size(); ++i)
            middle += glm::vec2(placed[i]->transform().position().x, placed[i]->transform().position().z);
        if (have > 0) middle /= static_cast<float>(have);
        const std::vector<glm::vec2> spots = ForcedSpots(middle, static_cast<size_t>(opt.buildings) - have);
        for (size_t k = 0; k < spots.size(); ++k)
            app.QueueConsoleLine(fmt::format("spawn {} {} {} force", kRecords[(have + k) % (sizeof(kRecords) / sizeof(kRecords[0]))],
                                             spots[k].x, spots[k].y));
        quietStep();
        if (placed.size() - first < static_cast<size_t>(opt.buildings))
            std::fprintf(stderr, "only %zu of the %d buildings asked for found a spot\n", placed.size() - first, opt.buildings);
    }
    for (size_t i = first + 1; i < placed.size(); ++i) {
        size_t nearest = first;
        float best = std::numeric_limits<float>::max();
        for (size_t j = first; j < i; ++j) {
            const float d = glm::distance(placed[i]->transform().position(), placed[j]->transform().position());
            if (d < best) best = d, nearest = j;
        }
        // Whichever way the two accept a cable (a producer only sends; refused lines are left out).
        app.QueueConsoleLine(fmt::format("link {} {}", nearest, i));
        app.QueueConsoleLine(fmt::format("link {} {}", i, nearest));
    }
    if (const std::string cam = CameraLine(opt.view); !cam.empty()) app.QueueConsoleLine(cam);
    app.QueueConsoleLine("time " + opt.time);
    quietStep();
    // Cables settle (they hang still 5 s after they are laid) and the game's first ticks run.
    for (int i = 0; i < 6 * 60; ++i) app.Step(1.0 / 60.0, false);
    // The same frames undrawn: what the game itself takes of a frame.
    std::vector<double> undrawn;
    for (int i = 0; i < opt.frames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        app.Step(1.0 / 60.0, false);
        undrawn.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }

    // Plain frames first (the frame rate a player sees), then the same number profiled pass by pass.
    for (int i = 0; i < 5; ++i) app.Step(1.0 / 60.0);  // uploads, caches
    std::vector<double> frame, cpu, mainCpu;
    for (int i = 0; i < opt.frames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = CpuMs(), m0 = ThreadCpuMs();
        app.Step(1.0 / 60.0);
        cpu.push_back(CpuMs() - c0);
        mainCpu.push_back(ThreadCpuMs() - m0);
        frame.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    app.renderer().SetProfiling(true);
    app.SetMeasure(true);
    std::vector<double> scene, ui, uiGpu, gpuTotal, uiCollect, uiBuild, uiSubmit;
    std::vector<double> gpu[kPassGroups], laps[7];
    PassTimings last;
    int draws = 0, shadowDraws = 0, lines = 0;
    for (int i = 0; i < opt.frames; ++i) {
        app.Step(1.0 / 60.0);
        scene.push_back(app.timings().scene);
        uiCollect.push_back(app.timings().uiCollect);
        uiBuild.push_back(app.timings().uiBuild);
        uiSubmit.push_back(app.timings().uiSubmit);
        ui.push_back(app.timings().interface);
        uiGpu.push_back(app.timings().interfaceGpu);
        const PassTimings& p = app.renderer().passTimings();
        double sum = app.timings().interfaceGpu;
        for (int g = 0; g < kPassGroups; ++g) {
            gpu[g].push_back(p.gpu[g]);
            sum += p.gpu[g];
        }
        gpuTotal.push_back(sum);
        const double v[7] = {p.gather, p.shadow, p.opaque, p.sky, p.lines, p.transparent, p.particles};
        for (int k = 0; k < 7; ++k) laps[k].push_back(v[k]);
        last = p;
        draws = RenderStats::drawCalls;
        shadowDraws = RenderStats::shadowDrawCalls;
        lines = RenderStats::lines;
    }
    app.SetMeasure(false);
    app.renderer().SetProfiling(false);

    std::printf("GL renderer: %s (%s), %d×%d\n", app.rendererName().c_str(), app.glVersion().c_str(), app.width(),
                app.height());
    const TextureRenderController* image = FindObjectOfType<TextureRenderController>();
    std::printf("island: %zu buildings, %d cables drawn, quality %s (shadows %.0f m at %d², MSAA %d×, texture limit "
                "%d), view %s at %s, %d frames\n",
                GameManager::GameBuildings.size(), lines, level.name.c_str(), QualitySettings::shadowDistance,
                QualitySettings::shadowResolution, image ? image->antiAliasing : std::max(1, QualitySettings::antiAliasing),
                QualitySettings::masterTextureLimit, opt.view.c_str(), opt.time.c_str(), opt.frames);
    std::printf("%-12s %9s %11s\n", "group", "GPU ms", "triangles");
    for (int g = 0; g < kPassGroups; ++g)
        std::printf("%-12s %9.2f %11lld\n", PassGroupName(static_cast<PassGroup>(g)), Median(gpu[g]),
                    static_cast<long long>(last.triangles[g]));
    std::printf("%-12s %9.2f\n", "interface", Median(uiGpu));
    std::printf("%-12s %9.2f\n", "GPU total", Median(gpuTotal));
    std::printf("passes (CPU wall ms, each ending with glFinish): gather %.2f  shadow %.2f  opaque %.2f  sky %.2f  "
                "lines %.2f  transparent %.2f  particles %.2f\n",
                Median(laps[0]), Median(laps[1]), Median(laps[2]), Median(laps[3]), Median(laps[4]), Median(laps[5]),
                Median(laps[6]));
    std::printf("draw calls %d (+%d shadow)\n", draws, shadowDraws);
    std::printf("profiled: scene %.2f ms, interface %.2f ms (widgets collected %.2f, drawn %.2f, submitted %.2f)\n",
                Median(scene), Median(ui), Median(uiCollect), Median(uiBuild), Median(uiSubmit));
    std::printf("frame %.2f ms (%.1f fps), process CPU %.2f ms a frame (main thread %.2f); undrawn frame %.2f ms\n",
                Median(frame), 1000.0 / Median(frame), Median(cpu), Median(mainCpu), Median(undrawn));

    if (opt.screenshot) {
        app.CaptureNextFrame();
        app.Step(1.0 / 60.0);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        if (app.TakeCapture(px, w, h)) {
            for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
            stbi_write_png(opt.screenshot, w, h, 4, px.data(), w * 4);
        }
    }
    Engine::Reset();
    app.Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return 0;
}
