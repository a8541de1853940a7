// The desktop run: opens the window (SDL2, GL 3.3, sound), starts what `start` builds (the game, or the
// showcase), runs the frame loop until the player quits, and on the way out sends the application's quit
// event, resets the engine and flushes the settings. With a screenshot file it steps fixed frames to the
// wanted game time, writes that frame as a PNG and exits.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine::desktop {

struct RunOptions {
    bool showcase = false;                 // the renderer's small fixed scene instead of `start`
    std::optional<std::string> script;     // console lines, run once `startingUp` turns false
    std::function<bool()> startingUp;      // true while the game is not ready for commands (may be empty)
    std::optional<std::string> screenshot; // PNG path
    double screenshotAfter = 0.5;          // game seconds before the pictured frame
    int width = 1280, height = 720;        // the window's size in pixels
    std::string title = "Voltisle";        // the window's title
    std::string icon;                      // the window's icon: a PNG sprite's resource path
    // Sends the application's quit event at the end (empty: Engine::SendApplicationQuit) and returns the
    // exit code it calls for (non-zero when the game's last save failed).
    std::function<int()> quit;
};

// Returns the process exit code: 0, or 1 when there is no display, `start` fails or the picture cannot be
// written. `start` runs after the window and GL exist; it returns false (after logging why) to give up.
// SIGHUP quits as closing the window does; when the display goes away, the game quits (saves) and the
// process ends at once with 1 (Engine::EndProcess).
int Run(const RunOptions& options, const std::function<bool()>& start);

// A message box with `text` (the reason the game cannot start), where there is a display to show it.
void ShowStartError(const std::string& text);

}  // namespace engine::desktop
