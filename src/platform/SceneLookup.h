// A scene service found once and kept: the first object of type T in the loaded scenes. While there is
// none, asking is cheap: the scenes are searched at most once every kRetryFrames frames, however many
// times it is asked (a thousand buildings asking every frame for a service the scene lacks cost one
// search every five seconds at the headless step).
#pragma once

#include <cstdint>
#include <limits>

#include "platform/GameObject.h"
#include "platform/Time.h"

namespace engine {

template <class T>
class SceneLookup {
public:
    static constexpr uint64_t kRetryFrames = 300;

    T* Get() {
        if (T* t = found_.Get()) return t;
        const uint64_t frame = Time::frameCount();
        if (lastSearch_ != kNever && frame >= lastSearch_ && frame - lastSearch_ < kRetryFrames) return nullptr;
        lastSearch_ = frame;
        found_ = FindObjectOfType<T>();
        return found_.Get();
    }
    void Reset() { *this = {}; }

private:
    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
    Ref<T> found_;
    uint64_t lastSearch_ = kNever;
};

}  // namespace engine
