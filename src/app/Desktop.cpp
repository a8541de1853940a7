#include "app/Desktop.h"

#include "app/GameBoot.h"
#include "platform/Log.h"
#include "platform/desktop/DesktopRun.h"

int RunDesktop(const engine::CommandLine& commandLine) {
    RegisterGame();  // the in-game console knows the game's commands, the showcase included
    engine::desktop::RunOptions options;
    options.showcase = commandLine.showcase;
    options.script = commandLine.script;
    options.startingUp = [] { return GameLoading(); };
    options.quit = [] {
        const std::optional<std::string> failure = QuitGame();
        if (failure) engine::Log::Error("the game could not be saved: {}", *failure);
        return failure ? 1 : 0;
    };  // commands find the game on map 1, as in a headless run
    options.screenshot = commandLine.screenshot;
    if (commandLine.screenshotAfter) options.screenshotAfter = *commandLine.screenshotAfter;
    if (commandLine.width && commandLine.height) options.width = *commandLine.width, options.height = *commandLine.height;
    return engine::desktop::Run(options, BootGame);
}
