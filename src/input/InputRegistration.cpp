#include "input/InputRegistration.h"

#include "input/TapOnObject.h"
#include "platform/Content.h"

void RegisterInput() {
    engine::RegisterComponent<TapOnObject>();
    RegisterInputCommands();
    RegisterInputState();
}
