// The in-game console reads its keys from the event queue: at a low frame rate a key goes down and up
// between two frames, and a line typed and entered then must still run.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/Engine.h"
#include "platform/desktop/App.h"
#include "support/Display.h"

using namespace engine;
using namespace engine::desktop;

namespace {

void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    SDL_PushEvent(&e);
}

// A press and its release, both waiting for the same frame (a 12 ms press at 11 frames a second).
void PushTap(SDL_Keycode key) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }
}

TEST(ConsoleInput, KeysPressedAndReleasedBetweenTwoFramesAreNotLost) {
    if (!HasDisplay()) GTEST_SKIP() << kNoDisplay;
    App app;
    AppOptions options;
    options.width = 320;
    options.height = 240;
    options.hidden = true;
    options.sound = false;
    options.vsync = false;
    ASSERT_TRUE(app.Init(options));
    std::vector<std::string> ran;
    Console::Register("test-typed", "test-typed WORD", "records its word for this test",
                      [&](const std::vector<std::string>& args, ConsoleContext&) { ran.push_back(args.at(0)); });
    app.SetConsoleOpen(true);

    PushText("test-typed one");
    PushTap(SDLK_RETURN);
    PushText("test-typed tww");
    PushTap(SDLK_BACKSPACE);
    PushText("o");
    PushTap(SDLK_KP_ENTER);
    PushText("unfinished");
    app.Step(1.0 / 11.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(app.consoleInput(), "unfinished");

    // History: the line before, entered again.
    for (int i = 0; i < 10; ++i) PushTap(SDLK_BACKSPACE);
    PushTap(SDLK_UP);
    PushTap(SDLK_RETURN);
    app.Step(1.0 / 11.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "two", "two"}));

    Engine::Reset();
    app.Shutdown();
}

}  // namespace
