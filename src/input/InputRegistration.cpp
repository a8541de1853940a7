/*
 * Hooks the input into the engine through one call, RegisterInput: its components, the camera
 * control's reset of static state, the console command and the state output.
 */
#include "input/InputRegistration.h"

#include "input/CameraTouchControl.h"
#include "input/CameraWallPass.h"
#include "input/TapOnObject.h"
#include "platform/Content.h"
#include "platform/Engine.h"

void RegisterInput() {
    engine::RegisterComponent<TapOnObject>();
    engine::RegisterComponent<CameraTouchControl>();
    engine::RegisterComponent<CameraWallPass>();
    engine::Engine::RegisterStaticReset(CameraTouchControl::ResetStatics);
    RegisterInputCommands();
    RegisterInputState();
}
