#include "platform/desktop/ProcessEnds.h"

#include <X11/Xlib.h>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace engine::desktop {

namespace {

// Xlib ends the process when a handler of a lost display returns, and exit() would run the exit handlers
// and static destructors under a game still in mid-frame: the game quits here and the process ends without
// them.
extern "C" int OnDisplayLost(Display*) {
    Log::Error("the display went away: the game saves where it may and ends");
    Engine::EndProcess(1);
}

extern "C" void OnHangUp(int) { Engine::RequestQuit(); }

}  // namespace

ProcessEnds::ProcessEnds() : previousDisplayHandler_(reinterpret_cast<void*>(XSetIOErrorHandler(OnDisplayLost))) {
    // SDL turns SIGINT and SIGTERM into a quit event itself.
    struct sigaction action {};
    action.sa_handler = OnHangUp;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, &previousHangUp_);
}

ProcessEnds::~ProcessEnds() {
    sigaction(SIGHUP, &previousHangUp_, nullptr);
    XSetIOErrorHandler(reinterpret_cast<XIOErrorHandler>(previousDisplayHandler_));
}

}  // namespace engine::desktop
