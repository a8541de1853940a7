// How a window run ends when the process is told to: SIGHUP (the terminal that started it closed) quits as
// closing the window does, and a display that goes away ends the game at once, after it has quit (and so
// saved) while everything it reads is still alive (Engine::EndProcess).
#pragma once

#include <csignal>

namespace engine::desktop {

// In force while it lives; the process's own handling comes back after it.
class ProcessEnds {
public:
    ProcessEnds();
    ~ProcessEnds();
    ProcessEnds(const ProcessEnds&) = delete;
    ProcessEnds& operator=(const ProcessEnds&) = delete;

private:
    void* previousDisplayHandler_;
    struct sigaction previousHangUp_ {};
};

}  // namespace engine::desktop
