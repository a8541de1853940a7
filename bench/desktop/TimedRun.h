// Shared pieces of the desktop timed runs: process CPU time and the median of a set of samples.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace timedrun {

// User plus system CPU time of the whole process so far, in milliseconds (llvmpipe's threads included).
inline double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace timedrun
