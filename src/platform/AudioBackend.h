// The audio backend: what a sound device sees of the sound model (Audio.h). Engine-side header, for
// backends and tests; game code uses Audio.h.
//
// Once a frame, after LateUpdate, the audio system advances every live player and then describes the
// frame to the backend as voices: one per playing (or paused) clip of a player and one per one-shot.
//   BeginFrame(listener) -> VoiceStarted for voices new this frame -> VoiceUpdated for the others ->
//   VoiceStopped for voices gone since the last frame -> EndFrame.
// A voice id is never reused; restarting a clip ends its voice and starts a new one. The model is the
// authority on playback position: a backend may seek when `seekVersion` changes or when its device
// drifts away from `time`.
//
// `gain` already holds everything the model decides (volume, distance attenuation blended by
// spatialBlend, mute, one-shot scale, listener volume), so a backend that plays voices as 2D sounds at
// that gain and only pans them by position sounds as the model says. The 3D values are passed as well
// for backends that want their own Doppler shift.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

#include "platform/Audio.h"

namespace engine {

struct AudioVoice {
    uint64_t id = 0;
    // Valid during the call that hands the voice over (the player may be gone by the VoiceStopped call):
    // upload or copy what is needed in VoiceStarted, keyed by clip->id.
    const AudioClip* clip = nullptr;
    Ref<AudioSource> source;
    bool oneShot = false;
    bool loop = false;
    bool paused = false;
    float time = 0.0f;      // playback position, seconds
    uint32_t seekVersion = 0;
    float gain = 0.0f;
    float pitch = 1.0f;
    float spatialBlend = 0.0f;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float dopplerLevel = 1.0f;
    glm::vec3 position{0.0f};  // world
    glm::vec3 velocity{0.0f};  // world units per second
};

struct AudioListenerState {
    bool present = false;  // a live listener exists (without one, every gain is 0)
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 velocity{0.0f};
    float volume = 1.0f;  // AudioListener::volume (already inside every voice's gain)
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void BeginFrame(const AudioListenerState& /*listener*/) {}
    virtual void VoiceStarted(const AudioVoice& /*voice*/) {}
    virtual void VoiceUpdated(const AudioVoice& /*voice*/) {}
    virtual void VoiceStopped(uint64_t /*voiceId*/) {}
    virtual void EndFrame() {}
    // Engine::Reset: every voice is gone (no VoiceStopped calls follow).
    virtual void StopAll() {}
};

namespace Audio {
// Installs the backend (not owned: uninstall it, with SetBackend(nullptr), before destroying it). The
// backend being replaced gets StopAll. Null installs the silent headless backend. Voices alive at the
// switch are started again on the new backend in the next frame.
void SetBackend(AudioBackend* backend);
AudioBackend* Backend();
// The voices and the listener of the last audio update, as handed to the backend.
const std::vector<AudioVoice>& Voices();
const AudioListenerState& Listener();
}  // namespace Audio

}  // namespace engine
