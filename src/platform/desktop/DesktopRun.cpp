#include "platform/desktop/DesktopRun.h"

#include <stb_image_write.h>

#include <fstream>
#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/desktop/App.h"
#include "platform/desktop/Showcase.h"

namespace {

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
    std::vector<uint8_t> opaque = rgba;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    return stbi_write_png(path.c_str(), w, h, 4, opaque.data(), w * 4) != 0;
}

}  // namespace

namespace engine::desktop {

int Run(const RunOptions& run, const std::function<bool()>& start) {
    App app;
    AppOptions options;
    options.fpsCounter = run.showcase && !run.screenshot;
    // A picture needs one drawn frame: the script's frames before it run undrawn.
    options.drawConsoleFrames = !run.screenshot;
    if (!app.Init(options)) {
        app.Shutdown();
        return 1;
    }
    if (run.showcase) {
        BuildShowcase();
    } else if (!start()) {
        Engine::Reset();
        app.Shutdown();
        return 1;
    }
    if (run.script) {
        std::ifstream in(*run.script);
        if (!in) {
            Log::Error("cannot read the script {}", *run.script);
            Engine::Reset();
            app.Shutdown();
            return 1;
        }
        std::string line;
        while (std::getline(in, line)) app.QueueConsoleLine(line);
    }

    int code = 0;
    if (run.screenshot) {
        // Game time runs at a fixed 1/60 s so that the picture is the same every run; only the frame
        // at the wanted time is drawn.
        const double step = 1.0 / 60.0;
        const double after = run.screenshotAfter;
        while (!app.quitting() && Time::time() + step < after - 1e-9) app.Step(step, false);
        app.CaptureNextFrame();
        app.Step(step, true);
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        if (!app.TakeCapture(pixels, w, h)) {
            Log::Error("screenshot: no frame was drawn");
            code = 1;
        } else if (!WritePng(*run.screenshot, pixels, w, h)) {
            Log::Error("screenshot: cannot write {}", *run.screenshot);
            code = 1;
        } else {
            Log::Info("screenshot: {} ({}×{}, {:.3f} s of game time, {})", *run.screenshot, w, h, Time::time(),
                      app.rendererName());
        }
    } else {
        app.Run();
    }

    // Closing the window is the application quitting: the game saves now.
    Engine::SendApplicationQuit();
    Engine::Reset();
    Settings::Flush();
    app.Shutdown();
    return code;
}

}  // namespace engine::desktop
