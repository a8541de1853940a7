/*
 * Checks how a particle system emits, ages, moves and ends its particles when the engine is driven
 * by hand in frames of a sixtieth of a second. Each test builds its systems through the fixture,
 * overrides a few settings, runs a number of frames and compares counts, clock and particle state
 * with values worked out from rate, lifetime and elapsed time. Settings go in before the first
 * frame, because a system starts playing as soon as it is added. The engine is global state, so it
 * is reset around each test and again between cases that share one test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Particles.h"
#include "platform/Presentation.h"

using namespace engine;

namespace {

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Frame(1.0 / 60.0);
    }
    // A system that emits `rate` particles a second that live `lifetime` seconds and stand still.
    static ParticleSystem* System(float rate, float lifetime, bool loop = true, float duration = 5.0f) {
        auto* go = GameObject::Create("Particles");
        auto* ps = go->AddComponent<ParticleSystem>();  // plays at once (playOnAwake)
        ps->emission.rateOverTime = rate;
        ps->startLifetime = lifetime;
        ps->startSpeed = 0.0f;
        ps->loop = loop;
        ps->duration = duration;
        // Set far above the counts used here (at most about 1500), so that the cap never hides a
        // wrong emission count.
        ps->maxParticles = 100000;
        return ps;
    }
};

TEST_F(ParticlesTest, RateTimesTimeGivesTheCount) {
    struct Case {
        float rate;
        int frames;
        int expected;
    };
    // Expected is rate × frames / 60: 750 a second for 120 frames gives 1500, and 33 for 30 frames
    // gives 16.5, written as 16. At 1 a second, 59 frames fall just short of the first particle.
    const Case cases[] = {
        {10.0f, 60, 10}, {750.0f, 120, 1500}, {33.0f, 30, 16}, {1.0f, 59, 0}, {0.0f, 600, 0},
        {10.0f, 600, 100},  // across loop cycles (duration 5)
    };
    for (const Case& c : cases) {
        Engine::Reset();
        // With a life of 1000 s nothing dies during a case, so the live count equals the number
        // emitted.
        ParticleSystem* ps = System(c.rate, 1000.0f);
        Step(c.frames);
        // One particle of slack covers the fraction left over at the end and rounding in the
        // summed frame times.
        EXPECT_NEAR(ps->particleCount(), c.expected, 1) << "rate " << c.rate << " frames " << c.frames;
    }

    // The rate can change while it plays (the rain's intensity).
    Engine::Reset();
    ParticleSystem* rain = System(0.0f, 1000.0f);
    Step(60);
    EXPECT_EQ(rain->particleCount(), 0);
    rain->emission.rateOverTime = 120.0f;
    Step(30);
    EXPECT_NEAR(rain->particleCount(), 60, 1);
}

TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem* ps = System(0.0f, 1.0f);
    // With a rate of 0 the burst at time 0 is the one source, so all 20 particles share one age.
    ps->emission.bursts.push_back({0.0f, 20, 1, 0.01f, 1.0f});
    Step(30);
    ASSERT_EQ(ps->particleCount(), 20);
    for (const Particle& p : ps->particles()) EXPECT_NEAR(p.age, 0.5f, 1e-3);
    // 66 frames in all are 1.1 s, past the 1 s lifetime but well before the 5 s cycle ends and the
    // burst comes round again.
    Step(36);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());  // a looping system goes on
}

TEST_F(ParticlesTest, StopEndsEmissionAndLetsLiveParticlesDie) {
    ParticleSystem* ps = System(100.0f, 1.0f);
    Step(60);
    int live = ps->particleCount();
    EXPECT_NEAR(live, 100, 1);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_EQ(ps->time(), 0.0f);
    Step(30);  // the older half has died, nothing new
    EXPECT_NEAR(ps->particleCount(), 50, 1);
    Step(31);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    Step(30);
    EXPECT_NEAR(ps->particleCount(), 50, 1);
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesTest, ClearEmptiesAndPlaybackGoesOn) {
    ParticleSystem* ps = System(60.0f, 10.0f);
    Step(30);
    // Clear removes the particles but leaves clock and emission alone, so half a second later
    // there are 30 new ones and the time reads 1 s.
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
    Step(30);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    EXPECT_NEAR(ps->time(), 1.0f, 1e-3);
}

TEST_F(ParticlesTest, PauseFreezesTimeAndParticles) {
    ParticleSystem* ps = System(60.0f, 10.0f);
    ps->startSpeed = 2.0f;
    Step(30);
    ps->Pause();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isPaused());
    std::vector<Particle> before = ps->particles();
    float t = ps->time();
    Step(60);
    EXPECT_EQ(ps->time(), t);
    ASSERT_EQ(ps->particles().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(ps->particles()[i].age, before[i].age);
        EXPECT_EQ(ps->particles()[i].position, before[i].position);
    }
    ps->Play();  // resumes where it was
    // 30 frames before the pause and 30 after it make 1 s and 60 particles; the 60 paused frames
    // add nothing to either.
    Step(30);
    EXPECT_NEAR(ps->time(), 1.0f, 1e-3);
    EXPECT_NEAR(ps->particleCount(), 60, 1);
}

TEST_F(ParticlesTest, NonLoopingSystemEndsAfterItsLastParticle) {
    // Emission runs for 1 s and each particle lives 0.5 s, so the last ones die at about 1.5 s.
    ParticleSystem* ps = System(10.0f, 0.5f, false, 1.0f);
    Step(72);  // 1.2 s: emission is over, the last particles live on
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_GT(ps->particleCount(), 0);
    // The clock holds at the duration while the last particles live out their time, and the system
    // still counts as playing.
    EXPECT_NEAR(ps->time(), 1.0f, 1e-5);
    Step(30);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();  // plays again from the start
    Step(30);
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_NEAR(ps->particleCount(), 5, 1);
}

TEST_F(ParticlesTest, SameSeedSameParticles) {
    // The systems differ in nothing but the seed. Speed, lifetime and direction are drawn at
    // random, so the draws have to follow from the seed for a and b to agree.
    auto make = [](int seed) {
        ParticleSystem* ps = System(200.0f, 3.0f);
        ps->randomSeed = seed;
        ps->startSpeed = ParticleRange(1.0f, 4.0f);
        ps->startLifetime = ParticleRange(1.0f, 3.0f);
        ps->shape.shapeType = ParticleShapeType::Sphere;
        ps->gravityModifier = 0.5f;
        return ps;
    };
    ParticleSystem* a = make(7);
    ParticleSystem* b = make(7);
    ParticleSystem* c = make(8);
    // At 1.5 s some particles with short lives have died, so matching by index also checks that
    // both systems remove particles in the same way.
    Step(90);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    // A different count is already proof that seed 8 took another course; otherwise one differing
    // position is enough.
    bool cDiffers = a->particleCount() != c->particleCount();
    for (int i = 0; i < a->particleCount(); ++i) {
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
        EXPECT_EQ(a->particles()[i].lifetime, b->particles()[i].lifetime);
        if (i < c->particleCount() && a->particles()[i].position != c->particles()[i].position) cDiffers = true;
    }
    EXPECT_TRUE(cDiffers);
}

TEST_F(ParticlesTest, ShapesPlaceAndAimParticles) {
    struct Case {
        ParticleShapeType type;
        float radius, thickness, angle;
        glm::vec3 box;
    };
    const Case cases[] = {
        {ParticleShapeType::Sphere, 2.0f, 0.0f, 0.0f, {}},         // on the surface, flying outwards
        {ParticleShapeType::Sphere, 2.0f, 1.0f, 0.0f, {}},         // inside
        {ParticleShapeType::Cone, 0.0f, 1.0f, 0.0f, {}},           // a straight jet along +Z
        {ParticleShapeType::Cone, 1.5f, 1.0f, 30.0f, {}},          // base disc, spread up to 30°
        {ParticleShapeType::Box, 0.0f, 1.0f, 0.0f, {4.0f, 2.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        ParticleSystem* ps = System(0.0f, 10.0f);
        ps->startSpeed = 3.0f;
        ps->shape.shapeType = c.type;
        ps->shape.radius = c.radius;
        ps->shape.radiusThickness = c.thickness;
        ps->shape.angle = c.angle;
        ps->shape.boxSize = c.box;
        // Emit places the particles at once and no frame follows, so positions and velocities are
        // those given at birth.
        ps->Emit(200);
        ASSERT_EQ(ps->particleCount(), 200);
        for (const Particle& p : ps->particles()) {
            float speed = glm::length(p.velocity);
            ASSERT_NEAR(speed, 3.0f, 1e-4);
            glm::vec3 dir = p.velocity / speed;
            switch (c.type) {
                case ParticleShapeType::Sphere:
                    if (c.thickness == 0.0f) {
                        EXPECT_NEAR(glm::length(p.position), c.radius, 1e-4);
                    } else {
                        EXPECT_LE(glm::length(p.position), c.radius + 1e-4);
                    }
                    // A particle close to the centre has no dependable outward direction, and
                    // normalizing a zero vector gives no usable result.
                    if (glm::length(p.position) > 1e-3) {
                        EXPECT_NEAR(glm::dot(dir, glm::normalize(p.position)), 1.0f, 1e-4);
                    }
                    break;
                case ParticleShapeType::Cone:
                    EXPECT_NEAR(p.position.z, 0.0f, 1e-5);
                    EXPECT_LE(glm::length(glm::vec2(p.position)), c.radius + 1e-4);
                    // dir.z is the cosine of the angle to +Z: a 30° cone demands at least 0.866,
                    // and an angle of 0 a straight jet.
                    EXPECT_GE(dir.z, std::cos(glm::radians(c.angle)) - 1e-4);
                    break;
                case ParticleShapeType::Box:
                    // boxSize holds full edge lengths, so positions reach half of it each way: 2,
                    // 1 and 0.5 here.
                    EXPECT_TRUE(glm::all(glm::lessThanEqual(glm::abs(p.position), c.box * 0.5f + 1e-4f)));
                    EXPECT_EQ(dir, glm::vec3(0.0f, 0.0f, 1.0f));
                    break;
            }
        }
    }
}

TEST_F(ParticlesTest, SimulationSpaceAndGravity) {
    // Two jets pointing up (+Z turned to +Y), one keeping its particles in world space.
    ParticleSystem* local = System(0.0f, 10.0f);
    ParticleSystem* world = System(0.0f, 10.0f);
    world->simulationSpace = ParticleSimulationSpace::World;
    for (ParticleSystem* ps : {local, world}) {
        ps->shape.radius = 0.0f;
        ps->shape.angle = 0.0f;
        ps->startSpeed = 2.0f;
        ps->gravityModifier = 1.0f;
        ps->transform().SetPosition(glm::vec3(5.0f, 0.0f, 0.0f));
        ps->transform().SetEulerAngles(glm::vec3(-90.0f, 0.0f, 0.0f));
        ps->Emit(1);
    }
    Step(30);
    for (ParticleSystem* ps : {local, world}) {
        // particleToWorld brings both kinds into world coordinates, so one expectation serves for
        // both. It also shows that gravity pulls along world down, although the objects are
        // turned.
        glm::vec3 at = glm::vec3(ps->particleToWorld() * glm::vec4(ps->particles()[0].position, 1.0f));
        // Straight up at 2 m/s against gravity for 0.5 s (integrated per frame: within a frame's step).
        EXPECT_NEAR(at.x, 5.0f, 1e-4);
        // 1.0 − 1.226 = −0.226. Stepping at 1/60 s can be off by about ½ · 9.81 · 0.5 / 60 =
        // 0.041, which the tolerance covers.
        EXPECT_NEAR(at.y, 2.0f * 0.5f - 0.5f * 9.81f * 0.25f, 0.05f);
    }
    // Moving the objects carries local particles along and leaves world ones where they are.
    local->transform().SetPosition(glm::vec3(0.0f));
    world->transform().SetPosition(glm::vec3(0.0f));
    glm::vec3 l = glm::vec3(local->particleToWorld() * glm::vec4(local->particles()[0].position, 1.0f));
    glm::vec3 w = glm::vec3(world->particleToWorld() * glm::vec4(world->particles()[0].position, 1.0f));
    EXPECT_NEAR(l.x, 0.0f, 1e-4);
    EXPECT_NEAR(w.x, 5.0f, 1e-4);
}

TEST_F(ParticlesTest, SettingTheTimeSeeksAndPlayContinuesFromThere) {
    // Stars: one burst at the start that lives the whole minute; 30 s in, they are all there.
    ParticleSystem* stars = System(0.0f, 59.0f, false, 59.0f);
    stars->emission.bursts.push_back({0.0f, 50, 1, 0.01f, 1.0f});
    stars->colorOverLifetime.enabled = true;
    stars->colorOverLifetime.start = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    stars->colorOverLifetime.end = glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);
    stars->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    // Seeking fills in the particles that would exist at that time, but leaves the system stopped.
    stars->SetTime(29.5f);
    EXPECT_TRUE(stars->isStopped());
    EXPECT_NEAR(stars->time(), 29.5f, 1e-4);
    ASSERT_EQ(stars->particleCount(), 50);
    stars->Play();
    Step(30);
    EXPECT_NEAR(stars->time(), 30.0f, 1e-3);
    EXPECT_EQ(stars->particleCount(), 50);  // no second burst
    EXPECT_NEAR(stars->particles()[0].age, 30.0f, 1e-3);
    // Alpha runs linearly from 0 to 1 over the 59 s life, so at age 30 it is about 0.508.
    EXPECT_NEAR(stars->particles()[0].color.w, 30.0f / 59.0f, 1e-3);
}

TEST_F(ParticlesTest, ChildrenFollowPlayStopAndTheCap) {
    ParticleSystem* parent = System(50.0f, 10.0f);
    auto* childObject = GameObject::Create("Sparks", &parent->transform());
    auto* child = childObject->AddComponent<ParticleSystem>();
    child->emission.rateOverTime = 600.0f;
    // 600 a second would give 300 in half a second, so the cap decides the count.
    child->maxParticles = 20;
    Step(30);
    EXPECT_EQ(child->particleCount(), 20);  // capped
    parent->Stop();
    EXPECT_FALSE(child->isPlaying());
    // Stop above took the child along by default; false limits Play to the parent.
    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    childObject->SetActive(false);  // switched off: stops and clears
    EXPECT_EQ(child->particleCount(), 0);
}

// Nothing drawn: a looping system falls asleep (the frame loop no longer visits it) and owes the time;
// whatever reads or changes it wakes it with the particles a system simulated every frame would have.
TEST_F(ParticlesTest, UnseenSystemsSleepAndWakeWithTheSameParticles) {
    struct Snapshot {
        std::vector<Particle> smoke;
        int burst = 0;
        bool burstPlaying = false;
        float pausedTime = 0.0f;
    };
    auto run = [&](bool savings) {
        Engine::Reset();
        Presentation::SetSavings(savings);
        ParticleSystem* smoke = System(40.0f, 1.5f);
        smoke->randomSeed = 3;
        smoke->startSpeed = ParticleRange(0.5f, 2.0f);
        smoke->shape.shapeType = ParticleShapeType::Cone;
        ParticleSystem* burst = System(30.0f, 0.4f, false, 2.0f);  // ends by itself: awake until it has
        ParticleSystem* paused = System(10.0f, 5.0f);
        Step(20);
        paused->Pause();
        Step(50);
        Snapshot s;
        // These checks come before the reads of particles and state below, since a read would wake
        // a sleeping system and work off what it owes.
        if (savings) {
            const auto& awake = ParticleSystem::AllAwake();
            EXPECT_EQ(std::count(awake.begin(), awake.end(), smoke), 0);
            EXPECT_EQ(std::count(awake.begin(), awake.end(), paused), 0);
            EXPECT_EQ(std::count(awake.begin(), awake.end(), burst), 1);
            EXPECT_NEAR(smoke->owedSeconds(), 70.0 / 60.0, 1e-6);  // never simulated since it started
            EXPECT_EQ(paused->owedSeconds(), 0.0);  // its first 20 frames were worked off by the pause
        }
        s.burstPlaying = burst->isPlaying();
        s.burst = burst->particleCount();
        s.pausedTime = paused->time();
        // Stopped while asleep: the owed time is worked off first, then the particles die out unseen.
        smoke->Stop();
        // Half a second after the stop, particles younger than the 1.5 s lifetime remain, so there
        // is something to compare.
        Step(30);
        s.smoke = smoke->particles();
        // Switched back on after either run, so that tests that follow do not inherit the setting
        // of the first one.
        Presentation::SetSavings(true);
        return s;
    };
    const Snapshot every = run(false), sleeping = run(true);
    EXPECT_EQ(sleeping.burstPlaying, every.burstPlaying);
    EXPECT_EQ(sleeping.burst, every.burst);
    EXPECT_FLOAT_EQ(sleeping.pausedTime, every.pausedTime);
    ASSERT_EQ(sleeping.smoke.size(), every.smoke.size());
    ASSERT_FALSE(every.smoke.empty());
    for (size_t i = 0; i < every.smoke.size(); ++i) {
        EXPECT_NEAR(sleeping.smoke[i].age, every.smoke[i].age, 1e-4f) << i;
        EXPECT_NEAR(glm::distance(sleeping.smoke[i].position, every.smoke[i].position), 0.0f, 1e-3f) << i;
    }
}

}  // namespace
