#include "platform/desktop/DesktopRun.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Console.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/desktop/App.h"
#include "platform/desktop/ProcessEnds.h"
#include "platform/desktop/Showcase.h"

namespace {

// Writes the picture; on failure returns why (the system's own words), else an empty string. Every step is
// checked, the final flush and close too: a full disk shows there and nowhere else.
std::string WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
    std::vector<uint8_t> opaque = rgba;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    std::vector<unsigned char> png;
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* bytes = static_cast<const unsigned char*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 4, opaque.data(), w * 4) || png.empty())
        return "the picture could not be encoded as PNG";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return std::strerror(errno);
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    int error = written ? 0 : errno;
    if (std::fflush(file) != 0 && error == 0) error = errno;
    if (std::fclose(file) != 0 && error == 0) error = errno;
    if (!written && error == 0) error = EIO;
    return error == 0 ? std::string() : std::string(std::strerror(error));
}

// Queues the script's lines. False (after logging why) when it cannot be read or is not text.
bool QueueScript(engine::desktop::App& app, const std::string& path) {
    using engine::Console::LineReader;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        engine::Log::Error("cannot read the script {}: {}", engine::Console::Shown(path), std::strerror(EISDIR));
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        engine::Log::Error("cannot read the script {}: {}", engine::Console::Shown(path), std::strerror(errno));
        return false;
    }
    LineReader reader(in);
    std::string line;
    for (;;) {
        const LineReader::Status status = reader.Next(line);
        if (status == LineReader::Status::End) break;
        if (status == LineReader::Status::Line) {
            app.QueueConsoleLine(line);
            continue;
        }
        engine::Log::Error("{}:{}: {}", engine::Console::Shown(path), reader.lineNumber(), reader.Problem(status));
        if (status == LineReader::Status::Binary) return false;
    }
    if (in.bad()) {
        engine::Log::Error("cannot read the script {}: reading failed", engine::Console::Shown(path));
        return false;
    }
    return true;
}

}  // namespace

namespace engine::desktop {

void ShowStartError(const std::string& text) {
    // Nothing more to do where there is no display to show it on: the text went to standard error.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Voltisle", text.c_str(), nullptr);
}

int Run(const RunOptions& run, const std::function<bool()>& start) {
    App app;
    AppOptions options;
    options.fpsCounter = run.showcase && !run.screenshot;
    options.width = run.width;
    options.height = run.height;
    options.title = run.title;
    options.icon = run.icon;
    // A picture needs one drawn frame: the script's frames before it run undrawn.
    options.drawConsoleFrames = !run.screenshot;
    if (!app.Init(options)) {
        app.Shutdown();
        return 1;
    }
    const ProcessEnds ends;
    if (run.showcase) {
        BuildShowcase();
    } else if (!start()) {
        Engine::Reset();
        app.Shutdown();
        return 1;
    }
    if (run.startingUp) app.HoldConsoleLinesWhile(run.startingUp);
    if (run.script && !QueueScript(app, *run.script)) {
        Engine::Reset();
        app.Shutdown();
        return 1;
    }
    // From here on the game runs: however the run ends (the display going away too), the game quits, and so
    // saves, first.
    Engine::QuitAtProcessExit(true);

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
        } else if (const std::string why = WritePng(*run.screenshot, pixels, w, h); !why.empty()) {
            Log::Error("screenshot: cannot write {}: {}", Console::Shown(*run.screenshot), why);
            code = 1;
        } else {
            Log::Info("screenshot: {} ({}×{}, {:.3f} s of game time, {})", *run.screenshot, w, h, Time::time(),
                      app.rendererName());
        }
    } else {
        app.Run();
    }

    // Closing the window is the application quitting: the game saves now.
    if (run.quit) {
        if (const int quitCode = run.quit(); code == 0) code = quitCode;
    } else {
        Engine::SendApplicationQuit();
    }
    Engine::Reset();
    Settings::Flush();
    app.Shutdown();
    return code;
}

}  // namespace engine::desktop
