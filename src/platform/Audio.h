// Sound: clips loaded by resource path, sound players (AudioSource) and the listener.
//
// The model runs the same with or without a sound device: every player keeps its own state (playing,
// paused, playback time, the gain it is heard at), advanced once a frame by the audio system after
// LateUpdate, which then hands the frame's voices to the audio backend (src/platform/AudioBackend.h).
// Headless runs use a backend that plays nothing, so tests read the whole state from here.
//
//   auto* s = go->AddComponent<AudioSource>();
//   s->clip = "SFX/Explosao/1";              // assets/SFX/Explosao/1.ogg or .wav
//   s->spatialBlend = 1.0f;                  // fully 3D
//   s->rolloffMode = AudioRolloffMode::Linear;
//   s->maxDistance = 250.0f;
//   s->Play();
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"

namespace engine {

// ---------------------------------------------------------------------------------------------------
// Clips

// Decoded sound: interleaved 16-bit samples. Immutable once made; shared by every player using it.
class AudioClip {
public:
    std::string path;  // resource path, e.g. "SFX/Explosao/1"
    std::string name;  // last part of the path, e.g. "1"
    int channels = 1;
    int sampleRate = 22050;
    std::vector<int16_t> samples;  // interleaved, frames × channels
    uint64_t id = 0;               // unique for the process: backends key their buffers on it

    // Sample frames (samples per channel).
    int frames() const { return channels > 0 ? static_cast<int>(samples.size() / static_cast<size_t>(channels)) : 0; }
    // Seconds.
    float length() const { return sampleRate > 0 ? static_cast<float>(frames()) / static_cast<float>(sampleRate) : 0.0f; }

    // The clip of a resource path: the file as named, else with ".ogg", else with ".wav", under the asset
    // root (Resources.h). Cached by path. Null when missing or undecodable: one error line per path names
    // the path and the files tried (again only after Engine::Reset or ClearCache). An empty path is null
    // without an error.
    static std::shared_ptr<const AudioClip> Load(std::string_view path);
    // A clip made in memory (tests, generated sounds); not cached until Register.
    static std::shared_ptr<AudioClip> Create(std::string path, int channels, int sampleRate, std::vector<int16_t> samples);
    // Makes Load(clip->path) return this clip (replacing a cached one; holders of the old keep theirs).
    static void Register(std::shared_ptr<const AudioClip> clip);
    // Decodes WAV (PCM 8/16/24/32-bit, float 32) or Ogg Vorbis bytes, recognised by their header. Null and
    // a reason in *error when they are neither or broken.
    static std::shared_ptr<AudioClip> Decode(const uint8_t* bytes, size_t size, std::string path, std::string* error);
    // Forgets every cached clip and every remembered missing path (Engine::Reset does it too).
    static void ClearCache();
};

// ---------------------------------------------------------------------------------------------------
// Players

// How a 3D sound fades with distance.
//   Logarithmic: minDistance / distance (1 inside minDistance), no further fall beyond maxDistance.
//   Linear: 1 inside minDistance, falling linearly to 0 at maxDistance, 0 beyond.
enum class AudioRolloffMode { Logarithmic = 0, Linear = 1 };
VI_ENUM_MEMBERS(AudioRolloffMode, Logarithmic, Linear);

// One sound started with PlayOneShot: plays its clip once beside the player's own clip.
struct AudioOneShot {
    std::shared_ptr<const AudioClip> clip;
    float volumeScale = 1.0f;
    float time = 0.0f;      // seconds into the clip
    uint64_t voiceId = 0;   // backend voice
    uint64_t startFrame = 0;
};

class AudioSource : public Component {
    VI_COMPONENT(AudioSource)
public:
    std::string clip;          // resource path of the sound (AudioClip::Load)
    bool loop = false;
    float volume = 1.0f;       // 0 … 1
    float pitch = 1.0f;        // playback speed; 0 holds the sound still (negative counts as 0)
    float spatialBlend = 0.0f; // 0 plain 2D (distance ignored) … 1 fully 3D
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float dopplerLevel = 1.0f; // 0 no Doppler shift
    // Plays the clip each time the player is enabled (also when created from content with a clip). Code
    // that adds a player and sets its clip afterwards starts it with Play.
    bool playOnAwake = true;
    bool mute = false;         // keeps playing (time runs) but is heard at gain 0

    // Starts the clip from the beginning (restarts it when it plays; resumes nothing). Counted in
    // playCount even when there is no clip; without a playable clip nothing plays (isPlaying false).
    void Play();
    // Stops the clip and every one-shot; time returns to 0.
    void Stop();
    // Holds the clip and the one-shots where they are; UnPause continues them.
    void Pause();
    void UnPause();
    // Plays a clip once at volume × volumeScale, beside the player's own clip (several can overlap).
    // Stop ends them; changing the player's clip does not.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    void PlayOneShot(std::string_view clipPath, float volumeScale = 1.0f);

    // The clip or a one-shot is playing (not paused).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Playback position of the clip in seconds. It runs with game time × pitch from the frame after Play,
    // wraps at the clip's end when looping, and otherwise the clip stops there (time back to 0).
    float time() const;
    // Moves the playback position (clamped into the clip; a backend seeks its voice).
    void SetTime(float seconds);
    // Number of Play calls since the player was created (play-on-awake included).
    int playCount() const { return playCount_; }

    // The clip named by `clip` (loaded on first need; null when empty or missing).
    std::shared_ptr<const AudioClip> GetClip();
    // Sets `clip` to this clip's path and plays this very clip (also one made with Create).
    void SetClip(std::shared_ptr<const AudioClip> c);

    // The gain the clip is heard at now: 0 when muted or when no listener is live; otherwise
    // volume × ((1 − spatialBlend) + spatialBlend × Attenuation(distance to the listener)) ×
    // AudioListener::volume. (It does not depend on whether the clip plays.)
    float EffectiveGain() const;
    // The distance gain of a 3D sound, as described at AudioRolloffMode.
    static float Attenuation(AudioRolloffMode mode, float distance, float minDistance, float maxDistance);

    // One-shots still playing.
    const std::vector<AudioOneShot>& oneShots() const { return oneShots_; }
    // The backend voice of the clip (0 when it does not play); a new one for each Play.
    uint64_t voiceId() const { return voiceId_; }
    // Movement of the player per second, measured from frame to frame (for Doppler).
    glm::vec3 velocity() const { return velocity_; }

    // The players the audio pass walks each frame, in no particular order: enabled, on an active object,
    // and sounding or heard (one that plays nothing rests outside the pass until it plays; a looping one
    // nobody hears is parked).
    static const std::vector<AudioSource*>& All();

    ~AudioSource() override;
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    friend struct AudioSystemAccess;
    std::shared_ptr<const AudioClip> clipAsset_;
    std::vector<AudioOneShot> oneShots_;
    float time_ = 0.0f;
    bool playing_ = false;
    bool paused_ = false;
    int playCount_ = 0;
    uint64_t voiceId_ = 0;
    uint64_t startFrame_ = 0;
    uint32_t seekVersion_ = 0;
    glm::vec3 lastPosition_{0.0f};
    glm::vec3 velocity_{0.0f};
    bool hasLastPosition_ = false;
    int32_t liveIndex_ = -1;
    // A looping clip nobody can hear is parked: out of the per-frame pass, looked at again a few frames
    // later (in turn with the other parked players), its time worked out from the audio clock.
    int32_t parkedIndex_ = -1;
    double parkedAt_ = 0.0;     // the audio clock when it was parked
    float parkedPitch_ = 1.0f;  // the pitch it runs at while parked
    void Unpark();
    bool ParkedClipChanged() const;
    // Playing nothing (no clip, no one-shot): out of the per-frame pass until Play or PlayOneShot.
    bool resting_ = false;
    void Wake();
};

// The ears of the scene: usually on the camera. The first live listener is the one heard through.
class AudioListener : public Component {
    VI_COMPONENT(AudioListener)
public:
    // Master volume of everything heard, 0 … 1 (class-wide; Engine::Reset sets it back to 1).
    static inline float volume = 1.0f;

    // The listener sounds are heard through; null when none is live.
    static AudioListener* Active();
    static const std::vector<AudioListener*>& All();

    glm::vec3 velocity() const { return velocity_; }

    ~AudioListener() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct AudioSystemAccess;
    glm::vec3 lastPosition_{0.0f};
    glm::vec3 velocity_{0.0f};
    bool hasLastPosition_ = false;
    int32_t liveIndex_ = -1;
};

}  // namespace engine
