// Sound player. Headless runs have no sound device: the player keeps its state (playing, how often it
// was started) so that tests can see a sound start.
#pragma once

#include <string>

#include "platform/GameObject.h"

namespace engine {

class AudioSource : public Component {
    VI_COMPONENT(AudioSource)
public:
    std::string clip;  // resource path of the sound
    bool loop = false;
    float volume = 1.0f;

    void Play() {
        playing_ = true;
        ++playCount_;
    }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    // Number of Play calls since the player was created.
    int playCount() const { return playCount_; }

    void Reflect(FieldVisitor& v) override {
        Component::Reflect(v);
        v("clip", clip);
        v("loop", loop);
        v("volume", volume);
    }

private:
    bool playing_ = false;
    int playCount_ = 0;
};

}  // namespace engine
