// The desktop application core: an SDL2 window with a GL 3.3 core context, the frame loop step
// (events -> Engine::Frame -> drawing -> present), the scene and interface renderers, the developer
// console and the sound device. RunDesktop, the desktop tests and the frame-budget run share it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/SceneRenderer.h"

namespace engine::desktop {

struct AppOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Voltisle";
    std::string icon;         // the window's icon: a PNG sprite's resource path (empty: the desktop's default)
    bool hidden = false;      // no visible window (tests, timed runs)
    bool resizable = true;
    bool vsync = true;        // QualitySettings::vSyncCount decides later frames
    bool sound = true;        // open the sound device (OpenAL); false: the silent backend
    bool fpsCounter = false;  // the engine's frame-rate figure in the corner (showcase runs; the game has its own)
    bool drawConsoleFrames = true;  // frames run by console commands (frames, seconds, ticks) are drawn
};

// Milliseconds spent in the parts of the last drawn frame (CPU side, with glFinish when measured).
struct FrameTimings {
    double scene = 0.0;      // 3D drawing, including the shadow pass and resolve
    double interface = 0.0;  // building and drawing the widget tree's draw lists
    double uiCollect = 0.0;  // of which: the widget tree's draw items (layout included)
    double uiBuild = 0.0;    //           our draw lists from them
    double uiSubmit = 0.0;   //           ImGui's render and the GL drawing
    double total = 0.0;      // the whole Draw
    double interfaceGpu = 0.0;  // a GL timer query around the interface's GL drawing
};

class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // False (logged) when there is no display or no GL 3.3 context.
    bool Init(const AppOptions& options);
    void Shutdown();

    // One frame: pending events, queued console lines, Engine::Frame(dt) (drawing happens in it, after
    // LateUpdate, when `draw`), then the buffers are swapped.
    void Step(double dt, bool draw = true);
    // Real-time loop until quit: dt is the measured frame time, clamped to [0, 0.1] s.
    void Run();

    // Console lines (queued or typed) wait while `busy` says so, e.g. while a loading screen runs; they run
    // in order once it turns false.
    void HoldConsoleLinesWhile(std::function<bool()> busy) { holdConsole_ = std::move(busy); }
    // The player closed the window, SIGINT/SIGTERM arrived or the game asked to quit.
    bool quitting() const { return quitting_; }
    bool drawsConsoleFrames() const { return drawConsoleFrames_; }
    void RequestQuit() { quitting_ = true; }

    // The drawable size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& rendererName() const { return renderer_; }
    const std::string& glVersion() const { return glVersion_; }

    // Copies the next drawn frame (RGBA8, top row first) into `pixels`; true once it is there.
    void CaptureNextFrame() { captureWanted_ = true; }
    bool TakeCapture(std::vector<uint8_t>& pixels, int& w, int& h);

    // Wait for the GPU at the end of each drawn frame and fill timings() (timed runs).
    void SetMeasure(bool on) { measure_ = on; }
    const FrameTimings& timings() const { return timings_; }

    // When no camera is in the scene, this view is drawn (tests, tools). Null: a plain sky.
    void SetFallbackView(std::function<RenderView(int w, int h)> provider) { fallbackView_ = std::move(provider); }
    // Extra interface drawing after the widget tree (developer overlays); called inside the ImGui frame.
    void SetOverlay(std::function<void()> overlay) { overlay_ = std::move(overlay); }

    SceneRenderer& renderer() { return *scene_; }
    // Runs a console line at the start of the next step (scripts, the in-game console).
    void QueueConsoleLine(std::string line);
    // The in-game console (the backquote key opens and closes it) and the line being typed into it.
    void SetConsoleOpen(bool open);
    bool consoleOpen() const;
    const std::string& consoleInput() const;
    // The frame-rate counter in the corner.
    void SetFpsCounter(bool on);

    // Draws the frame now (the engine's draw system calls it after LateUpdate).
    void Draw();

    struct Impl;

private:
    void PumpEvents();
    void RunConsoleLines();
    // Puts the last drawn frame on the screen if it is still waiting (see Step).
    void PresentPending();

    std::unique_ptr<Impl> impl_;
    std::unique_ptr<SceneRenderer> scene_;
    std::function<RenderView(int, int)> fallbackView_;
    std::function<void()> overlay_;
    std::string renderer_, glVersion_;
    FrameTimings timings_;
    int width_ = 0, height_ = 0;
    std::function<bool()> holdConsole_;
    bool quitting_ = false;
    bool drawConsoleFrames_ = true;
    bool drawThisFrame_ = true;
    bool presentPending_ = false;  // the last drawn frame is flushed but not yet swapped to the screen
    bool captureWanted_ = false;
    bool captureReady_ = false;
    bool measure_ = false;
    int stepDepth_ = 0;
};

}  // namespace engine::desktop
