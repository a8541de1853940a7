// The camera rig's frame work on the real maps, headless: the pivot's height sweep, the controls, the
// bounds and the wall pass's obstacle sweep (the per-frame cost the camera adds; target under 20 µs).
//
//   BM_CameraFrameIsland/0   at rest over the island's central (nothing in the way)
//   BM_CameraFrameIsland/1   a key pan in progress, far out and low over the hills
//   BM_CameraFrameValley     low over the valley floor with a ridge behind: the wall pass is blocked
//   BM_CameraPan             one finger's pan (two ground points) on top of a frame
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/Headless.h"
#include "support/TutorialDone.h"
#include "core/GameManager.h"
#include "input/CameraTouchControl.h"
#include "input/CameraWallPass.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"

using namespace engine;

namespace {

constexpr double kStep = 1.0 / 60.0;

CameraTouchControl* BootRig(int map) {
    Engine::Reset();
    Settings::SetFolder(std::filesystem::temp_directory_path() / "voltisle-camera-bench");
    StartWithTutorialDone();
    std::ostringstream err;
    if (!BootHeadless(err, kStep)) return nullptr;
    if (map == 2) {
        SceneManager::UnloadSceneAsync(1);
        Engine::Frame(kStep);
        GameManager::CurrentMapIndex = 2;
        SceneManager::LoadScene(2, LoadSceneMode::Additive);
        Engine::Frame(kStep);
    }
    Engine::Frame(kStep);
    auto* rig = FindObjectOfType<CameraTouchControl>();
    if (rig) rig->PlaceForMap(map);
    return rig;
}

// One frame of the rig's own work, as the frame loop calls it.
void CameraFrame(CameraTouchControl* rig, CameraWallPass* pass) {
    rig->Update();
    pass->LateUpdate();
}

void Finish(benchmark::State& state, CameraWallPass* pass, int blocked) {
    state.counters["blocked"] = benchmark::Counter(blocked, benchmark::Counter::kAvgIterations);
    state.counters["camera_distance"] = pass->CurrentDistance();
    Engine::Reset();
}

void BM_CameraFrameIsland(benchmark::State& state) {
    CameraTouchControl* rig = BootRig(1);
    if (!rig) return state.SkipWithError("the game did not boot");
    CameraWallPass* pass = rig->camWallPass.Get();
    const bool panning = state.range(0) == 1;
    if (panning) {
        rig->pitch = -80.0f;
        rig->ApplyPose();
        rig->SetZoom(rig->maxCameraDistance);
        Input::InjectKey("w", true);
        Engine::Frame(kStep);  // the key is held from here on
    }
    const glm::vec3 start = rig->RigPosition();
    int blocked = 0, frames = 0;
    for (auto _ : state) {
        CameraFrame(rig, pass);
        blocked += pass->hit00 ? 1 : 0;
        if (++frames % 240 == 0) rig->transform().SetPosition(start);  // back before the bounds hold it
    }
    Finish(state, pass, blocked);
}
BENCHMARK(BM_CameraFrameIsland)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CameraFrameValley(benchmark::State& state) {
    CameraTouchControl* rig = BootRig(2);
    if (!rig) return state.SkipWithError("the game did not boot");
    CameraWallPass* pass = rig->camWallPass.Get();
    rig->yaw = 270.0f;
    rig->pitch = -80.0f;
    rig->ApplyPose();
    rig->SetZoom(rig->maxCameraDistance);
    rig->JumpTo({300.0f, 256.0f});
    int blocked = 0;
    for (auto _ : state) {
        CameraFrame(rig, pass);
        blocked += pass->hit00 ? 1 : 0;
    }
    Finish(state, pass, blocked);
}
BENCHMARK(BM_CameraFrameValley)->Unit(benchmark::kMicrosecond);

void BM_CameraPan(benchmark::State& state) {
    CameraTouchControl* rig = BootRig(1);
    if (!rig) return state.SkipWithError("the game did not boot");
    CameraWallPass* pass = rig->camWallPass.Get();
    const glm::vec3 start = rig->RigPosition();
    int frames = 0;
    for (auto _ : state) {
        const float side = (frames / 60) % 2 == 0 ? 1.0f : -1.0f;  // back and forth
        rig->movecamera({640.0f, 360.0f}, {640.0f + 6.0f * side, 362.0f}, static_cast<float>(kStep));
        CameraFrame(rig, pass);
        if (++frames % 600 == 0) rig->transform().SetPosition(start);
    }
    Finish(state, pass, pass->hit00 ? 1 : 0);
}
BENCHMARK(BM_CameraPan)->Unit(benchmark::kMicrosecond);

}  // namespace
