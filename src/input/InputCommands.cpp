// Console commands of the input (a testing aid; the player moves the camera with drags, pinches, the
// wheel and the keys):
//   camera X Z [ZOOM [ROTATION_Y [PITCH]]]  puts the camera rig over (X, Z), at that zoom distance, heading
//                                           and pitch (each clamped to its range), with no coasting
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input/CameraTouchControl.h"
#include "input/InputRegistration.h"
#include "platform/Console.h"

namespace {

using engine::ConsoleError;
namespace Console = engine::Console;

constexpr const char* kCameraUsage = "camera X Z [ZOOM [ROTATION_Y [PITCH]]]";

void CameraCommand(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 2, 5, kCameraUsage);
    CameraTouchControl* c = engine::FindObjectOfType<CameraTouchControl>();
    if (!c) throw ConsoleError{"there is no camera rig in the loaded scenes"};
    const float x = static_cast<float>(Console::ParseNumber(args[0], "X"));
    const float z = static_cast<float>(Console::ParseNumber(args[1], "Z"));
    const float zoom = args.size() > 2 ? static_cast<float>(Console::ParseNumber(args[2], "ZOOM")) : c->Zoom();
    if (!(zoom > 0.0f)) throw ConsoleError{fmt::format("ZOOM must be above 0, got '{}'", args[2])};
    if (args.size() > 3) c->yaw = static_cast<float>(Console::ParseNumber(args[3], "ROTATION_Y"));
    if (args.size() > 4)
        c->pitch = std::clamp(static_cast<float>(Console::ParseNumber(args[4], "PITCH")), CameraTouchControl::kMinPitch,
                              CameraTouchControl::kMaxPitch);
    c->ApplyPose();
    c->SetZoom(zoom);
    c->JumpTo({x, z});
    ctx.RunFrames(1);
}

}  // namespace

void RegisterInputCommands() { Console::Register("camera", kCameraUsage, CameraCommand); }
