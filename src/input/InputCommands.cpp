// Console commands of the player's input:
//   key NAME   a key pressed and released (one frame down, one frame up), as a keyboard gives it:
//              "escape" leaves connection mode and closes the building panel
#include <string>
#include <vector>

#include "input/InputRegistration.h"
#include "platform/Console.h"
#include "platform/Input.h"

namespace {

void Key(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    engine::Console::ExpectArgs(args, 1, 1, "key NAME");
    engine::Input::InjectKey(args[0], true);
    ctx.RunFrames(1);
    engine::Input::InjectKey(args[0], false);
    ctx.RunFrames(1);
}

}  // namespace

void RegisterInputCommands() { engine::Console::Register("key", "key NAME", Key); }
