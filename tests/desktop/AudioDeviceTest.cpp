// The OpenAL backend against the sound model, through OpenAL Soft's loopback device (it mixes on demand,
// no sound card needed): what is heard must match the model's gains and directions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Audio.h"
#include "platform/AudioBackend.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/desktop/AudioAL.h"

using namespace engine;
using namespace engine::desktop;

namespace {

struct Loudness {
    double left = 0.0, right = 0.0;
    double both() const { return std::sqrt((left * left + right * right) / 2.0); }
};

class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        if (!backend_.OpenLoopback(44100)) GTEST_SKIP() << "OpenAL Soft has no loopback device here";
        Audio::SetBackend(&backend_);
        // One second of a 440 Hz tone.
        std::vector<int16_t> samples(44100);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(12000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / 44100.0));
        clip_ = AudioClip::Create("Test/Tone", 1, 44100, std::move(samples));
        GameObject* ears = GameObject::Create("Listener");
        ears->AddComponent<AudioListener>();
    }
    void TearDown() override {
        Engine::Reset();
        Audio::SetBackend(nullptr);
        backend_.Close();
    }

    AudioSource* Source(glm::vec3 at, float spatialBlend, AudioRolloffMode mode) {
        GameObject* go = GameObject::Create("Source");
        go->transform().SetLocalPosition(at);
        auto* s = go->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->loop = true;
        s->spatialBlend = spatialBlend;
        s->rolloffMode = mode;
        s->minDistance = 1.0f;
        s->maxDistance = 100.0f;
        s->dopplerLevel = 0.0f;
        s->SetClip(clip_);
        s->Play();
        return s;
    }

    // Runs a frame (the model hands its voices to the device) and measures what the device mixes.
    Loudness Listen() {
        Engine::Frame(1.0 / 60.0);
        std::vector<int16_t> out(2 * 8192);
        backend_.RenderLoopback(out.data(), 2048);  // let the gain ramps settle
        backend_.RenderLoopback(out.data(), 8192);
        Loudness l;
        for (size_t i = 0; i < out.size(); i += 2) {
            l.left += static_cast<double>(out[i]) * out[i];
            l.right += static_cast<double>(out[i + 1]) * out[i + 1];
        }
        l.left = std::sqrt(l.left / 8192.0);
        l.right = std::sqrt(l.right / 8192.0);
        return l;
    }

    OpenALBackend backend_;
    std::shared_ptr<AudioClip> clip_;
};

TEST_F(AudioDevice, LinearRollOffIsHeardAsTheModelComputesIt) {
    // The same tone as a plain 2D sound gives the reference loudness.
    AudioSource* flat = Source({0, 0, 50}, 0.0f, AudioRolloffMode::Linear);
    const double reference = Listen().both();
    ASSERT_GT(reference, 100.0);
    Destroy(flat->gameObject());
    Engine::Frame(1.0 / 60.0);

    struct Case {
        float distance;
    } cases[] = {{10.0f}, {50.0f}, {90.0f}};
    for (const Case& c : cases) {
        AudioSource* s = Source({0, 0, c.distance}, 1.0f, AudioRolloffMode::Linear);
        const double heard = Listen().both();
        const float expected = AudioSource::Attenuation(AudioRolloffMode::Linear, c.distance, 1.0f, 100.0f);
        EXPECT_NEAR(heard / reference, expected, 0.05) << "at " << c.distance;
        Destroy(s->gameObject());
        Engine::Frame(1.0 / 60.0);
    }
    // Beyond the maximum distance nothing is heard.
    Source({0, 0, 150}, 1.0f, AudioRolloffMode::Linear);
    EXPECT_LT(Listen().both(), reference * 0.01);
}

TEST_F(AudioDevice, ASoundOnTheRightIsLouderOnTheRight) {
    // +X is the listener's right (the engine looks along +Z with +Y up).
    Source({20, 0, 0}, 1.0f, AudioRolloffMode::Logarithmic);
    Loudness l = Listen();
    EXPECT_GT(l.right, l.left * 1.5) << "left " << l.left << " right " << l.right;
}

TEST_F(AudioDevice, ListenerVolumeScalesEverything) {
    Source({0, 0, 5}, 1.0f, AudioRolloffMode::Linear);
    const double full = Listen().both();
    AudioListener::volume = 0.5f;
    const double half = Listen().both();
    EXPECT_NEAR(half / full, 0.5, 0.05);
}

}  // namespace
