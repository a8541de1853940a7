#include <iostream>
#include <string>
#include <vector>

#if VOLTISLE_HAS_DESKTOP
#include "app/Desktop.h"
#include "platform/desktop/DesktopRun.h"
#endif
#include "app/Headless.h"
#include "app/Version.h"
#include "platform/CommandLine.h"
#include "platform/DataFolder.h"
#include "platform/Device.h"
#include "platform/Settings.h"

int main(int argc, char** argv) {
    const std::string program = argc > 0 && argv[0] ? argv[0] : "voltisle";
    const engine::CommandLine commandLine = engine::ParseCommandLine(argc, argv);
    if (!commandLine.errors.empty()) {
        for (const std::string& error : commandLine.errors) std::cerr << program << ": " << error << '\n';
        std::cerr << engine::CommandLineUsage(program);
        return 1;
    }
    if (commandLine.help) {
        std::cout << engine::CommandLineUsage(program);
        return 0;
    }
    if (commandLine.version) {
        std::cout << "voltisle " << kVoltisleVersion << '\n';
        return 0;
    }

    if (commandLine.configDir) engine::Settings::SetFolder(*commandLine.configDir);
    if (commandLine.dataDir) engine::DataFolder::SetPath(*commandLine.dataDir);
    // One copy of the game a data folder: a second would overwrite the first one's saves. (The showcase
    // keeps no data.)
    if (std::string why; !commandLine.showcase && !engine::DataFolder::Lock(why)) {
        std::cerr << program << ": " << why << '\n';
#if VOLTISLE_HAS_DESKTOP
        if (!commandLine.headless) engine::desktop::ShowStartError(why);
#endif
        return 1;
    }
    // The clock stands at --device-time from before the save file is read.
    if (commandLine.deviceTime) engine::Device::OverrideNow(*commandLine.deviceTime);
    // Settings given on the command line are in the store before anything reads it (the save file included).
    if (const std::vector<std::string> errors = engine::ApplyPrefs(commandLine); !errors.empty()) {
        for (const std::string& error : errors) std::cerr << program << ": " << error << '\n';
        return 1;
    }

    if (commandLine.headless) return RunHeadless(commandLine);
#if VOLTISLE_HAS_DESKTOP
    return RunDesktop(commandLine);
#else
    std::cerr << program << ": this build has no desktop backend; run with --headless\n";
    return 1;
#endif
}
