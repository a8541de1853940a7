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
    CameraTouchControl* c = engine::SceneService<CameraTouchControl>::Get();
    if (!c) throw ConsoleError{"there is no camera rig in the loaded scenes"};
    // Everything read before anything changes: a bad argument leaves the rig as it was.
    const float x = Console::ParseFloat(args[0], "X");
    const float z = Console::ParseFloat(args[1], "Z");
    const float zoom = args.size() > 2 ? Console::ParseFloat(args[2], "ZOOM") : c->Zoom();
    if (!(zoom > 0.0f)) throw ConsoleError{fmt::format("ZOOM must be above 0, got '{}'", args[2])};
    const float yaw = args.size() > 3 ? Console::ParseFloat(args[3], "ROTATION_Y") : c->yaw;
    const float pitch = args.size() > 4 ? Console::ParseFloat(args[4], "PITCH") : c->pitch;
    c->yaw = yaw;
    c->pitch = std::clamp(pitch, CameraTouchControl::kMinPitch, CameraTouchControl::kMaxPitch);
    c->ApplyPose();
    c->SetZoom(zoom);
    c->JumpTo({x, z});
    ctx.RunFrames(1);
}

}  // namespace

void RegisterInputCommands() {
    Console::Register("camera", kCameraUsage,
                      "testing aid: the camera rig over world point X Z, at a zoom distance, heading and pitch in "
                      "degrees (each clamped to its range), without coasting",
                      CameraCommand);
}
