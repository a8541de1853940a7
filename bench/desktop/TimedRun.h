// Shared pieces of the desktop timed runs: process CPU time, the median of a set of samples, and the game
// past its loading screen.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/GameBoot.h"
#include "platform/desktop/App.h"

namespace timedrun {

// User plus system CPU time of the whole process so far, in milliseconds (llvmpipe's threads included).
inline double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// CPU time of the calling thread so far, in milliseconds: the part of a frame no other thread can take
// over (on llvmpipe, the vertex work and triangle set-up of every draw run on the thread that draws).
inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs undrawn frames until the loading screen has put the game on map 1 (about 7 s of game time);
// false, after saying so, when it never does.
inline bool PassLoadingScreen(engine::desktop::App& app) {
    for (int i = 0; i < 120 * 60 && GameLoading(); ++i) app.Step(1.0 / 60.0, false);
    if (!GameLoading()) return true;
    std::fprintf(stderr, "the loading screen did not finish\n");
    return false;
}

}  // namespace timedrun
