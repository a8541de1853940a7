#include "platform/Audio.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/AudioBackend.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/LiveList.h"
#include "platform/Log.h"
#include "platform/Presentation.h"
#include "platform/ResourceCache.h"
#include "platform/Resources.h"
#include "platform/Time.h"

namespace engine {

namespace {

// Both counters start at 1 and only go up. Voice id 0 can therefore mean "not playing", and clips
// and one-shots draw from the same voice counter, so one map in the system can key on either.
uint64_t g_nextClipId = 1;
uint64_t g_nextVoiceId = 1;

// ---------------------------------------------------------------------------------------------------
// Clip cache

ResourceCache<std::shared_ptr<const AudioClip>>& Cache() {
    static auto* c = new ResourceCache<std::shared_ptr<const AudioClip>>();  // never destroyed: players may outlive it
    return *c;
}

// A path without a slash is returned whole.
std::string LastPart(std::string_view path) {
    size_t slash = path.find_last_of('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::string(last);
}

// ---------------------------------------------------------------------------------------------------
// WAV reading

uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
// Built byte by byte in little-endian order, so the pointer needs no alignment and the host's byte
// order does not matter.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Full scale maps to 32767: 1.0 gives 32767, -1.0 gives -32767. Louder input is held at the limits
// instead of wrapping, so -2.0 gives -32768.
int16_t ClampToI16(double v) {
    v = std::round(v * 32767.0);
    return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

// Walks the chunks, noting the format and where the samples lie, and judges them only after the
// walk, so the order of the two chunks does not matter. The clip is written only once every check
// has passed.
bool DecodeWav(const uint8_t* b, size_t size, AudioClip& out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // At least the 8 header bytes must remain, which also keeps the unsigned subtraction for avail
    // from wrapping below zero.
    while (pos + 8 <= size) {
        const uint8_t* chunk = b + pos;
        size_t len = U32(chunk + 4);
        size_t body = pos + 8;
        size_t avail = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the chunk. Both the declared length and the
            // bytes really present are checked, so a cut-off file is not read past its end.
            if (len < 16 || avail < 16) return fail("short fmt chunk");
            format = U16(b + body);
            channels = U16(b + body + 2);
            rate = U32(b + body + 4);
            bits = U16(b + body + 14);
            if (format == 0xFFFE) {  // WAVE_FORMAT_EXTENSIBLE: the sub-format GUID starts with the tag
                // The two tag bytes at offset 24 need 26 bytes in the chunk.
                if (len < 26 || avail < 26) return fail("short extensible fmt chunk");
                format = U16(b + body + 24);
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = b + body;
            dataSize = std::min(len, avail);  // a truncated file keeps what it has
        }
        // A chunk that claims more than is left is the last one; a data chunk cut short this way
        // has already been noted above.
        if (len > avail) break;
        // With a body at 20 and a length of 5, the next chunk starts at 26.
        pos = body + len + (len & 1);  // chunks are padded to even sizes
    }
    if (format == 0) return fail("no fmt chunk");
    if (!data) return fail("no data chunk");
    if (channels < 1 || channels > 8) return fail("unsupported channel count");
    if (rate < 1000 || rate > 384000) return fail("unsupported sample rate");
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && (bits == 32 || bits == 64);
    if (!pcm && !flt) return fail("unsupported sample format (PCM 8/16/24/32-bit or float 32/64 only)");
    size_t bytesPer = static_cast<size_t>(bits / 8);
    size_t count = dataSize / bytesPer;
    // Drops a last frame that lacks some channels: 10 bytes of 16-bit stereo are 5 samples, of
    // which 4 are kept. Interleaving relies on a whole number of frames.
    count -= count % static_cast<size_t>(channels);
    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    out.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = data + i * bytesPer;
        int16_t v = 0;
        if (pcm) {
            switch (bits) {
                // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128
                // becomes 0 and 255 becomes 32512.
                case 8: v = static_cast<int16_t>((static_cast<int>(s[0]) - 128) * 256); break;
                case 16: v = static_cast<int16_t>(U16(s)); break;
                // Wider integers keep their top 16 bits. In little-endian order those are the last
                // two bytes, hence s + 1 here and s + 2 for 32-bit.
                case 24: v = static_cast<int16_t>(U16(s + 1)); break;
                default: v = static_cast<int16_t>(U16(s + 2)); break;
            }
        } else if (bits == 32) {
            float f;
            uint32_t u = U32(s);
            // Copying the bits reinterprets them as a float without breaking the aliasing rules.
            std::memcpy(&f, &u, 4);
            v = ClampToI16(f);
        } else {
            double d;
            // The high half is widened before the shift, since shifting a 32-bit value by 32 is
            // undefined.
            uint64_t u = U32(s) | (static_cast<uint64_t>(U32(s + 4)) << 32);
            std::memcpy(&d, &u, 8);
            v = ClampToI16(d);
        }
        out.samples[i] = v;
    }
    return true;
}

bool DecodeVorbis(const uint8_t* b, size_t size, AudioClip& out, std::string* error) {
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    // The library returns the number of frames per channel, negative on failure, and allocates the
    // interleaved samples with malloc. They are copied into the clip and must be released with
    // free here.
    int frames = stb_vorbis_decode_memory(b, static_cast<int>(size), &channels, &rate, &pcm);
    if (frames < 0 || channels < 1 || !pcm) {
        if (pcm) std::free(pcm);
        if (error) *error = "broken Ogg Vorbis stream";
        return false;
    }
    out.channels = channels;
    out.sampleRate = rate;
    // 100 stereo frames are 200 values, hence the multiplication.
    out.samples.assign(pcm, pcm + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    std::free(pcm);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// AudioClip

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view path) {
    if (path.empty()) return nullptr;
    return Cache().Get(path, [](const std::string& path) -> std::shared_ptr<const AudioClip> {
        auto file = Resources::ReadResource("audio clip", path, {".ogg", ".wav"});
        if (!file) return nullptr;  // said why
        std::string why;
        // The clip is given the resource path, not the file's path, because players compare it
        // with their own clip field.
        auto clip = Decode(file->bytes.data(), file->bytes.size(), path, &why);
        if (!clip) Log::Error("audio clip \"{}\": {}: {}", path, Resources::DisplayPath(file->path), why);
        return clip;
    });
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string path, int channels, int sampleRate, std::vector<int16_t> samples) {
    auto clip = std::make_shared<AudioClip>();
    // The name must be taken before the next line moves the path away.
    clip->name = LastPart(path);
    clip->path = std::move(path);
    clip->channels = std::max(1, channels);
    clip->sampleRate = std::max(1, sampleRate);
    clip->samples = std::move(samples);
    clip->id = g_nextClipId++;
    return clip;
}

void AudioClip::Register(std::shared_ptr<const AudioClip> clip) {
    if (!clip) return;
    // The path is copied first: in a single call, the order in which clip->path is read and clip
    // is moved from would not be fixed.
    const std::string path = clip->path;
    Cache().Put(path, std::move(clip));
}

std::shared_ptr<AudioClip> AudioClip::Decode(const uint8_t* bytes, size_t size, std::string path, std::string* error) {
    // The channel count and rate are placeholders that a successful decode overwrites. Each
    // attempt uses up a clip id, even one that fails.
    auto clip = Create(std::move(path), 1, 22050, {});
    bool ok;
    if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0) {
        ok = DecodeVorbis(bytes, size, *clip, error);
    } else if (size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0) {
        ok = DecodeWav(bytes, size, *clip, error);
    } else {
        if (error) *error = "neither WAV nor Ogg Vorbis";
        ok = false;
    }
    return ok ? clip : nullptr;
}

void AudioClip::ClearCache() { Cache().Clear(); }

// ---------------------------------------------------------------------------------------------------
// Parked players: looping clips nobody hears, out of the per-frame pass

namespace {
struct Parking {
    std::vector<AudioSource*> list;
    size_t cursor = 0;  // where the next look at the parked players starts
    double clock = 0.0; // game seconds the audio system has advanced, for parked playback times
};
Parking& Parked() {
    static auto* p = new Parking();  // never destroyed, like the live lists
    return *p;
}
// Each parked player is looked at again once in this many frames.
constexpr size_t kParkedRounds = 8;
}  // namespace

// A parked player is not looked at while nobody can hear anything: one whose clip was changed meanwhile
// reads as stopped, as a player in the pass is after its next audio update.
bool AudioSource::ParkedClipChanged() const { return parkedIndex_ >= 0 && clipAsset_ && clipAsset_->path != clip; }

float AudioSource::time() const {
    if (ParkedClipChanged()) return 0.0f;
    if (parkedIndex_ < 0 || !clipAsset_) return time_;
    const double len = clipAsset_->length();
    const double t = time_ + (Parked().clock - parkedAt_) * parkedPitch_;
    return len > 0.0 ? static_cast<float>(std::fmod(t, len)) : 0.0f;
}

// Does nothing for a player that is not parked, so callers need not check. Removal moves the last
// entry into the gap, which changes the order of the list.
void AudioSource::Unpark() {
    if (parkedIndex_ < 0) return;
    // Must come before parkedIndex_ is cleared, as time() uses the clock only while that index is
    // set.
    time_ = time();
    auto& list = Parked().list;
    AudioSource* last = list.back();
    list[static_cast<size_t>(parkedIndex_)] = last;
    last->parkedIndex_ = parkedIndex_;
    list.pop_back();
    // Set after the swap: when this player is itself the last entry, the swap has just written the
    // old index back into it.
    parkedIndex_ = -1;
    AddLive(this, liveIndex_);  // back in the per-frame pass from the next audio update
}

void AudioSource::Wake() {
    if (!resting_) return;
    resting_ = false;
    AddLive(this, liveIndex_);
}

// ---------------------------------------------------------------------------------------------------
// AudioSource

void AudioSource::Play() {
    Unpark();
    ++playCount_;
    playing_ = false;
    paused_ = false;
    time_ = 0.0f;
    voiceId_ = 0;
    if (!isActiveAndEnabled()) return;  // a disabled player plays nothing
    auto c = GetClip();
    if (!c || c->frames() == 0) return;
    playing_ = true;
    voiceId_ = g_nextVoiceId++;
    startFrame_ = Time::frameCount();
    Wake();
}

void AudioSource::Stop() {
    Unpark();
    playing_ = false;
    paused_ = false;
    time_ = 0.0f;
    voiceId_ = 0;
    oneShots_.clear();
}

void AudioSource::Pause() {
    Unpark();
    // An idle player is not marked paused, so a one-shot started on it later is not held.
    if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() {
    Unpark();
    paused_ = false;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> c, float volumeScale) {
    Unpark();
    if (!c || c->frames() == 0 || !isActiveAndEnabled()) return;
    AudioOneShot shot;
    shot.clip = std::move(c);
    shot.volumeScale = volumeScale;
    shot.voiceId = g_nextVoiceId++;
    shot.startFrame = Time::frameCount();
    oneShots_.push_back(std::move(shot));
    Wake();
}

void AudioSource::PlayOneShot(std::string_view clipPath, float volumeScale) {
    PlayOneShot(AudioClip::Load(clipPath), volumeScale);
}

bool AudioSource::isPlaying() const { return !paused_ && ((playing_ && !ParkedClipChanged()) || !oneShots_.empty()); }

void AudioSource::SetTime(float seconds) {
    Unpark();
    auto c = GetClip();
    float len = c ? c->length() : 0.0f;
    // NaN and infinity count as 0, and without a clip the length is 0, so the position is 0 too.
    time_ = std::clamp(std::isfinite(seconds) ? seconds : 0.0f, 0.0f, std::max(0.0f, len));
    // The end of a loop is its start: on a 4 s clip, SetTime(4) gives 0 when looping. Otherwise it
    // stays at 4, and the next advance while unpaused ends the clip.
    if (len > 0.0f && time_ >= len) time_ = loop ? 0.0f : len;
    // Marks a jump, which the change in time alone would not tell apart from normal playback.
    ++seekVersion_;
}

std::shared_ptr<const AudioClip> AudioSource::GetClip() {
    // The clip field is public and may be assigned directly, so the held clip counts only while
    // its path still matches.
    if (clipAsset_ && clipAsset_->path == clip) return clipAsset_;
    clipAsset_ = AudioClip::Load(clip);
    return clipAsset_;
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> c) {
    Unpark();
    // Read the path before c is moved from. With both paths equal, GetClip returns this very clip
    // without asking the cache.
    clip = c ? c->path : std::string();
    clipAsset_ = std::move(c);
}

float AudioSource::Attenuation(AudioRolloffMode mode, float distance, float minDistance, float maxDistance) {
    float d = std::max(0.0f, distance);
    float mn = std::max(0.0f, minDistance);
    // A maximum below the minimum is raised to it. With minimum 10 and maximum 110, a distance of
    // 60 gives 0.5 for linear and 10 / 60, about 0.17, for logarithmic; beyond 110 the latter
    // stays at 10 / 110, about 0.09.
    float mx = std::max(mn, maxDistance);
    if (d <= mn) return 1.0f;
    if (mode == AudioRolloffMode::Linear) {
        // The second test matters when both distances are equal, where the division would be by
        // zero.
        if (d >= mx || mx <= mn) return 0.0f;
        return (mx - d) / (mx - mn);
    }
    // With a minimum of 0 the quotient is 0 at best, and 0 / 0 when the maximum is 0 as well.
    if (mn <= 0.0f) return 0.0f;
    return mn / std::min(d, mx);
}

float AudioSource::EffectiveGain() const {
    if (mute) return 0.0f;
    const AudioListener* listener = AudioListener::Active();
    if (!listener) return 0.0f;
    float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    float att = 1.0f;
    if (blend > 0.0f) {
        float d = glm::length(transform().position() - listener->transform().position());
        att = Attenuation(rolloffMode, d, minDistance, maxDistance);
    }
    float v = std::clamp(volume, 0.0f, 1.0f);
    // Volume 0.8, blend 0.5 and attenuation 0.5 under a full master volume give 0.8 × (0.5 + 0.25)
    // = 0.6. A one-shot's own scale is applied later, in Collect.
    return v * ((1.0f - blend) + blend * att) * std::clamp(AudioListener::volume, 0.0f, 1.0f);
}

const std::vector<AudioSource*>& AudioSource::All() { return LiveList<AudioSource>(); }

// Takes the player off whichever list holds it, so neither is left with a pointer to a destroyed
// object.
AudioSource::~AudioSource() { AudioSource::OnDisable(); }

void AudioSource::OnEnable() {
    resting_ = false;
    AddLive(this, liveIndex_);
    hasLastPosition_ = false;
    velocity_ = glm::vec3(0.0f);
    if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() {
    Unpark();
    Stop();
    RemoveLive(liveIndex_, &AudioSource::liveIndex_);
    resting_ = false;
}

// Covers the settings only; playback state such as the position or the pause is not visited.
void AudioSource::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("clip", clip);
    v("loop", loop);
    v("volume", volume);
    v("pitch", pitch);
    v("spatialBlend", spatialBlend);
    v("rolloffMode", rolloffMode);
    v("minDistance", minDistance);
    v("maxDistance", maxDistance);
    v("dopplerLevel", dopplerLevel);
    v("playOnAwake", playOnAwake);
    v("mute", mute);
}

// ---------------------------------------------------------------------------------------------------
// AudioListener

AudioListener* AudioListener::Active() {
    auto& l = LiveList<AudioListener>();
    return l.empty() ? nullptr : l.front();
}

const std::vector<AudioListener*>& AudioListener::All() { return LiveList<AudioListener>(); }

AudioListener::~AudioListener() { AudioListener::OnDisable(); }

void AudioListener::OnEnable() {
    AddLive(this, liveIndex_);
    hasLastPosition_ = false;
    velocity_ = glm::vec3(0.0f);
}

void AudioListener::OnDisable() {
    // Already off the list, as when the destructor runs after a disable.
    if (liveIndex_ < 0) return;
    // Keep the order: the first listener enabled stays the one heard through.
    auto& l = LiveList<AudioListener>();
    // Erasing shifts the later listeners down by one, so their stored indices must follow:
    // removing index 1 of 4 turns 2 and 3 into 1 and 2.
    l.erase(l.begin() + liveIndex_);
    for (size_t i = static_cast<size_t>(liveIndex_); i < l.size(); ++i) l[i]->liveIndex_ = static_cast<int32_t>(i);
    liveIndex_ = -1;
}

VI_REGISTER_COMPONENT(AudioSource);
VI_REGISTER_COMPONENT(AudioListener);

// ---------------------------------------------------------------------------------------------------
// The audio system

struct AudioSystemAccess {
    // Velocity is the change in position over dt: from x = 2 to x = 3 in 0.02 s is 50 per second.
    // On the first sighting, or when dt is 0, it is zero, which also avoids the division.
    template <class T>
    static glm::vec3 Track(T& t, float dt) {
        glm::vec3 p = t.transform().position();
        t.velocity_ = t.hasLastPosition_ && dt > 0.0f ? (p - t.lastPosition_) / dt : glm::vec3(0.0f);
        t.lastPosition_ = p;
        t.hasLastPosition_ = true;
        return p;
    }

    // The clip or a one-shot plays (or is paused): there is a voice to hand over.
    static bool Sounding(const AudioSource& s) { return (s.playing_ && s.clipAsset_) || !s.oneShots_.empty(); }

    // Whether the player can be heard at all: not muted, a live listener at some volume, and for a fully
    // 3D sound with linear roll-off, the listener inside its maximum distance. (Any other sound is
    // audible at every distance.) The same cases give EffectiveGain 0.
    static bool Audible(const AudioSource& s, const AudioListenerState& listener) {
        // Written as "not greater than 0" so that a NaN volume counts as silent too.
        if (s.mute || !listener.present || !(listener.volume > 0.0f) || !(s.volume > 0.0f)) return false;
        if (s.spatialBlend < 1.0f || s.rolloffMode != AudioRolloffMode::Linear) return true;
        const glm::vec3 d = s.transform().position() - listener.position;
        const float near = std::max(0.0f, s.minDistance);
        // Squared distances spare a square root. The maximum is raised to the minimum as in
        // Attenuation, and the second test below keeps a listener exactly at the minimum audible
        // when both are equal, where the gain is 1.
        const float reach = std::max(s.maxDistance, near);
        const float d2 = glm::dot(d, d);
        return d2 < reach * reach || d2 <= near * near;
    }

    // A looping clip that plays on, unchanged, while nobody hears it: its time can be worked out later.
    static bool CanPark(const AudioSource& s) {
        return s.playing_ && s.loop && !s.paused_ && s.oneShots_.empty() && s.clipAsset_ && s.clipAsset_->path == s.clip &&
               s.clipAsset_->length() > 0.0f;
    }
    static void Unpark(AudioSource& s) { s.Unpark(); }
    // Plays nothing: nothing to advance until Play or PlayOneShot brings it back.
    static void Rest(AudioSource& s) {
        RemoveLive(s.liveIndex_, &AudioSource::liveIndex_);
        s.resting_ = true;
    }
    static void Park(AudioSource& s) {
        RemoveLive(s.liveIndex_, &AudioSource::liveIndex_);
        auto& p = Parked();
        s.parkedIndex_ = static_cast<int32_t>(p.list.size());
        s.parkedAt_ = p.clock;
        s.parkedPitch_ = std::max(0.0f, s.pitch);
        p.list.push_back(&s);
    }
    // Still parked: unheard, and nothing changed that the clock would not account for.
    static bool StaysParked(const AudioSource& s, const AudioListenerState& listener) {
        return s.clipAsset_->path == s.clip && std::max(0.0f, s.pitch) == s.parkedPitch_ && !Audible(s, listener);
    }

    // An unheard player's movement is measured again from the frame it is heard (no jump in Doppler).
    static void Forget(AudioSource& s) {
        s.hasLastPosition_ = false;
        s.velocity_ = glm::vec3(0.0f);
    }

    // Advances one player by dt of game time. Clips started in this frame start counting next frame.
    static void Advance(AudioSource& s, float dt, uint64_t frame) {
        float rate = std::max(0.0f, s.pitch);
        if (s.playing_) {
            // A clip changed while playing stops it.
            if (!s.clipAsset_ || s.clipAsset_->path != s.clip) {
                // Ends the clip only; one-shots run on below.
                s.playing_ = false, s.time_ = 0.0f, s.voiceId_ = 0;
            } else if (!s.paused_ && s.startFrame_ != frame) {
                float len = s.clipAsset_->length();
                s.time_ += dt * rate;
                // On a 2 s clip at 1.9 s, a dt of 0.05 at pitch 4 reaches 2.1: a loop goes on at
                // 0.1, any other clip ends.
                if (s.time_ >= len) {
                    if (s.loop && len > 0.0f) {
                        s.time_ = std::fmod(s.time_, len);
                    } else {
                        s.playing_ = false, s.time_ = 0.0f, s.voiceId_ = 0;
                    }
                }
            }
        }
        if (!s.paused_) {
            // One-shots run at the player's pitch and share its pause.
            for (auto& o : s.oneShots_)
                if (o.startFrame != frame) o.time += dt * rate;
            s.oneShots_.erase(std::remove_if(s.oneShots_.begin(), s.oneShots_.end(),
                                             [](const AudioOneShot& o) { return o.time >= o.clip->length(); }),
                              s.oneShots_.end());
        }
    }

    // Fills in what the clip and the one-shots of a player have in common; Collect adds the id,
    // clip and time.
    static AudioVoice Voice(AudioSource& s, glm::vec3 position, float gain) {
        AudioVoice v;
        v.source = &s;
        v.paused = s.paused_;
        v.gain = gain;
        v.pitch = std::max(0.0f, s.pitch);
        v.spatialBlend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
        v.rolloffMode = s.rolloffMode;
        v.minDistance = s.minDistance;
        v.maxDistance = s.maxDistance;
        v.dopplerLevel = s.dopplerLevel;
        v.position = position;
        v.velocity = s.velocity_;
        return v;
    }

    static void Collect(AudioSource& s, glm::vec3 position, std::vector<AudioVoice>& out) {
        float gain = s.EffectiveGain();
        if (s.playing_ && s.clipAsset_) {
            AudioVoice v = Voice(s, position, gain);
            v.id = s.voiceId_;
            v.clip = s.clipAsset_.get();
            v.loop = s.loop;
            v.time = s.time_;
            v.seekVersion = s.seekVersion_;
            out.push_back(v);
        }
        for (auto& o : s.oneShots_) {
            // A negative scale counts as 0, but one above 1 is let through and can lift the gain
            // past 1.
            AudioVoice v = Voice(s, position, gain * std::max(0.0f, o.volumeScale));
            v.id = o.voiceId;
            v.clip = o.clip.get();
            v.oneShot = true;
            v.time = o.time;
            out.push_back(v);
        }
    }
};

namespace {

// Stands in while no backend is set, so Backend() never returns null.
class SilentBackend final : public AudioBackend {};

class AudioSystem final : public EngineSystem {
public:
    AudioSystem() { Engine::RegisterSystem(this, 900); }

    void AfterLateUpdate() override {
        float dt = Time::deltaTime();
        uint64_t frame = Time::frameCount();

        listener_ = {};
        listener_.volume = std::clamp(AudioListener::volume, 0.0f, 1.0f);
        for (AudioListener* l : AudioListener::All()) {
            glm::vec3 p = AudioSystemAccess::Track(*l, dt);
            if (l == AudioListener::Active()) {
                listener_.present = true;
                listener_.position = p;
                listener_.forward = l->transform().forward();
                listener_.up = l->transform().up();
                listener_.velocity = l->velocity();
            }
        }

        // Nobody hears a run without a sound device: every player is as far as can be (loops park).
        AudioListenerState ears = listener_;
        if (!Presentation::Heard()) ears.present = false;
        voices_.clear();
        // Straight over the live list: nothing in this loop runs game code or enables a player (the
        // backend, which may call into the scene, is called after it, with references in the voices).
        Parking& parking = Parked();
        parking.clock += dt;
        // Backwards, so that parking or resting a player (a swap-removal) moves only a player already seen.
        auto& live = LiveList<AudioSource>();
        for (size_t i = live.size(); i-- > 0;) {
            AudioSource* s = live[i];
            AudioSystemAccess::Advance(*s, dt, frame);
            if (!AudioSystemAccess::Sounding(*s)) {
                AudioSystemAccess::Rest(*s);
                continue;
            }
            // A player nobody can hear hands no voice over, and a looping one leaves this pass until it
            // may be heard again (its time runs on by the clock, so it comes back in step): far hums cost
            // a distance test now and then, not a voice every frame.
            if (!AudioSystemAccess::Audible(*s, ears)) {
                AudioSystemAccess::Forget(*s);
                if (AudioSystemAccess::CanPark(*s)) AudioSystemAccess::Park(*s);
                continue;
            }
            glm::vec3 p = AudioSystemAccess::Track(*s, dt);
            AudioSystemAccess::Collect(*s, p, voices_);
        }
        // A share of the parked players is looked at each frame; those that may be heard, or changed,
        // rejoin the pass. While nothing can hear, none is: a change is seen once something can.
        const size_t parked = parking.list.size();
        const size_t look = ears.present ? std::min(parked, (parked + kParkedRounds - 1) / kParkedRounds) : 0;
        waking_.clear();
        for (size_t k = 0; k < look; ++k) {
            AudioSource* s = parking.list[(parking.cursor + k) % parked];
            if (!AudioSystemAccess::StaysParked(*s, ears)) waking_.push_back(s);
        }
        parking.cursor = parked ? (parking.cursor + look) % parked : 0;
        for (AudioSource* s : waking_) AudioSystemAccess::Unpark(*s);

        AudioBackend* b = Backend();
        b->BeginFrame(listener_);
        // Each known voice remembers the frame it was last seen: one lookup a voice, no per-frame sets.
        for (const AudioVoice& v : voices_) {
            auto [it, isNew] = known_.try_emplace(v.id, frame);
            if (isNew) {
                b->VoiceStarted(v);
            } else {
                it->second = frame;
                b->VoiceUpdated(v);
            }
        }
        for (auto it = known_.begin(); it != known_.end();) {
            if (it->second == frame) {
                ++it;
                continue;
            }
            b->VoiceStopped(it->first);
            it = known_.erase(it);
        }
        b->EndFrame();
    }

    void Reset() override {
        // The backend is silenced before the ids are forgotten; once known_ is empty, no
        // VoiceStopped would follow for them.
        Backend()->StopAll();
        known_.clear();
        voices_.clear();
        listener_ = {};
    }

    AudioBackend* Backend() { return backend_ ? backend_ : &silent_; }
    void SetBackend(AudioBackend* b) {
        Backend()->StopAll();
        backend_ = b;
        Presentation::SetSoundDevicePresent(b != nullptr);
        known_.clear();  // everything starts again on the new backend
    }

    std::vector<AudioVoice> voices_;
    AudioListenerState listener_;

private:
    SilentBackend silent_;
    AudioBackend* backend_ = nullptr;
    std::unordered_map<uint64_t, uint64_t> known_;  // voice id -> frame last seen
    std::vector<AudioSource*> waking_;               // parked players rejoining this frame
};

AudioSystem& System() {
    static AudioSystem* s = new AudioSystem();  // registered for the process
    return *s;
}
// Creates the system during static initialisation, so it is registered even when nothing calls
// into the Audio namespace.
[[maybe_unused]] const bool g_audioSystemRegistered = (System(), true);

// The id counters are not set back, so ids stay unique across resets.
void ResetAudioStatics() { AudioListener::volume = 1.0f; }
VI_STATIC_RESET(ResetAudioStatics);

}  // namespace

namespace Audio {
void SetBackend(AudioBackend* backend) { System().SetBackend(backend); }
AudioBackend* Backend() { return System().Backend(); }
// Refers to the system's own list, which is refilled at each audio update and emptied by Reset.
const std::vector<AudioVoice>& Voices() { return System().voices_; }
const AudioListenerState& Listener() { return System().listener_; }
}  // namespace Audio

}  // namespace engine
