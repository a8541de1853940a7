/*
 * Plays the voices of the sound model through OpenAL, with one OpenAL source per voice id and one
 * sample buffer per clip id. Open or OpenLoopback sets up a device and context, and the voice
 * calls do nothing useful until one has succeeded. BeginFrame stores the listener that Apply later
 * reads, so it has to run before the voice calls of the same frame. VoiceStarted uploads the clip
 * if needed and creates the source, VoiceUpdated keeps the source in step with the model, and
 * VoiceStopped, StopAll and Close delete what was made.
 */
#include "platform/desktop/AudioAL.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <glm/glm.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <unordered_map>

#include "platform/Log.h"

namespace engine::desktop {

namespace {
// The engine's +Z forward (left-handed) into OpenAL's right-handed space.
glm::vec3 ToAL(glm::vec3 v) { return {v.x, v.y, -v.z}; }

// What the device was last told about a voice, so VoiceUpdated can send seeks and pauses only when
// they change.
struct Source {
    ALuint id = 0;
    // The model's seek counter as last applied; a different value in the voice means the position
    // has to jump.
    uint32_t seekVersion = 0;
    bool paused = false;
};
}  // namespace

struct OpenALBackend::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool perSourceModel = false;
    LPALCLOOPBACKOPENDEVICESOFT loopbackOpen = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    AudioListenerState listener;
    std::unordered_map<uint64_t, ALuint> buffers;  // by clip id
    std::unordered_map<uint64_t, Source> sources;  // by voice id

    // Expects an opened device. On failure it closes that device and leaves both pointers null, so
    // isOpen stays false.
    bool Finish() {
        context = alcCreateContext(device, nullptr);
        if (!context || !alcMakeContextCurrent(context)) {
            Log::Warning("sound: no OpenAL context; the game runs silent");
            if (context) alcDestroyContext(context);
            alcCloseDevice(device);
            context = nullptr;
            device = nullptr;
            return false;
        }
        perSourceModel = alIsExtensionPresent("AL_EXT_source_distance_model");
        if (perSourceModel) alEnable(AL_SOURCE_DISTANCE_MODEL);
        // The context-wide model, which Apply overrides per source where the extension exists.
        alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
        alDopplerFactor(1.0f);
        alListenerf(AL_GAIN, 1.0f);
        return true;
    }

    // Returns the clip's cached buffer or uploads it. 0 means failure; nothing is cached then, so
    // a later call tries again.
    ALuint BufferFor(const AudioClip& clip) {
        auto it = buffers.find(clip.id);
        if (it != buffers.end()) return it->second;
        ALuint b = 0;
        // Clears an older error, so the check below sees only what alGenBuffers did.
        alGetError();
        alGenBuffers(1, &b);
        if (alGetError() != AL_NO_ERROR) return 0;
        ALenum format = clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        std::vector<int16_t> mono;
        const int16_t* data = clip.samples.data();
        size_t count = clip.samples.size();
        if (clip.channels > 2) {
            // Fold extra channels to mono (3D sources must be mono anyway).
            mono.resize(static_cast<size_t>(clip.frames()));
            for (size_t f = 0; f < mono.size(); ++f) {
                // Summed as int, because several 16-bit samples can exceed the 16-bit range; the
                // average fits again. Three channels of 300, 0 and 600 give 900 / 3 = 300.
                int sum = 0;
                for (int c = 0; c < clip.channels; ++c) sum += clip.samples[f * static_cast<size_t>(clip.channels) + static_cast<size_t>(c)];
                mono[f] = static_cast<int16_t>(sum / clip.channels);
            }
            data = mono.data();
            count = mono.size();
            format = AL_FORMAT_MONO16;
        }
        alBufferData(b, format, data, static_cast<ALsizei>(count * sizeof(int16_t)), clip.sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            return 0;
        }
        buffers.emplace(clip.id, b);
        return b;
    }

    // Sends the voice's placement, gain, pitch and looping to its source. Used at the start and on
    // every update, so both branches set the values that the other one changes.
    void Apply(ALuint s, const AudioVoice& v) {
        // A voice with any noticeable 2D part, or a scene without a listener, takes the
        // listener-relative branch.
        const bool full3D = v.spatialBlend >= 0.999f && listener.present;
        float gain = v.gain;
        if (full3D) {
            alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(s, AL_POSITION, ToAL(v.position).x, ToAL(v.position).y, ToAL(v.position).z);
            // Keeps the range ordered: a minimum of 5 with a maximum of 2 becomes 5 to 5. The 1e-3
            // floor below gives OpenAL a positive reference distance even when the minimum is 0.
            const float mn = std::max(0.0f, v.minDistance), mx = std::max(mn, v.maxDistance);
            alSourcef(s, AL_REFERENCE_DISTANCE, std::max(mn, 1e-3f));
            alSourcef(s, AL_MAX_DISTANCE, std::max(mx, 1e-3f));
            alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
            if (perSourceModel)
                alSourcei(s, AL_DISTANCE_MODEL,
                          v.rolloffMode == AudioRolloffMode::Linear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
            const float d = glm::length(v.position - listener.position);
            const float att = AudioSource::Attenuation(v.rolloffMode, d, v.minDistance, v.maxDistance);
            // OpenAL will apply the distance factor itself, so it is divided out here. With a
            // model gain of 0.4 and an attenuation of 0.5 the source gets 0.8, and OpenAL brings
            // it back to 0.4. Near zero attenuation the division would blow up, so the voice is
            // muted.
            gain = att > 1e-4f ? v.gain / att : 0.0f;
            glm::vec3 vel = v.dopplerLevel > 0.0f ? ToAL(v.velocity * v.dopplerLevel) : glm::vec3(0.0f);
            alSource3f(s, AL_VELOCITY, vel.x, vel.y, vel.z);
        } else {
            // Puts the source on the listener with no roll-off, so neither distance nor direction
            // changes the model's gain.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
            alSource3f(s, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
            alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
        }
        alSourcef(s, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
        alSourcef(s, AL_PITCH, std::clamp(v.pitch, 0.01f, 4.0f));
        alSourcei(s, AL_LOOPING, v.loop && !v.oneShot ? AL_TRUE : AL_FALSE);
    }
};

OpenALBackend::OpenALBackend() : impl_(std::make_unique<Impl>()) {}
// Sources, buffers, context and device are released before Impl goes away.
OpenALBackend::~OpenALBackend() { Close(); }

namespace {
// Whether the machine has anything OpenAL Soft could play through. Without this check, opening the
// default device on a machine with no sound card prints a page of ALSA errors before failing.
bool SoundOutputLikely() {
    // Either variable points OpenAL Soft or PulseAudio at an output explicitly, so the local
    // checks are skipped.
    if (std::getenv("ALSOFT_DRIVERS") || std::getenv("PULSE_SERVER")) return true;
    // The error-code overloads do not throw on a missing path; an unreadable /dev/snd just gives
    // an empty loop.
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        const std::filesystem::path dir(runtime);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
            return true;
    }
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
        if (entry.path().filename().string().rfind("pcm", 0) == 0) return true;
    return false;
}
}  // namespace

bool OpenALBackend::Open() {
    // Releases an earlier context first, so opening again is allowed.
    Close();
    Impl& I = *impl_;
    if (!SoundOutputLikely()) {
        Log::Warning("sound: no sound device; the game runs silent");
        return false;
    }
    I.device = alcOpenDevice(nullptr);
    if (!I.device) {
        Log::Warning("sound: no sound device; the game runs silent");
        return false;
    }
    return I.Finish();
}

bool OpenALBackend::OpenLoopback(int sampleRate) {
    Close();
    Impl& I = *impl_;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    // Extension functions are not linked directly; their addresses are looked up at run time.
    I.loopbackOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    I.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!I.loopbackOpen || !I.renderSamples) return false;
    I.device = I.loopbackOpen(nullptr);
    if (!I.device) return false;
    // Stereo 16-bit output matches the int16_t pairs RenderLoopback writes. HRTF is off so the mix
    // is plain stereo panning, and the final 0 ends the list.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                            ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    I.context = alcCreateContext(I.device, attrs);
    if (!I.context || !alcMakeContextCurrent(I.context)) {
        if (I.context) alcDestroyContext(I.context);
        alcCloseDevice(I.device);
        I.context = nullptr;
        I.device = nullptr;
        return false;
    }
    I.loopback = true;
    I.perSourceModel = alIsExtensionPresent("AL_EXT_source_distance_model");
    if (I.perSourceModel) alEnable(AL_SOURCE_DISTANCE_MODEL);
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    alDopplerFactor(1.0f);
    return true;
}

void OpenALBackend::RenderLoopback(int16_t* out, int frames) {
    Impl& I = *impl_;
    // With a normal device or none, the output buffer is left untouched.
    if (I.loopback && I.renderSamples) I.renderSamples(I.device, out, frames);
}

bool OpenALBackend::isOpen() const { return impl_->context != nullptr; }

// The order matters: sources go first, since OpenAL refuses to delete a buffer still attached to
// one, then buffers, context and device. A second call returns at once.
void OpenALBackend::Close() {
    Impl& I = *impl_;
    if (!I.context) return;
    StopAll();
    for (auto& [id, b] : I.buffers) alDeleteBuffers(1, &b);
    I.buffers.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(I.context);
    alcCloseDevice(I.device);
    I.context = nullptr;
    I.device = nullptr;
    I.loopback = false;
}

void OpenALBackend::BeginFrame(const AudioListenerState& listener) {
    Impl& I = *impl_;
    // Stored even without a context; Apply uses its position and presence flag.
    I.listener = listener;
    if (!I.context) return;
    glm::vec3 p = ToAL(listener.position), f = ToAL(listener.forward), u = ToAL(listener.up);
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
    alListenerfv(AL_ORIENTATION, orientation);
    // A still listener means Doppler comes from the voices' own velocity alone.
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alListenerf(AL_GAIN, 1.0f);  // the listener volume is inside every voice's gain
}

void OpenALBackend::VoiceStarted(const AudioVoice& v) {
    Impl& I = *impl_;
    if (!I.context || !v.clip) return;
    ALuint buffer = I.BufferFor(*v.clip);
    if (!buffer) return;
    Source src;
    alGetError();
    alGenSources(1, &src.id);
    if (alGetError() != AL_NO_ERROR) return;  // out of sources: this voice stays silent
    alSourcei(src.id, AL_BUFFER, static_cast<ALint>(buffer));
    I.Apply(src.id, v);
    // The offset is set before playback begins, so a voice that starts late joins at the model's
    // position.
    alSourcef(src.id, AL_SEC_OFFSET, std::max(0.0f, v.time));
    src.seekVersion = v.seekVersion;
    src.paused = v.paused;
    // Pausing has no effect on a source that was never played, so a paused voice is played first
    // and then paused, which holds its offset.
    alSourcePlay(src.id);
    if (v.paused) alSourcePause(src.id);
    I.sources[v.id] = src;
}

void OpenALBackend::VoiceUpdated(const AudioVoice& v) {
    Impl& I = *impl_;
    if (!I.context) return;
    auto it = I.sources.find(v.id);
    // The voice got no source earlier, or StopAll removed it; each update tries again.
    if (it == I.sources.end()) {
        VoiceStarted(v);
        return;
    }
    Source& src = it->second;
    I.Apply(src.id, v);
    ALint state = 0;
    // Read before any seek or pause below, so the later decisions rest on the state at the start
    // of the update.
    alGetSourcei(src.id, AL_SOURCE_STATE, &state);
    if (v.seekVersion != src.seekVersion) {
        alSourcef(src.id, AL_SEC_OFFSET, std::max(0.0f, v.time));
        src.seekVersion = v.seekVersion;
    } else if (!v.paused && state == AL_PLAYING && v.clip) {
        // The model is the authority on the position: follow it when the device drifts away.
        ALfloat at = 0.0f;
        alGetSourcef(src.id, AL_SEC_OFFSET, &at);
        const float len = v.clip->length();
        float diff = std::abs(at - v.time);
        // Around a loop point the short way counts: in a 10 s clip, 9.9 s against 0.1 s differs by
        // 9.8 s directly but by only 0.2 s across the seam, so no correction is made.
        if (v.loop && len > 0.0f) diff = std::min(diff, len - diff);
        // Smaller drift is tolerated, because each correction is an audible jump.
        if (diff > 0.25f) alSourcef(src.id, AL_SEC_OFFSET, std::max(0.0f, v.time));
    }
    if (v.paused && !src.paused) alSourcePause(src.id);
    if (!v.paused && (src.paused || state == AL_STOPPED || state == AL_INITIAL)) {
        // A stopped source that does not loop has played to its end and is not restarted.
        if (state != AL_STOPPED || v.loop) alSourcePlay(src.id);
    }
    src.paused = v.paused;
}

// Unknown ids are ignored, which covers voices that never got a source.
void OpenALBackend::VoiceStopped(uint64_t voiceId) {
    Impl& I = *impl_;
    auto it = I.sources.find(voiceId);
    if (it == I.sources.end()) return;
    if (I.context) {
        alSourceStop(it->second.id);
        alDeleteSources(1, &it->second.id);
    }
    I.sources.erase(it);
}

void OpenALBackend::EndFrame() {}

// Also forgets the voice ids; the clip buffers stay cached for later voices.
void OpenALBackend::StopAll() {
    Impl& I = *impl_;
    if (I.context)
        for (auto& [id, s] : I.sources) {
            alSourceStop(s.id);
            alDeleteSources(1, &s.id);
        }
    I.sources.clear();
}

// Finished sources remain in the map until their voice is stopped, so the state is asked for
// instead of using the map's size.
int OpenALBackend::activeSources() const {
    int n = 0;
    for (auto& [id, s] : impl_->sources) {
        ALint state = 0;
        alGetSourcei(s.id, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING || state == AL_PAUSED) ++n;
    }
    return n;
}

}  // namespace engine::desktop
