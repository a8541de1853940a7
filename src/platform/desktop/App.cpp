/*
 * Runs the game in a desktop window: it opens SDL, OpenGL, ImGui, input and sound, then repeats
 * one step until something asks to quit. A step handles events, runs queued console lines, and
 * advances the engine, which calls back through a registered system to draw the frame. Drawing and
 * showing are apart: a drawn picture waits behind a pending flag and is swapped onto the screen
 * later, before the window is drawn over. Console lines can run whole steps of their own, so steps
 * nest, and a depth counter keeps the queue from being run from inside itself. Init must succeed
 * before stepping, and teardown runs in nearly the reverse order because GL objects need their
 * context.
 */
#include "platform/desktop/App.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <iostream>

#include "platform/Console.h"
#include "platform/Engine.h"
#include "platform/Presentation.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/ReflectionProbe.h"
#include "platform/Render.h"
#include "platform/Sprites.h"
#include "platform/Time.h"
#include "platform/desktop/AudioAL.h"
#include "platform/desktop/Cameras.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/Gl.h"
#include "platform/desktop/ImGuiRenderer.h"
#include "platform/desktop/Shaders.h"
#include "platform/desktop/UiDraw.h"

namespace engine::desktop {

namespace {

double NowMs() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed. Its zero point is arbitrary,
    // so only differences between two calls mean anything.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Draws the frame after LateUpdate, after every other system (layout, particles, sound).
class DrawSystem : public EngineSystem {
public:
    explicit DrawSystem(App* app) : app_(app) {}
    void AfterLateUpdate() override {
        // The engine calls this in every frame it runs, drawn or not, so the flag decides whether
        // the frame costs any rendering.
        if (enabled) app_->Draw();
    }
    // Step sets this just before Engine::Frame and clears it right after, so an engine frame run
    // outside Step draws nothing.
    bool enabled = false;

private:
    App* app_;
};

// The in-game developer console: an ImGui window (a developer overlay, so ImGui widgets are fine here).
// Its input line is edited from the event queue itself (text, Enter, Backspace, history keys), never from
// the keys' state once a frame: at a low frame rate a key goes down and up between two frames, and
// polling would miss it.
struct DevConsole : ConsoleContext {
    bool open = false;
    std::string input;
    std::deque<std::string> lines;
    std::deque<std::string> pending;  // lines to run at the start of the next step
    std::vector<std::string> history;
    size_t historyAt = 0;  // history.size(): editing a new line
    App* app = nullptr;

    // One event while the console is open; true when the console took it.
    bool HandleEvent(const SDL_Event& e) {
        if (e.type == SDL_TEXTINPUT) {
            // SDL sends text as UTF-8. The bytes of a multi-byte character are all above 0x7F, so
            // none can be mistaken for the backquote. The filter is needed because the key press
            // that opens the console is followed by its own text event.
            for (const char* c = e.text.text; *c; ++c)
                if (*c != '`' && input.size() < Console::kMostLineBytes) input += *c;  // the backquote opens and closes
            return true;
        }
        // The game does not miss this key-up: PumpEvents lets go of all held keys when the
        // backquote opens the console.
        if (e.type == SDL_KEYUP) return true;
        // Mouse, window and quit events go back to PumpEvents, so the window still reacts while
        // the console is open.
        if (e.type != SDL_KEYDOWN) return false;
        switch (e.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER: Submit(); return true;
            case SDLK_BACKSPACE:
                // One UTF-8 character: its continuation bytes, then its lead byte.
                while (!input.empty() && (static_cast<unsigned char>(input.back()) & 0xC0) == 0x80) input.pop_back();
                // For example "é" is the bytes C3 A9: the loop removes A9, whose top two bits are
                // 10, and this removes C3. For a plain "a" the loop removes nothing. The check
                // covers an empty line.
                if (!input.empty()) input.pop_back();
                return true;
            case SDLK_UP:
                // With history "a", "b" and historyAt 2, Up gives "b", then "a", then stays there.
                // A half-typed line is replaced and not kept.
                if (historyAt > 0) input = history[--historyAt];
                return true;
            case SDLK_DOWN:
                if (historyAt < history.size()) ++historyAt;
                // Stepping past the newest entry gives an empty line again, ready for typing.
                input = historyAt < history.size() ? history[historyAt] : std::string();
                return true;
            case SDLK_ESCAPE: open = false; return true;
            default: return true;  // every other key is the console's while it is open
        }
    }
    // Only queues the line. Running it here would start frames from inside the event loop, so
    // RunConsoleLines takes it later in the step, once the events are drained.
    void Submit() {
        std::string line = std::move(input);
        // A moved-from string may hold anything, so it is emptied explicitly before the next
        // typing.
        input.clear();
        // Enter on an empty line still leaves history browsing, though it queues and records
        // nothing.
        historyAt = history.size();
        if (line.empty()) return;
        Add("> " + line);
        history.push_back(line);
        historyAt = history.size();
        pending.push_back(std::move(line));
    }

    void Print(std::string_view line) override {
        std::cout << line << '\n';
        Add(std::string(line));
    }
    // Called while a console line executes, so these steps are nested and leave the queue alone.
    // Each gets a fixed 1/60 s whatever the real time, so 60 frames add up to one second and runs
    // are repeatable in their timing. A count of zero or less runs nothing, and a quit ends the
    // loop early.
    void RunFrames(long long n) override {
        for (long long i = 0; i < n && !app->quitting(); ++i) app->Step(1.0 / 60.0, app->drawsConsoleFrames());
    }
    // The predicate is tested before each step and once more after the last, so a limit of 3 means
    // up to 3 steps and 4 tests. With a limit of 0 it is still tested once. A quit returns false
    // unless the predicate already held.
    bool RunUntil(const std::function<bool()>& predicate, long long maxFrames) override {
        for (long long i = 0; i < maxFrames; ++i) {
            if (predicate()) return true;
            if (app->quitting()) return false;
            app->Step(1.0 / 60.0, app->drawsConsoleFrames());
        }
        return predicate();
    }
    void Add(std::string line) {
        // The log sink also comes through here, so the cap below keeps a chatty log from growing
        // memory without end. The oldest lines go first.
        lines.push_back(std::move(line));
        while (lines.size() > 400) lines.pop_front();
    }
    void Draw() {
        if (!open) return;
        ImGuiIO& io = ImGui::GetIO();
        ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
        // The height is 45% of the display but at most 360: a 720-high display gives 324, a
        // 1080-high one would give 486 and gets 360.
        ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, std::min(io.DisplaySize.y * 0.45f, 360.0f)), ImGuiCond_Always);
        ImGui::SetNextWindowBgAlpha(0.85f);
        ImGui::Begin("Console", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
        const float footer = ImGui::GetFrameHeightWithSpacing();
        // A negative height tells ImGui to use the space left minus that amount, which keeps one
        // row free for the input line.
        ImGui::BeginChild("log", ImVec2(0, -footer), false);
        for (const auto& l : lines) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test that does not scan the whole line.
            const bool error = l.rfind("error:", 0) == 0;
            if (error) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
            // Log text may contain percent signs, so it must not pass through ImGui's formatting
            // functions.
            ImGui::TextUnformatted(l.c_str());
            if (error) ImGui::PopStyleColor();
        }
        // Follows new lines only when the view is already within 4 units of the bottom. Someone
        // who scrolled up to read is not pulled down.
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4.0f) ImGui::SetScrollHereY(1.0f);
        ImGui::EndChild();
        // The input line, with a caret that blinks twice a second.
        const bool caret = std::fmod(Time::realtimeSinceStartup(), 1.0) < 0.5;
        const std::string shown = "> " + input + (caret ? "_" : "");
        ImGui::TextUnformatted(shown.c_str());
        ImGui::End();
    }
};

}  // namespace

// What the window owns. Shutdown releases the GL objects explicitly while the context exists,
// since by the time these members are destroyed the context is gone.
struct App::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ImGuiContext* imgui = nullptr;
    ImGuiRenderer imguiRenderer;
    FontSet fonts;
    gl::RenderTarget sceneTarget;
    gl::RenderTarget probeViews[4];  // the reflection probe's side views
    // True once the side views hold a rendered picture. Turning the probe off clears it, so old
    // views are not shown as a reflection afterwards.
    bool probeValid = false;
    gl::Program blit;
    GLuint blitVao = 0;

    // A target's picture into the window's rectangle x0, y0 … x1, y1 (GL's bottom-left origin). Pixel
    // for pixel (the game's view at full scale) it is one blit from what was drawn, which resolves the
    // samples on the way (no copy into the target's texture first); scaled, the resolved texture is drawn.
    void DrawPicture(const gl::RenderTarget& rt, int x0, int y0, int x1, int y1) {
        // The sizes must match for the direct route: GL rejects a blit from a multisampled
        // framebuffer when source and destination differ in size.
        if (rt.width() == x1 - x0 && rt.height() == y1 - y0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, rt.drawFramebuffer());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, rt.width(), rt.height(), x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
        rt.Resolve();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(x0, y0, x1 - x0, y1 - y0);
        // Depth test and blending may still be on from the scene. Either could drop or mix pixels
        // of a picture that has to replace what lies below.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        blit.Use();
        glUniform1i(blit.Loc("uTex"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, rt.texture());
        // The core profile refuses to draw without a vertex array bound, even though no attributes
        // are set up in this one.
        glBindVertexArray(blitVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
    }
    std::unique_ptr<DrawSystem> drawSystem;
    std::unique_ptr<OpenALBackend> audio;
    DesktopInput input;
    UiDrawer ui;
    DevConsole console;
    AppOptions options;
    // Remembers that a pause was sent for minimizing, so pause and resume go out in pairs however
    // many window events SDL reports.
    bool minimized = false;
    bool sdlInited = false;
    std::vector<uint8_t> capture;
    int captureW = 0, captureH = 0;
    double fpsSmoothed = 0.0;
    // Zero means nothing has been drawn yet, so the first frame gives no frame rate.
    double lastDraw = 0.0;
    GLuint interfaceQuery = 0;  // timed runs: the interface's GPU time
    // Step computes only 0 or 1, so -1 forces the interval to be set on the first step.
    int swapInterval = -1;
    bool logSinkSet = false;
};

namespace {

// The icon the taskbar and the window list show. A missing or broken picture is logged by the sprite
// loader, and the desktop's default icon stays.
void SetWindowIcon(SDL_Window* window, std::string_view path) {
    const std::shared_ptr<const Sprite> icon = Sprite::Load(path);
    if (!icon || icon->width <= 0 || icon->height <= 0) return;
    // The surface borrows the sprite's pixels instead of copying them, with rows of width * 4
    // bytes. The shared pointer above must therefore outlive it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon->pixels.data()), icon->width,
                                                              icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Warning("window icon {}: {}", path, SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, surface);
    // SDL keeps its own copy of the icon, so both the surface and the sprite can go now.
    SDL_FreeSurface(surface);
}

}  // namespace

App::App() : impl_(std::make_unique<Impl>()), scene_(std::make_unique<SceneRenderer>()) {}
App::~App() { Shutdown(); }

// On failure it returns at once and leaves what was already made. Shutdown, which the destructor
// calls, tears down just the parts that exist.
bool App::Init(const AppOptions& options) {
    drawConsoleFrames_ = options.drawConsoleFrames;
    Impl& I = *impl_;
    I.options = options;
    // SDL by default asks X11 desktops to switch their compositor off for the window; 0 leaves it
    // running.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as touches only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        Log::Error("no display: SDL_Init failed: {}", SDL_GetError());
        return false;
    }
    I.sdlInited = true;
    // GL attributes take effect when the window and context are created, so all of them must be
    // set before those calls.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#ifndef NDEBUG
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG | SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Anti-aliasing happens in the off-screen scene target, so the window needs no samples.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    // With high-DPI allowed, the drawable can have more pixels than the window has units. That is
    // why width_ and height_ come from the drawable size and not from the options.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    I.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
    if (!I.window) {
        Log::Error("cannot open a window: {}", SDL_GetError());
        return false;
    }
    if (!options.icon.empty()) SetWindowIcon(I.window, options.icon);
    I.context = SDL_GL_CreateContext(I.window);
    if (!I.context) {
        Log::Error("no OpenGL 3.3 core context: {}", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(I.window, I.context);
    // The version is ten times the major number plus the minor, so 3.3 reads as 33 and 4.6 as 46.
    // The query needs the context current, hence its place after MakeCurrent.
    if (epoxy_gl_version() < 33) {
        Log::Error("OpenGL {}.{} is too old: the game needs 3.3", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return false;
    }
    gl::InstallDebugOutput();
    renderer_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    glVersion_ = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    Log::Info("GL: {} ({})", renderer_, glVersion_);
    SDL_GL_GetDrawableSize(I.window, &width_, &height_);

    if (!scene_->Init()) return false;
    // The scene renderer calls this once its preparation is done and drawing is about to start,
    // which is the moment the previous frame goes on the screen.
    scene_->SetBeforeDrawing([this] { PresentPending(); });
    if (!I.blit.Build("blit", shaders::kBlitVertex, shaders::kBlitFragment)) return false;
    glGenVertexArrays(1, &I.blitVao);

    IMGUI_CHECKVERSION();
    I.imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Without a file name ImGui neither reads nor writes its settings file.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(I.window, I.context);
    if (!I.imguiRenderer.Init(I.fonts)) return false;
    I.ui.Init(&I.fonts, scene_.get());

    I.console.app = this;
    // Log lines go to standard error as before, and into the in-game console.
    Log::SetSink([this](LogLevel level, std::string_view message) {
        static const char* const names[] = {"debug", "info", "warning", "error", ""};
        // The clamp keeps an unexpected level inside the five names.
        const char* name = names[std::clamp(static_cast<int>(level), 0, 4)];
        // A string_view need not end in a zero byte, so its length is passed along with the
        // pointer.
        std::fprintf(stderr, "[%s] %.*s\n", name, static_cast<int>(message.size()), message.data());
        impl_->console.Add(fmt::format("[{}] {}", name, message));
    });
    // The sink captures this object. The flag tells Shutdown to remove it before the console it
    // writes to is gone.
    I.logSinkSet = true;
    I.input.Init(I.window);
    if (options.sound) {
        I.audio = std::make_unique<OpenALBackend>();
        // The backend is published only once it has opened. If it fails, the object is dropped and
        // start-up goes on without it.
        if (I.audio->Open()) Audio::SetBackend(I.audio.get());
        else I.audio.reset();
    }
    ReflectionProbe::rendererPresent = true;
    I.drawSystem = std::make_unique<DrawSystem>(this);
    // The high order number places drawing behind the other systems, so it sees their finished
    // results for the frame.
    Engine::RegisterSystem(I.drawSystem.get(), 100000);
    I.swapInterval = -1;
    gl::CheckErrors("App::Init");
    return true;
}

// May be called again, or after a failed Init: the parts made in Init are checked and then
// cleared. The draw system goes first so that no frame can draw into things being torn down.
void App::Shutdown() {
    Impl& I = *impl_;
    if (I.drawSystem) {
        Engine::UnregisterSystem(I.drawSystem.get());
        I.drawSystem.reset();
    }
    if (I.audio) {
        // Detached only if it is still the current backend, so one set by someone else stays. This
        // comes before closing, so the engine holds no pointer to a dead object.
        if (Audio::Backend() == I.audio.get()) Audio::SetBackend(nullptr);
        I.audio->Close();
        I.audio.reset();
    }
    if (I.logSinkSet) {
        Log::SetSink(nullptr);
        I.logSinkSet = false;
    }
    I.input.Shutdown();
    // The interface goes before the GL context because its renderer's GL objects can be deleted
    // only while the context exists.
    if (I.imgui) {
        I.ui.Shutdown();
        I.imguiRenderer.Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(I.imgui);
        I.imgui = nullptr;
    }
    if (I.context) {
        scene_->Shutdown();
        I.sceneTarget.Release();
        for (gl::RenderTarget& t : I.probeViews) t.Release();
        I.blit.Release();
        if (I.blitVao) glDeleteVertexArrays(1, &I.blitVao);
        I.blitVao = 0;
        if (I.interfaceQuery) glDeleteQueries(1, &I.interfaceQuery);
        I.interfaceQuery = 0;
        SDL_GL_DeleteContext(I.context);
        I.context = nullptr;
    }
    if (I.window) {
        SDL_DestroyWindow(I.window);
        I.window = nullptr;
    }
    if (I.sdlInited) {
        SDL_Quit();
        I.sdlInited = false;
    }
}

void App::PumpEvents() {
    Impl& I = *impl_;
    // BeginFrame and EndEvents bracket the event loop, so the input state is built from exactly
    // the events of this step.
    I.input.BeginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // While the console is open, the keyboard is its own (the toggle keys excepted, below; F3 reaches
        // the game, whose frame-rate setting it toggles).
        const bool toggle = e.type == SDL_KEYDOWN && !e.key.repeat &&
                            (e.key.keysym.sym == SDLK_BACKQUOTE || e.key.keysym.sym == SDLK_F11 || e.key.keysym.sym == SDLK_F3);
        // Key repeats do not count as toggles, so holding the backquote neither flickers the
        // console nor reaches the game while it is open.
        if (I.console.open && !toggle && I.console.HandleEvent(e)) continue;
        ImGui_ImplSDL2_ProcessEvent(&e);
        switch (e.type) {
            // Only sets the flag: the step under way still finishes its frame.
            case SDL_QUIT: quitting_ = true; break;
            case SDL_APP_WILLENTERBACKGROUND: Engine::SendApplicationPause(true); break;
            case SDL_APP_DIDENTERFOREGROUND: Engine::SendApplicationPause(false); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED: Engine::SendApplicationFocus(true); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // The key-ups will go to another window, so held keys are released here or
                        // they would stay down in the game.
                        I.input.ReleaseAll();
                        Engine::SendApplicationFocus(false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        if (!I.minimized) Engine::SendApplicationPause(true);
                        I.minimized = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        // Several of these events can follow one restore. The flag lets only the
                        // first one resume the game.
                        if (I.minimized) Engine::SendApplicationPause(false);
                        I.minimized = false;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: SDL_GL_GetDrawableSize(I.window, &width_, &height_); break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_BACKQUOTE && !e.key.repeat) {
                    I.console.open = !I.console.open;
                    if (I.console.open) I.input.ReleaseAll();  // keys held for the game are let go
                    break;
                }
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                    const bool full = SDL_GetWindowFlags(I.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                    SDL_SetWindowFullscreen(I.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    break;
                }
                I.input.HandleEvent(e, width_, height_);
                break;
            case SDL_KEYUP: I.input.HandleEvent(e, width_, height_); break;
            case SDL_TEXTINPUT: break;
            default:
                // With the console open, mouse events over an ImGui window stay out of the game;
                // elsewhere they still reach it.
                if (!(I.console.open && ImGui::GetIO().WantCaptureMouse)) I.input.HandleEvent(e, width_, height_);
                break;
        }
    }
    // Read again even without a size event, so input and drawing work with the current pixel size.
    SDL_GL_GetDrawableSize(I.window, &width_, &height_);
    I.input.EndEvents(width_, height_);
}

// Shares the queue with typed lines, so both kinds run in the order they came.
void App::QueueConsoleLine(std::string line) { impl_->console.pending.push_back(std::move(line)); }
void App::SetConsoleOpen(bool open) { impl_->console.open = open; }
bool App::consoleOpen() const { return impl_->console.open; }
const std::string& App::consoleInput() const { return impl_->console.input; }
void App::SetFpsCounter(bool on) { impl_->options.fpsCounter = on; }

void App::RunConsoleLines() {
    Impl& I = *impl_;
    // While the hold callback returns true, the lines stay queued and are tried again in the next
    // outermost step.
    if (holdConsole_ && holdConsole_()) return;
    while (!I.console.pending.empty() && !quitting_) {
        // Copied and removed before it runs, because executing it may step frames in which new
        // lines are queued. Those join the back and run in this same loop.
        std::string line = I.console.pending.front();
        I.console.pending.pop_front();
        Console::Execute(line, I.console, [&](std::string_view err) {
            std::cerr << err << '\n';
            I.console.Add(std::string(err));
        });
    }
}

void App::Step(double dt, bool draw) {
    Impl& I = *impl_;
    ++stepDepth_;
    PumpEvents();
    // A nested step comes from a line that is still executing. Running the queue there would start
    // the next line before the current one ends.
    if (stepDepth_ == 1) RunConsoleLines();
    if (Engine::QuitRequested()) quitting_ = true;
    // Vsync follows the quality settings (off while measuring).
    const int interval = measure_ || !I.options.vsync ? 0 : (QualitySettings::vSyncCount > 0 ? 1 : 0);
    // The driver is told only when the value changes. Measuring forces 0, since waiting for the
    // display would hide the real frame cost.
    if (interval != I.swapInterval) {
        SDL_GL_SetSwapInterval(interval);
        I.swapInterval = interval;
    }
    // A minimized window gets no drawing, but the engine frame below still runs.
    drawThisFrame_ = draw && !I.minimized;
    I.drawSystem->enabled = drawThisFrame_;
    const bool outerDrawn = Presentation::FrameDrawn();  // a step inside a step (a console line's frames)
    Presentation::SetFrameDrawn(drawThisFrame_);
    Engine::Frame(dt);
    // Restores the outer step's value, so a nested step does not change what the outer one
    // reports.
    Presentation::SetFrameDrawn(outerDrawn);
    I.drawSystem->enabled = false;
    // A late swap: the frame's drawing is sent off (a software renderer's threads start on it) and it
    // goes on the screen in the next frame, once that frame's game update and gathering are done
    // (SceneRenderer's before-drawing hook) -- a swap waits for the drawing to finish, so swapping
    // right away would leave the next frame's CPU work and this frame's rasterizing one after the other.
    PresentPending();
    if (drawThisFrame_) {
        // Sends the commands off without waiting for them to finish.
        glFlush();
        presentPending_ = true;
    }
    // Checked a second time because the game may have asked to quit during this frame.
    if (Engine::QuitRequested()) quitting_ = true;
    --stepDepth_;
}

void App::PresentPending() {
    if (!presentPending_) return;
    // Cleared before the swap. Several places call this, and the flag gives one swap for each
    // drawn frame, whichever comes first.
    presentPending_ = false;
    SDL_GL_SwapWindow(impl_->window);
}

void App::Run() {
    double last = Time::realtimeSinceStartup();
    while (!quitting_) {
        double now = Time::realtimeSinceStartup();
        // A long stall, such as a 2 s load, is passed on as 0.1 s, so the game slows down instead
        // of taking one huge step.
        double dt = std::clamp(now - last, 0.0, 0.1);
        last = now;
        Step(dt);
    }
}

// Hands out each capture once: the pixels are moved away and the flag is cleared. The outputs are
// untouched when it returns false.
bool App::TakeCapture(std::vector<uint8_t>& pixels, int& w, int& h) {
    if (!captureReady_) return false;
    pixels = std::move(impl_->capture);
    w = impl_->captureW;
    h = impl_->captureH;
    captureReady_ = false;
    return true;
}

void App::Draw() {
    Impl& I = *impl_;
    const double t0 = NowMs();
    RenderStats::Clear();
    // With no drawable area there is nothing to draw, and the sizes below are used as divisors and
    // target sizes.
    if (width_ <= 0 || height_ <= 0) return;

    // ---- The water's reflection probe: four side views from the probe, rendered when it asks.
    ReflectionProbe* probe = ReflectionProbe::All().empty() ? nullptr : ReflectionProbe::All().front();
    if (!probe || !QualitySettings::realtimeReflectionProbes) {
        I.probeValid = false;
        scene_->SetWaterReflection(nullptr);
    } else if (const int request = probe->pendingRequest()) {
        scene_->SetWaterReflection(nullptr);  // the water in the views does not reflect the views
        const int size = std::clamp(probe->resolution, 8, 2048);
        const glm::vec3 at = probe->transform().position();
        for (int face = 0; face < 4; ++face) {
            // Face 0 to 3 turn by 0, 90, 180 and 270 degrees about the vertical axis. Each view is
            // square and 90 degrees wide, so together they close the full circle.
            const glm::mat4 toWorld = glm::rotate(glm::translate(glm::mat4(1.0f), at), glm::radians(90.0f * face),
                                                  glm::vec3(0.0f, 1.0f, 0.0f));
            RenderView v = MakePerspectiveView(toWorld, 90.0f, 1.0f, 0.5f, 2500.0f);
            v.clear = ClearMode::Sky;
            I.probeViews[face].Ensure(size, size, 1);
            I.probeViews[face].BindDraw();
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            scene_->Render(v, size, size, Time::time());
        }
        // Passes back the number read before rendering, so the probe knows which request these
        // views answer.
        probe->MarkRendered(request);
        I.probeValid = true;
    }
    if (probe && QualitySettings::realtimeReflectionProbes && I.probeValid) {
        const GLuint views[4] = {I.probeViews[0].texture(), I.probeViews[1].texture(), I.probeViews[2].texture(),
                                 I.probeViews[3].texture()};
        scene_->SetWaterReflection(&views);
    }

    // ---- 3D: every camera, by depth, into its target or the screen target.
    std::vector<BillboardBatch> billboards = CollectParticles();
    std::vector<CameraPass> passes = CollectCameraPasses(width_, height_);
    const double time = Time::time();
    bool drewScreen = false;
    const float renderScale = std::clamp(ScreenRenderScale(), 0.1f, 2.0f);
    // For example a 1280 x 720 window at scale 0.75 renders at 960 x 540. The lower limit of 1
    // keeps a tiny window from giving an empty target.
    const int sw = std::max(1, static_cast<int>(std::lround(width_ * renderScale)));
    const int sh = std::max(1, static_cast<int>(std::lround(height_ * renderScale)));
    const int samples = std::max(1, QualitySettings::antiAliasing);
    // Without anti-aliasing or scaling the scene goes straight to the window (no copy); otherwise into
    // an off-screen target that is resolved and put on the screen. When every camera renders into its own
    // target (a raw image shows it), the screen only needs clearing.
    const bool anyScreenPass = std::any_of(passes.begin(), passes.end(), [](const CameraPass& p) { return !p.target; });
    const bool direct = (samples == 1 && sw == width_ && sh == height_) || (!anyScreenPass && !passes.empty());
    // The off-screen target is freed while it is not needed, and made again when the settings call
    // for it.
    if (direct) I.sceneTarget.Release();
    else I.sceneTarget.Ensure(sw, sh, samples);
    auto bindScreenTarget = [&] {
        if (direct) {
            PresentPending();  // the window's picture is drawn over from here on
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, width_, height_);
        } else {
            I.sceneTarget.BindDraw();
        }
    };
    auto drawInto = [&](const CameraPass& p, int w, int h) {
        RenderView v = p.view;
        scene_->Render(v, w, h, time, billboards);
    };
    for (const CameraPass& p : passes) {
        if (p.target) {
            gl::RenderTarget& rt = scene_->TargetFor(*p.target);
            rt.BindDraw();
            // With the other clear modes, the target keeps its earlier picture and the camera
            // draws over it.
            if (p.view.clear == ClearMode::SolidColor || p.view.clear == ClearMode::Sky) {
                glClearColor(0, 0, 0, 0);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            }
            drawInto(p, rt.width(), rt.height());
            ++p.target->framesRendered;
            if (p.target->readback) {
                // Multisampled pixels cannot be read directly, so they are resolved into the plain
                // framebuffer first.
                rt.Resolve();
                p.target->pixels.resize(static_cast<size_t>(rt.width()) * rt.height() * 4);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, rt.resolvedFramebuffer());
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, rt.width(), rt.height(), GL_RGBA, GL_UNSIGNED_BYTE, p.target->pixels.data());
                // GL returns the bottom row first; the stored picture has the top row first.
                gl::FlipRows(p.target->pixels, rt.width(), rt.height());
            }
        } else {
            bindScreenTarget();
            // Only the first camera on the screen clears it. Later ones draw over the picture,
            // which is how cameras are layered.
            if (!drewScreen) {
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            }
            drawInto(p, sw, sh);
            drewScreen = true;
        }
    }
    // Reached when no camera draws to the screen: the fallback view is used if there is one,
    // otherwise a flat colour, so no stale picture shows.
    if (!drewScreen) {
        bindScreenTarget();
        if (fallbackView_) {
            drawInto(CameraPass{fallbackView_(sw, sh), nullptr, 0.0f}, sw, sh);
        } else {
            glClearColor(0.12f, 0.14f, 0.18f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    }
    // From here on the window's back buffer is written, so a previous frame still waiting must be
    // shown first. If the hook already did it, this does nothing.
    PresentPending();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    if (!direct) I.DrawPicture(I.sceneTarget, 0, 0, width_, height_);  // the scene on the screen
    // GL runs behind the CPU. Waiting here makes the scene time include the rendering itself, at a
    // cost accepted only while measuring.
    if (measure_) glFinish();
    const double t1 = NowMs();

    // ---- Interface: the widget tree, then developer overlays.
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // ImGui needs a positive time step, but the game's delta can be 0, for instance when its time
    // stands still.
    io.DeltaTime = static_cast<float>(std::max(Time::deltaTime(), 1e-4f));
    ImGui::NewFrame();
    const double u0 = NowMs();
    // The ratio converts pixels to ImGui units: a 2560-pixel drawable shown as 1280 units gives
    // 0.5.
    const UiFrame uiFrame = I.ui.Draw(ImGui::GetBackgroundDrawList(), width_, height_, io.DisplaySize.x / std::max(width_, 1),
                                      I.imguiRenderer.LayerValid(width_, height_));
    const double u1 = NowMs();
    // Raw images (camera pictures) go on the screen under the interface picture.
    if (!I.ui.rawImages().empty()) {
        for (const UiDrawer::RawImageDraw& raw : I.ui.rawImages()) {
            // Each edge is rounded by itself, not the width, so two pictures that share an edge
            // meet without a gap or overlap.
            const int x0 = static_cast<int>(std::lround(raw.screenRect.xMin()));
            const int y0 = static_cast<int>(std::lround(raw.screenRect.yMin()));
            const int x1 = static_cast<int>(std::lround(raw.screenRect.xMax()));
            const int y1 = static_cast<int>(std::lround(raw.screenRect.yMax()));
            if (x1 <= x0 || y1 <= y0) continue;
            I.DrawPicture(scene_->TargetFor(*raw.texture), x0, y0, x1, y1);
        }
        // DrawPicture may have left the viewport on the last picture's rectangle.
        glViewport(0, 0, width_, height_);
    }
    // Must run between NewFrame and Render, so whatever it draws with ImGui becomes part of this
    // frame.
    if (overlay_) overlay_();
    const double now = NowMs();
    if (I.lastDraw > 0.0) {
        const double fps = 1000.0 / std::max(now - I.lastDraw, 0.001);
        // Each frame counts for a tenth: at a steady 60, one frame at 30 gives 60 * 0.9 + 30 * 0.1
        // = 57. The first value is taken as it is, so the counter need not climb from zero.
        I.fpsSmoothed = I.fpsSmoothed <= 0.0 ? fps : I.fpsSmoothed * 0.9 + fps * 0.1;
    }
    I.lastDraw = now;
    if (I.options.fpsCounter) {
        char text[64];
        std::snprintf(text, sizeof(text), "%.0f FPS", I.fpsSmoothed);
        ImDrawList* fg = ImGui::GetForegroundDrawList();
        ImVec2 size = ImGui::CalcTextSize(text);
        ImVec2 p(io.DisplaySize.x - size.x - 14.0f, 8.0f);
        fg->AddRectFilled(ImVec2(p.x - 6, p.y - 3), ImVec2(p.x + size.x + 6, p.y + size.y + 3), IM_COL32(0, 0, 0, 110), 5.0f);
        fg->AddText(p, IM_COL32(255, 255, 255, 230), text);
    }
    I.console.Draw();
    const double u2 = NowMs();
    ImGui::Render();
    if (measure_) {
        if (!I.interfaceQuery) glGenQueries(1, &I.interfaceQuery);
        glBeginQuery(GL_TIME_ELAPSED, I.interfaceQuery);
    }
    I.imguiRenderer.Render(ImGui::GetDrawData(), width_, height_, ImGui::GetBackgroundDrawList(), &uiFrame);
    if (measure_) {
        glEndQuery(GL_TIME_ELAPSED);
        GLuint64 ns = 0;
        // Asking for the result waits until the GPU has finished, which is why the query is used
        // only while measuring. Nanoseconds over 1e6 give milliseconds.
        glGetQueryObjectui64v(I.interfaceQuery, GL_QUERY_RESULT, &ns);
        timings_.interfaceGpu = static_cast<double>(ns) / 1e6;
        glFinish();
    }
    const double t2 = NowMs();

    if (captureWanted_) {
        I.capture.resize(static_cast<size_t>(width_) * height_ * 4);
        // Read from the back buffer before the swap, since its contents are undefined afterwards.
        // The interface is already drawn, so the capture includes it.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, I.capture.data());
        gl::FlipRows(I.capture, width_, height_);
        I.captureW = width_;
        I.captureH = height_;
        captureWanted_ = false;
        captureReady_ = true;
    }
    gl::CheckErrors("App::Draw");
    timings_.scene = t1 - t0;
    timings_.interface = t2 - t1;
    timings_.uiCollect = I.ui.lastCollectMs();
    // The interface draw call covers both collecting and building, so the build time is what
    // remains after the collecting part.
    timings_.uiBuild = (u1 - u0) - I.ui.lastCollectMs();
    timings_.uiSubmit = t2 - u2;
    timings_.total = NowMs() - t0;
}

}  // namespace engine::desktop
