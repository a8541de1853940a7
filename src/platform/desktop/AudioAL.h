// The sound device: OpenAL Soft playing the voices of the sound model (AudioBackend.h).
//
// The model's gain is the authority on loudness. Fully 3D voices (spatial blend 1) are placed in
// OpenAL's 3D space with OpenAL's own distance model matching the voice's roll-off (linear:
// AL_LINEAR_DISTANCE_CLAMPED, logarithmic: AL_INVERSE_DISTANCE_CLAMPED, reference = min distance, max
// distance) and the model's distance gain divided out, so OpenAL pans and attenuates and the result
// equals the model's gain. Voices with any 2D part play listener-relative at the model's gain. Doppler
// shifts only voices with dopplerLevel > 0 (their velocity × dopplerLevel; the listener counts as still).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/AudioBackend.h"

namespace engine::desktop {

class OpenALBackend final : public AudioBackend {
public:
    OpenALBackend();
    ~OpenALBackend() override;

    // Opens the default device. No sound card: one log line, false (the caller keeps the silent backend).
    bool Open();
    // Opens a loopback device (ALC_SOFT_loopback): nothing is played, RenderLoopback mixes samples on
    // demand. For tests. False when the extension is missing.
    bool OpenLoopback(int sampleRate = 44100);
    // Mixes `frames` stereo 16-bit frames of the loopback device into out (2 × frames values).
    void RenderLoopback(int16_t* out, int frames);
    void Close();
    bool isOpen() const;

    void BeginFrame(const AudioListenerState& listener) override;
    void VoiceStarted(const AudioVoice& voice) override;
    void VoiceUpdated(const AudioVoice& voice) override;
    void VoiceStopped(uint64_t voiceId) override;
    void EndFrame() override;
    void StopAll() override;

    // Number of OpenAL sources playing or paused (diagnostics, tests).
    int activeSources() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::desktop
