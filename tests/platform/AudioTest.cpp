/*
 * Exercises the engine's audio on clips built in memory: how loud a player is to the listener, how
 * its playback time moves, how clips load and decode, and which voices reach the backend. A
 * typical test registers a clip, creates players and perhaps a listener, runs frames of 1/60 s and
 * compares times, gains or voices with values worked out by hand. The listener volume and the
 * current backend are shared by the whole engine, so the fixture resets the engine around each
 * test, and a test that installs a local backend removes it itself. One test reads the game's real
 * sound assets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/AudioBackend.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Resets the engine on both sides of a test, because players, the listener volume and the record
// of clips already reported missing would otherwise carry over. Errors are captured for the
// fixture's whole life, so a test can also assert that none was logged.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
    }
    void TearDown() override {
        Engine::Reset();
    }
    // Expected times in the tests follow from the frame count: 30 frames are 0.5 s and 6 frames
    // are 0.1 s, multiplied by the player's pitch.
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Frame(1.0 / 60.0);
    }
    // A registered in-memory clip of `seconds` at 1000 Hz (exact lengths).
    static std::shared_ptr<AudioClip> Clip(const std::string& path, float seconds) {
        // At 1000 Hz one sample lasts a millisecond, so 0.05 s becomes 50 samples. Registering the
        // clip lets a player find it by its path with no file behind it.
        auto c = AudioClip::Create(path, 1, 1000, std::vector<int16_t>(static_cast<size_t>(seconds * 1000.0f), 1000));
        AudioClip::Register(c);
        return c;
    }
    // The default position is the origin, so a player placed at (0, 0, z) is exactly z away.
    static AudioListener* Listener(glm::vec3 at = glm::vec3(0.0f)) {
        auto* go = GameObject::Create("Listener");
        go->transform().SetPosition(at);
        return go->AddComponent<AudioListener>();
    }
    static AudioSource* Source(const std::string& clip, glm::vec3 at = glm::vec3(0.0f)) {
        auto* go = GameObject::Create("Speaker");
        go->transform().SetPosition(at);
        auto* s = go->AddComponent<AudioSource>();
        // Set after the component is added, so it wakes without a clip: play on awake starts
        // nothing and the play count is still 0 when the test takes over.
        s->clip = clip;
        return s;
    }
    LogCapture log_{LogLevel::Error};
    // Refers into log_ and must stay declared after it, since members are initialised in
    // declaration order.
    std::vector<std::string>& errors = log_.lines;
};

// Linear gain is 1 - (distance - min) / (max - min), held between 0 and 1: at 20 between 10 and 50
// it is 1 - 10/40 = 0.75. Logarithmic gain is min / distance with the distance held between min
// and max: 2/4 = 0.5 at 4, and at 100 with a maximum of 10 it stays at 2/10 = 0.2, so it does not
// reach silence.
TEST_F(AudioTest, RolloffCurves) {
    struct Case {
        AudioRolloffMode mode;
        float distance, min, max, gain;
    };
    const Case cases[] = {
        {AudioRolloffMode::Linear, 0.0f, 10.0f, 50.0f, 1.0f},    // inside the minimum distance
        {AudioRolloffMode::Linear, 10.0f, 10.0f, 50.0f, 1.0f},   // at it
        {AudioRolloffMode::Linear, 20.0f, 10.0f, 50.0f, 0.75f},  // a quarter of the way
        {AudioRolloffMode::Linear, 30.0f, 10.0f, 50.0f, 0.5f},
        {AudioRolloffMode::Linear, 50.0f, 10.0f, 50.0f, 0.0f},   // at the maximum distance
        {AudioRolloffMode::Linear, 400.0f, 10.0f, 50.0f, 0.0f},  // beyond it
        {AudioRolloffMode::Linear, 125.0f, 0.0f, 250.0f, 0.5f},  // the explosion's settings
        {AudioRolloffMode::Logarithmic, 0.5f, 1.0f, 500.0f, 1.0f},
        {AudioRolloffMode::Logarithmic, 4.0f, 2.0f, 500.0f, 0.5f},
        {AudioRolloffMode::Logarithmic, 100.0f, 2.0f, 10.0f, 0.2f},  // no further fall beyond the maximum
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AudioSource::Attenuation(c.mode, c.distance, c.min, c.max), c.gain, 1e-5)
            << "mode " << static_cast<int>(c.mode) << " at " << c.distance;
}

// The gain is volume times listener volume times a mix of 1 and the attenuation, weighted by
// spatialBlend; mute makes it 0. At distance 30 the attenuation is 0.5, so a blend of 0.5 gives
// 0.5 * 1 + 0.5 * 0.5 = 0.75.
TEST_F(AudioTest, EffectiveGainBlendsDistanceVolumeAndListener) {
    struct Case {
        float distance, spatialBlend, volume, listenerVolume;
        bool mute;
        float gain;
    };
    // Linear roll-off from 10 to 50.
    const Case cases[] = {
        {5.0f, 1.0f, 1.0f, 1.0f, false, 1.0f},      // 3D, inside the minimum distance
        {30.0f, 1.0f, 1.0f, 1.0f, false, 0.5f},     // 3D, half way
        {60.0f, 1.0f, 1.0f, 1.0f, false, 0.0f},     // 3D, beyond the maximum
        {1000.0f, 0.0f, 1.0f, 1.0f, false, 1.0f},   // 2D ignores distance
        {30.0f, 0.5f, 1.0f, 1.0f, false, 0.75f},    // half 2D, half 3D at 0.5
        {30.0f, 1.0f, 0.4f, 1.0f, false, 0.2f},     // own volume
        {5.0f, 0.0f, 0.8f, 0.5f, false, 0.4f},      // listener volume scales everything
        {5.0f, 0.0f, 1.0f, 1.0f, true, 0.0f},       // muted
    };
    Listener(glm::vec3(0.0f, 2.0f, 0.0f));
    for (const Case& c : cases) {
        AudioListener::volume = c.listenerVolume;
        // Listener and player share the height 2, which leaves z as the whole distance. A clip is
        // not needed, since the gain does not depend on one.
        AudioSource* s = Source("", glm::vec3(0.0f, 2.0f, c.distance));
        s->spatialBlend = c.spatialBlend;
        s->rolloffMode = AudioRolloffMode::Linear;
        s->minDistance = 10.0f;
        s->maxDistance = 50.0f;
        s->volume = c.volume;
        s->mute = c.mute;
        EXPECT_NEAR(s->EffectiveGain(), c.gain, 1e-5) << "distance " << c.distance << " blend " << c.spatialBlend;
    }
}

TEST_F(AudioTest, NothingIsHeardWithoutAListenerAndResetRestoresItsVolume) {
    AudioSource* s = Source("");
    EXPECT_EQ(s->EffectiveGain(), 0.0f);
    AudioListener* l = Listener();
    EXPECT_EQ(s->EffectiveGain(), 1.0f);
    // A listener on an inactive object counts as no listener, so the gain must drop to 0 and not
    // keep its last value.
    l->gameObject()->SetActive(false);
    EXPECT_EQ(s->EffectiveGain(), 0.0f);

    // The volume is static and belongs to no listener object, so the reset has to restore it
    // explicitly; otherwise 0.25 would scale the gains of whatever runs next.
    AudioListener::volume = 0.25f;
    Engine::Reset();
    EXPECT_EQ(AudioListener::volume, 1.0f);
}

TEST_F(AudioTest, PlaybackTimeFollowsGameTimeAndPitch) {
    struct Case {
        bool loop;
        float pitch;
        int frames;  // at 1/60 s
        bool playing;
        float time;
    };
    const Case cases[] = {
        {false, 1.0f, 30, true, 0.5f},
        {false, 2.0f, 15, true, 0.5f},
        {false, 1.0f, 70, false, 0.0f},   // stops at the end, time back to 0
        {true, 1.0f, 75, true, 0.25f},    // wraps
        {true, 0.5f, 150, true, 0.25f},   // 1.25 s of clip
        {false, 0.0f, 120, true, 0.0f},   // pitch 0 holds it
    };
    for (const Case& c : cases) {
        // Starts each case afresh, which is why the clip is registered again inside the loop.
        Engine::Reset();
        Clip("Test/OneSecond", 1.0f);
        AudioSource* s = Source("Test/OneSecond");
        s->loop = c.loop;
        s->pitch = c.pitch;
        s->Play();
        Step(c.frames);
        EXPECT_EQ(s->isPlaying(), c.playing) << "loop " << c.loop << " pitch " << c.pitch << " frames " << c.frames;
        EXPECT_NEAR(s->time(), c.time, 1e-3) << "loop " << c.loop << " pitch " << c.pitch << " frames " << c.frames;
    }
}

// Frames spent paused do not count: 30 frames, 60 paused and 30 more give 1.0 s, not 2.0 s. Paused
// and stopped both report not playing; isPaused and the kept time tell them apart.
TEST_F(AudioTest, PauseHoldsTimeAndStopRewinds) {
    Clip("Test/Long", 10.0f);
    AudioSource* s = Source("Test/Long");
    s->Play();
    Step(30);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    Step(60);
    EXPECT_NEAR(s->time(), 0.5f, 1e-3);
    s->UnPause();
    Step(30);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 1.0f, 1e-3);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    s->Play();
    s->Play();  // restarts; every Play counts
    // One Play at the top and two after the Stop; UnPause resumes without adding to the count.
    EXPECT_EQ(s->playCount(), 3);
    Step(6);
    EXPECT_NEAR(s->time(), 0.1f, 1e-3);
}

// A clip started during a frame counts from the next frame, as a device would start it at that frame's end.
class PlaysInUpdate : public Component {
    VI_COMPONENT(PlaysInUpdate)
public:
    AudioSource* source = nullptr;
    bool done = false;
    void Update() override {
        if (!done) source->Play();
        // Keeps it to a single start: playing again in each Update would restart the clip every
        // frame and hold its time at 0.
        done = true;
    }
};

TEST_F(AudioTest, ClipStartedInAFrameCountsFromTheNext) {
    Clip("Test/Long", 10.0f);
    AudioSource* s = Source("Test/Long");
    // The source has to be set before the first frame, because Update dereferences it unchecked.
    s->gameObject()->AddComponent<PlaysInUpdate>()->source = s;
    // Play runs inside this frame, so the frame's own 1/60 s must not be added. A Play between
    // frames differs: there the very next frame already counts.
    Step();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    Step(60);
    EXPECT_NEAR(s->time(), 1.0f, 1e-3);
}

// Disabling the component and deactivating its object both stop playback, and becoming active
// again starts the clip from playOnAwake alone, not because it was playing before.
TEST_F(AudioTest, DisablingStopsAndPlayOnAwakeStartsOnEnable) {
    Clip("Test/Long", 10.0f);
    AudioSource* s = Source("Test/Long");
    EXPECT_FALSE(s->isPlaying());  // added without a clip: nothing started
    s->Play();
    Step(10);
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->Play();  // a disabled player plays nothing
    EXPECT_FALSE(s->isPlaying());
    s->SetEnabled(true);  // playOnAwake
    EXPECT_TRUE(s->isPlaying());
    // The three are the first Play, the Play refused while disabled, and the start on enabling: a
    // call counts even when nothing sounds.
    EXPECT_EQ(s->playCount(), 3);
    // With playOnAwake cleared while the object is inactive, activating it again must leave the
    // player silent.
    s->gameObject()->SetActive(false);
    s->playOnAwake = false;
    s->gameObject()->SetActive(true);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ChangingTheClipWhilePlayingStopsIt) {
    Clip("Test/A", 5.0f);
    Clip("Test/B", 5.0f);
    AudioSource* s = Source("Test/A");
    s->Play();
    Step(10);
    // Assigning the field does not stop anything by itself; the change is noticed in the next
    // frame, hence the Step before the check. The new clip then needs its own Play.
    s->clip = "Test/B";
    Step();
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_EQ(s->GetClip()->path, "Test/B");
    EXPECT_TRUE(s->isPlaying());
}

// The error must name the path and both extensions tried. Later attempts through Play and
// PlayOneShot stay quiet, so a missing sound used often does not flood the log.
TEST_F(AudioTest, MissingClipIsOneClearErrorAndNeverPlays) {
    EXPECT_EQ(AudioClip::Load("SFX/Nada/nothing"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("SFX/Nada/nothing"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(".ogg"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(".wav"), std::string::npos) << errors[0];

    AudioSource* s = Source("SFX/Nada/nothing");
    s->Play();
    s->PlayOneShot("SFX/Nada/nothing");
    Step(3);
    EXPECT_FALSE(s->isPlaying());
    // Play counts although its clip is missing; PlayOneShot does not count.
    EXPECT_EQ(s->playCount(), 1);
    EXPECT_EQ(errors.size(), 1u);  // reported once

    Engine::Reset();
    EXPECT_EQ(AudioClip::Load("SFX/Nada/nothing"), nullptr);
    EXPECT_EQ(errors.size(), 2u);  // a new run reports it again
    EXPECT_EQ(AudioClip::Load(""), nullptr);
    EXPECT_EQ(errors.size(), 2u);  // no clip is not an error
}

// Checks that the shipped sounds are present, mono at 22050 Hz, of the expected length and
// audible. A replaced asset with another length needs its number changed here.
TEST_F(AudioTest, GameSoundsLoadFromAssets) {
    struct Case {
        const char* path;
        float seconds;  // 0: only "some"
    };
    const Case cases[] = {
        {"SFX/Explosao/1", 1.6f},      {"SFX/Explosao/2", 1.9f},           {"SFX/Helicoptero/decola", 3.6f},
        {"SFX/Helicoptero/pousa", 9.6f}, {"SFX/UI/button", 0.0f},         {"SFX/UI/building", 0.0f},
        {"SFX/UI/money", 0.0f},         {"SFX/UI/levelup", 0.0f},          {"SFX/UI/notification", 0.0f},
        {"SFX/Ambient/rain", 0.0f},     {"SFX/Ambient/birds", 0.0f},       {"SFX/Ambient/crickets", 0.0f},
        {"SFX/Loop/electric_hum", 0.0f}, {"SFX/Loop/alarm", 0.0f},
        {"SFX/Trovao/1", 4.5f},         {"SFX/Trovao/2", 5.5f},            {"SFX/Raio/1", 4.0f},
        {"SFX/Raio/2", 4.8f},
    };
    for (const Case& c : cases) {
        auto clip = AudioClip::Load(c.path);
        ASSERT_NE(clip, nullptr) << c.path;
        EXPECT_EQ(clip->channels, 1) << c.path;
        EXPECT_EQ(clip->sampleRate, 22050) << c.path;
        if (c.seconds > 0.0f) {
            EXPECT_NEAR(clip->length(), c.seconds, 1e-3) << c.path;
        } else {
            EXPECT_GT(clip->length(), 0.04f) << c.path;
        }
        int peak = 0;
        // Widened to int before abs, because the magnitude of -32768 does not fit in 16 bits.
        for (int16_t v : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 8000) << c.path << " is (nearly) silent";
        // Compares pointers: the second load must return the same clip object, not an equal copy.
        EXPECT_EQ(AudioClip::Load(c.path), clip) << "cached";
    }
    EXPECT_EQ(AudioClip::Load("SFX/Explosao/1")->name, "1");
    EXPECT_TRUE(errors.empty());
}

// Builds a WAV file in memory, with the fields written low byte first. The block align and byte
// rate are derived from channels and bits: stereo at 16 bits gives 4 bytes per frame.
std::vector<uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data,
                         bool extensible = false) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    // Placeholder for the RIFF size, which is known only once the chunks are written; it is
    // patched at the end.
    u32(0);
    tag("WAVE");
    tag("LIST");  // an odd-sized chunk first: readers must skip its pad byte
    u32(3);
    b.insert(b.end(), {'a', 'b', 'c', 0});
    tag("fmt ");
    // The extensible header has the 16 basic bytes, a 2-byte extension size and the 22 bytes of
    // extension, 40 in all. Its format field then holds 0xFFFE, and the real format has to be read
    // from the start of the sub-format GUID.
    u32(extensible ? 40 : 16);
    u16(extensible ? 0xFFFE : static_cast<uint32_t>(format));
    u16(static_cast<uint32_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint32_t>(channels * bits / 8));
    u16(static_cast<uint32_t>(bits));
    if (extensible) {
        u16(22);
        u16(static_cast<uint32_t>(bits));
        u32(0);
        u16(static_cast<uint32_t>(format));  // sub-format GUID: the tag, then the fixed tail
        for (int i = 0; i < 14; ++i) b.push_back(0);
    }
    tag("data");
    u32(static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // The RIFF size leaves out the tag and the size field itself, which are the first 8 bytes.
    uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    return b;
}

std::vector<uint8_t> FloatBytes(std::initializer_list<float> fs) {
    // One copy into a buffer of the final size (GCC 12's -O2 misreads growing inserts as an overflow).
    std::vector<uint8_t> out(fs.size() * sizeof(float));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!out.empty()) std::memcpy(out.data(), fs.begin(), out.size());
    return out;
}

// Eight-bit samples are unsigned around 128: 255 becomes 127 * 256 = 32512 and 0 becomes -32768.
// Of 24 bits the upper 16 are kept, so 0x123456 gives 0x1234. Floats are held to -1..1 and scaled
// by 32767: 0.5 rounds to 16384, 2.0 gives 32767. The stereo data has five samples, so only two
// frames are whole.
TEST_F(AudioTest, WavFormatsDecodeTo16Bit) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int channels, rate;
        std::vector<int16_t> samples;
    };
    const Case cases[] = {
        {"pcm16", Wav(1, 1, 22050, 16, {0x00, 0x01, 0xFF, 0xFF}), 1, 22050, {256, -1}},
        {"pcm8", Wav(1, 1, 8000, 8, {128, 255, 0}), 1, 8000, {0, 32512, -32768}},
        {"pcm24", Wav(1, 1, 44100, 24, {0x56, 0x34, 0x12, 0x00, 0x00, 0x80}), 1, 44100, {0x1234, -32768}},
        {"float32", Wav(3, 1, 48000, 32, FloatBytes({0.5f, -1.0f, 2.0f})), 1, 48000, {16384, -32767, 32767}},
        {"stereo", Wav(1, 2, 22050, 16, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0}), 2, 22050, {1, 2, 3, 4}},  // a lone half frame is dropped
        {"extensible", Wav(1, 1, 22050, 16, {0x10, 0x00}, true), 1, 22050, {16}},
    };
    for (const Case& c : cases) {
        std::string why;
        auto clip = AudioClip::Decode(c.file.data(), c.file.size(), "Test/x", &why);
        ASSERT_NE(clip, nullptr) << c.what << ": " << why;
        EXPECT_EQ(clip->channels, c.channels) << c.what;
        EXPECT_EQ(clip->sampleRate, c.rate) << c.what;
        EXPECT_EQ(clip->samples, c.samples) << c.what;
    }
    const std::vector<uint8_t> bad[] = {
        {'n', 'o', 'p', 'e'},
        Wav(2, 1, 22050, 4, {1, 2, 3, 4}),           // ADPCM: not supported
        {'O', 'g', 'g', 'S', 0, 0, 0, 0, 1, 2, 3},   // a broken Ogg stream
    };
    // A refused file must give both a null clip and a reason, since the caller has nothing else to
    // report.
    for (const auto& b : bad) {
        std::string why;
        EXPECT_EQ(AudioClip::Decode(b.data(), b.size(), "Test/bad", &why), nullptr);
        EXPECT_FALSE(why.empty());
    }
}

// Stores copies of the voices, so a test can still compare a start with later updates after the
// engine has changed or dropped the voice.
struct RecordingBackend : AudioBackend {
    std::vector<AudioVoice> started, updated;
    std::vector<uint64_t> stopped;
    int frames = 0;
    void BeginFrame(const AudioListenerState&) override { ++frames; }
    void VoiceStarted(const AudioVoice& v) override { started.push_back(v); }
    void VoiceUpdated(const AudioVoice& v) override { updated.push_back(v); }
    void VoiceStopped(uint64_t id) override { stopped.push_back(id); }
};

// Follows a looping player and a one-shot from start to removal through the backend's calls. The
// player is 30 away on a linear roll-off from 10 to 50, so its gain is 0.5, and the one-shot at
// scale 0.5 gets 0.25.
TEST_F(AudioTest, BackendSeesVoicesStartUpdateAndStop) {
    RecordingBackend rec;
    Audio::SetBackend(&rec);
    Clip("Test/Long", 10.0f);
    Clip("Test/Short", 0.1f);
    Listener();
    AudioSource* s = Source("Test/Long", glm::vec3(0.0f, 0.0f, 30.0f));
    s->spatialBlend = 1.0f;
    s->rolloffMode = AudioRolloffMode::Linear;
    s->minDistance = 10.0f;
    s->maxDistance = 50.0f;
    s->loop = true;
    s->Play();
    s->PlayOneShot("Test/Short", 0.5f);
    Step();
    ASSERT_EQ(rec.started.size(), 2u);
    // The order in which the two voices are started in one frame is left open, so they are told
    // apart by the oneShot flag.
    const AudioVoice& main = rec.started[0].oneShot ? rec.started[1] : rec.started[0];
    const AudioVoice& shot = rec.started[0].oneShot ? rec.started[0] : rec.started[1];
    EXPECT_EQ(main.id, s->voiceId());
    EXPECT_EQ(main.clip, s->GetClip().get());
    EXPECT_TRUE(main.loop);
    EXPECT_NEAR(main.gain, 0.5f, 1e-5);
    EXPECT_EQ(main.position, glm::vec3(0.0f, 0.0f, 30.0f));
    EXPECT_NEAR(shot.gain, 0.25f, 1e-5);
    EXPECT_EQ(Audio::Voices().size(), 2u);

    Step(10);  // the one-shot (0.1 s) has ended; the loop goes on
    EXPECT_EQ(rec.stopped, std::vector<uint64_t>{shot.id});
    EXPECT_EQ(rec.updated.back().id, main.id);
    EXPECT_TRUE(s->isPlaying());

    // Moving the player: the voice follows and reports its speed.
    s->transform().SetPosition(glm::vec3(0.0f, 0.0f, 31.0f));
    // One unit moved in one frame of 1/60 s is a speed of 60, and at distance 31 the gain is 1 -
    // 21/40 = 19/40.
    Step();
    EXPECT_NEAR(rec.updated.back().velocity.z, 60.0f, 1e-2);
    EXPECT_NEAR(rec.updated.back().gain, 19.0f / 40.0f, 1e-5);

    // Copied out because main refers into rec.started, and the restart appends to that vector,
    // which may move its elements.
    uint64_t first = main.id;
    s->Play();  // restart: a new voice
    Step();
    EXPECT_EQ(rec.stopped.back(), first);
    EXPECT_EQ(rec.started.back().id, s->voiceId());
    EXPECT_NE(s->voiceId(), first);

    Destroy(s->gameObject());
    Step();
    Step();
    EXPECT_EQ(rec.stopped.back(), rec.started.back().id);
    EXPECT_TRUE(Audio::Voices().empty());
    // One BeginFrame for each frame stepped: 1 + 10 + 1 + 1 + 2 = 15, including the frames after
    // the last voice is gone.
    EXPECT_EQ(rec.frames, 15);
    Audio::SetBackend(nullptr);  // before the recorder goes
}

// A player nobody can hear hands the backend no voice, but its time runs on, so it is heard in step
// once it can be.
TEST_F(AudioTest, InaudiblePlayersHandOverNoVoiceAndComeBackInStep) {
    // Overrides VoiceStarted alone; the backend's other calls keep their base behaviour.
    struct Recorder final : AudioBackend {
        std::vector<AudioVoice> started;
        void VoiceStarted(const AudioVoice& v) override { started.push_back(v); }
    } rec;
    Audio::SetBackend(&rec);
    Clip("Test/Hum", 10.0f);
    AudioListener* listener = Listener();
    struct Case {
        const char* what;
        glm::vec3 at;
        bool mute;
        float listenerVolume;
        AudioRolloffMode mode;
        bool heard;
    };
    const Case cases[] = {
        {"inside the maximum distance", {0, 0, 49}, false, 1.0f, AudioRolloffMode::Linear, true},
        {"beyond the maximum distance", {0, 0, 51}, false, 1.0f, AudioRolloffMode::Linear, false},
        {"muted", {0, 0, 5}, true, 1.0f, AudioRolloffMode::Linear, false},
        {"listener at volume 0", {0, 0, 5}, false, 0.0f, AudioRolloffMode::Linear, false},
        {"logarithmic: heard at any distance", {0, 0, 400}, false, 1.0f, AudioRolloffMode::Logarithmic, true},
    };
    for (const Case& c : cases) {
        AudioListener::volume = c.listenerVolume;
        AudioSource* s = Source("Test/Hum", c.at);
        s->loop = true;
        s->spatialBlend = 1.0f;
        s->rolloffMode = c.mode;
        s->maxDistance = 50.0f;
        s->mute = c.mute;
        s->Play();
        Step(30);
        EXPECT_EQ(Audio::Voices().size(), c.heard ? 1u : 0u) << c.what;
        EXPECT_NEAR(s->time(), 30.0f / 60.0f, 1e-4) << c.what << ": the time runs all the same";
        if (!c.heard) {  // made audible: a voice starts where the clip has got to, at rest
            // Removes each possible cause of silence at once, so the same steps serve the
            // distance, mute and volume cases.
            s->mute = false;
            AudioListener::volume = 1.0f;
            s->transform().SetPosition(glm::vec3(0, 0, 10));
            // Drops voices recorded by earlier cases, so the loop below waits for this player's
            // own start.
            rec.started.clear();
            int frames = 0;
            while (rec.started.empty() && frames < 20) Step(), ++frames;
            ASSERT_EQ(rec.started.size(), 1u) << c.what;
            // A player out of the per-frame pass may be noticed a few frames late; this bounds the
            // delay.
            EXPECT_LE(frames, 10) << c.what << ": heard within a few frames";
            // Thirty frames have passed already, so a voice started in the first further frame
            // stands at 31/60 s and one started in the fourth at 34/60 s. The delay must not be
            // lost from the clip's time.
            EXPECT_NEAR(rec.started[0].time, (31.0f + static_cast<float>(frames - 1)) / 60.0f, 1e-4) << c.what;
            EXPECT_NEAR(s->time(), rec.started[0].time, 1e-4) << c.what;
            // The jump to z = 10 must not be read as motion: from 51 it would otherwise be a speed
            // of 41 * 60 = 2460.
            EXPECT_EQ(rec.started[0].velocity, glm::vec3(0.0f)) << c.what;
        }
        Destroy(s->gameObject());
        Step();
    }
    // A far loop, out of the per-frame pass: it still plays, wraps at the clip's end, stops, restarts
    // and goes away like any other.
    AudioSource* far = Source("Test/Hum", {0, 0, 500});
    far->loop = true;
    far->spatialBlend = 1.0f;
    far->rolloffMode = AudioRolloffMode::Linear;
    far->maxDistance = 50.0f;
    far->pitch = 2.0f;
    far->Play();
    // The clip time is 12.2 s, which wraps to 2.2 s. No voice exists to carry it, so the player
    // must keep the wrap itself.
    Step(61 * 6);  // 12.2 s of a 10 s clip at double speed
    EXPECT_TRUE(far->isPlaying());
    EXPECT_NEAR(far->time(), std::fmod(2.0f * 366.0f / 60.0f, 10.0f), 1e-3);
    // Checked without a frame in between: stopping and rewinding take effect at once even for a
    // player outside the pass.
    far->Stop();
    EXPECT_FALSE(far->isPlaying());
    EXPECT_EQ(far->time(), 0.0f);
    far->Play();
    Step(20);
    Destroy(far->gameObject());
    Step(20);
    EXPECT_TRUE(Audio::Voices().empty());

    // Without a listener nothing is heard.
    Destroy(listener->gameObject());
    AudioSource* s = Source("Test/Hum");
    s->loop = true;
    s->Play();
    Step(2);
    EXPECT_TRUE(Audio::Voices().empty());
    EXPECT_TRUE(s->isPlaying());
    // Its clip changed while nothing hears: stopped, as a player in the pass would be, also once heard.
    Clip("Test/Other", 10.0f);
    s->clip = "Test/Other";
    // Enough frames for a player outside the pass to be looked at again and its changed clip
    // noticed.
    Step(20);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    // A listener coming back must not revive the stopped player; it takes a new Play, which then
    // uses the new clip.
    Listener();
    Step(20);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(Audio::Voices().empty());
    s->Play();
    Step();
    EXPECT_TRUE(s->isPlaying());
    ASSERT_EQ(Audio::Voices().size(), 1u);
    EXPECT_EQ(Audio::Voices()[0].clip->path, "Test/Other");
    Audio::SetBackend(nullptr);
}

// A player that plays nothing (its clip played out) leaves the per-frame pass; whatever starts it again
// is heard from the next frame, its time counting as for any player (started between frames: from the
// next one on).
TEST_F(AudioTest, APlayerThatPlaysNothingRestsAndPlaysAgainWhenStarted) {
    RecordingBackend rec;
    Audio::SetBackend(&rec);
    Clip("Test/Blip", 0.05f);
    Clip("Test/Long", 10.0f);
    Listener();
    struct Case {
        const char* what;
        std::function<void(AudioSource*)> start;
        size_t voices;  // in the frame after
        bool playing;
    };
    // Four ways that must bring a resting player back, and two that must not: UnPause has no
    // paused playback to resume, and SetTime moves the position without starting anything.
    const Case cases[] = {
        {"Play", [](AudioSource* s) { s->Play(); }, 1, true},
        {"PlayOneShot", [](AudioSource* s) { s->PlayOneShot("Test/Long"); }, 1, true},
        {"enabled again (play on awake)", [](AudioSource* s) { s->SetEnabled(false), s->SetEnabled(true); }, 1, true},
        {"another clip, then Play", [](AudioSource* s) { s->clip = "Test/Long", s->Play(); }, 1, true},
        {"UnPause (nothing to go on with)", [](AudioSource* s) { s->Pause(), s->UnPause(); }, 0, false},
        {"SetTime", [](AudioSource* s) { s->SetTime(0.02f); }, 0, false},
    };
    for (const Case& c : cases) {
        AudioSource* s = Source("Test/Blip");
        s->Play();
        Step(10);  // the blip (3 frames) is over
        ASSERT_FALSE(s->isPlaying()) << c.what;
        ASSERT_TRUE(Audio::Voices().empty()) << c.what;
        // All() lists the players in the per-frame pass, so a finished one must be missing from
        // it.
        EXPECT_TRUE(std::find(AudioSource::All().begin(), AudioSource::All().end(), s) == AudioSource::All().end())
            << c.what << ": out of the pass";
        c.start(s);
        Step();
        EXPECT_EQ(Audio::Voices().size(), c.voices) << c.what;
        // The PlayOneShot case shows that isPlaying also covers one-shots, as the player's own
        // clip has ended.
        EXPECT_EQ(s->isPlaying(), c.playing) << c.what;
        Step(2);
        // With the Step above, three frames have run since the start, hence 3/60 s. Only the long
        // clip is checked: the blip lasts just those three frames.
        if (c.playing && s->clip == "Test/Long" && s->oneShots().empty()) EXPECT_NEAR(s->time(), 3.0f / 60.0f, 1e-4) << c.what;
        if (!s->oneShots().empty()) EXPECT_NEAR(s->oneShots()[0].time, 3.0f / 60.0f, 1e-4) << c.what;
        // Destroyed at once and not at a later point, so that a single frame is enough for its
        // voice to be gone.
        DestroyImmediate(s->gameObject());
        Step();
        EXPECT_TRUE(Audio::Voices().empty()) << c.what;
    }
    Audio::SetBackend(nullptr);  // before the recorder goes
}

}  // namespace
