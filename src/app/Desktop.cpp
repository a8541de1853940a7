#include "app/Desktop.h"

#include <string>

#include "app/GameBoot.h"
#include "app/Version.h"
#include "platform/Log.h"
#include "platform/desktop/DesktopRun.h"

int RunDesktop(const engine::CommandLine& commandLine) {
    RegisterGame();  // the in-game console knows the game's commands, the showcase included
    engine::desktop::RunOptions options;
    options.showcase = commandLine.showcase;
    options.script = commandLine.script;
    options.startingUp = [] { return GameLoading(); };  // commands find the game on map 1, as in a headless run
    options.quit = [] {
        const std::optional<std::string> failure = QuitGame();
        if (failure) engine::Log::Error("the game could not be saved: {}", *failure);
        return failure ? 1 : 0;
    };
    options.screenshot = commandLine.screenshot;
    if (commandLine.screenshotAfter) options.screenshotAfter = *commandLine.screenshotAfter;
    if (commandLine.width && commandLine.height) options.width = *commandLine.width, options.height = *commandLine.height;
    options.title = std::string("Voltisle ") + kVoltisleVersion;
    options.icon = "AppIcon/voltisle_128";
    return engine::desktop::Run(options, BootGame);
}
