// Particle systems: simulated by the engine, drawn by a backend from the flat particle array.
//
// The particle system runs once a frame after LateUpdate (so it sees the transforms of the frame),
// before sound and drawing: a system played during a frame already moves on by that frame's time.
// Simulation is deterministic: the same seed, settings and frame times give the same particles.
// Particles are only looks: a looping or stopped system that cannot be seen (the frame is not drawn, or it
// is out of the main camera's view; see platform/Presentation.h) sleeps and owes its time, worked off when
// it is seen again or its particles are read (the owed frames replayed, at most its longest lifetime of
// them: what was emitted before that is gone anyway). Its state (playing, stopped, paused) never
// depends on it; a non-looping system that plays is simulated every frame, as its end changes its state.
//
//   auto* rain = go->AddComponent<ParticleSystem>();   // plays at once (playOnAwake)
//   rain->emission.rateOverTime = 750.0f;             // can change while it plays
//   rain->Stop();                                     // no new drops; falling ones land
//
// Conventions: the Cone and Box shapes emit along the object's +Z axis; gravity is world −Y (9.81 m/s²)
// times gravityModifier. Colours are linear RGBA.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace engine {

class Material;

// A value drawn uniformly between min and max for each particle (a single number gives min = max).
struct ParticleRange {
    float min = 0.0f;
    float max = 0.0f;
    ParticleRange() = default;
    ParticleRange(float v) : min(v), max(v) {}  // NOLINT: implicit on purpose
    ParticleRange(float lo, float hi) : min(lo), max(hi) {}
    void Reflect(FieldVisitor& v) {
        v("min", min);
        v("max", max);
    }
};

// `count` particles at `time` seconds into each cycle, repeated `cycles` times every `interval`.
struct ParticleBurst {
    float time = 0.0f;
    int count = 30;
    int cycles = 1;
    float interval = 0.01f;
    float probability = 1.0f;  // chance that each repetition fires
    void Reflect(FieldVisitor& v) {
        v("time", time);
        v("count", count);
        v("cycles", cycles);
        v("interval", interval);
        v("probability", probability);
    }
};

struct ParticleEmission {
    bool enabled = true;
    float rateOverTime = 10.0f;  // particles per second
    std::vector<ParticleBurst> bursts;
    void Reflect(FieldVisitor& v) {
        v("enabled", enabled);
        v("rateOverTime", rateOverTime);
        v("bursts", bursts);
    }
};

enum class ParticleShapeType { Sphere = 0, Cone = 1, Box = 2 };
VI_ENUM_MEMBERS(ParticleShapeType, Sphere, Cone, Box);

struct ParticleShape {
    bool enabled = true;             // off: every particle starts at the origin and flies along +Z
    ParticleShapeType shapeType = ParticleShapeType::Cone;
    float radius = 1.0f;             // sphere radius; cone base radius
    float radiusThickness = 1.0f;    // 0 emits from the surface (sphere) or rim (cone), 1 from the volume
    float angle = 25.0f;             // cone half-angle in degrees
    glm::vec3 boxSize{1.0f};         // box: full size
    void Reflect(FieldVisitor& v) {
        v("enabled", enabled);
        v("shapeType", shapeType);
        v("radius", radius);
        v("radiusThickness", radiusThickness);
        v("angle", angle);
        v("boxSize", boxSize);
    }
};

// Colour and size multipliers that go linearly from `start` at birth to `end` at death.
struct ParticleColorOverLifetime {
    bool enabled = false;
    glm::vec4 start{1.0f};
    glm::vec4 end{1.0f};
    void Reflect(FieldVisitor& v) {
        v("enabled", enabled);
        v("start", start);
        v("end", end);
    }
};
struct ParticleSizeOverLifetime {
    bool enabled = false;
    float start = 1.0f;
    float end = 1.0f;
    void Reflect(FieldVisitor& v) {
        v("enabled", enabled);
        v("start", start);
        v("end", end);
    }
};

// Local: particles live in the object's space and move with it. World: once emitted they stay put.
enum class ParticleSimulationSpace { Local = 0, World = 1 };
VI_ENUM_MEMBERS(ParticleSimulationSpace, Local, World);
// What Stop does with live particles.
enum class ParticleStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

// One particle, in the system's simulation space (see ParticleSystem::particleToWorld).
struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec4 color{1.0f};       // current colour (start colour × colour over lifetime)
    float size = 1.0f;           // current size (start size × size over lifetime)
    float age = 0.0f;            // seconds since birth
    float lifetime = 1.0f;       // seconds it lives
    glm::vec4 startColor{1.0f};
    float startSize = 1.0f;
};

class ParticleSystem : public Component {
    VI_COMPONENT(ParticleSystem)
public:
    // Main settings.
    float duration = 5.0f;   // seconds of one cycle
    bool loop = true;
    bool playOnAwake = true; // plays whenever the object becomes active (with this component enabled)
    ParticleRange startLifetime{5.0f};
    ParticleRange startSpeed{5.0f};
    ParticleRange startSize{1.0f};
    glm::vec4 startColor{1.0f};
    float gravityModifier = 0.0f;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    int maxParticles = 1000;
    int randomSeed = 0;      // 0: derived from the object's identity (still deterministic in a run)

    ParticleEmission emission;
    ParticleShape shape;
    ParticleColorOverLifetime colorOverLifetime;
    ParticleSizeOverLifetime sizeOverLifetime;

    // Drawing (the backend's business): camera-facing quads of `size`, coloured, with this material
    // (none: unlit, additive-free white quads).
    std::shared_ptr<Material> material;

    // Playback. withChildren also applies to the particle systems of active descendants.
    // Play: a stopped system starts emitting from its playback time (0 unless SetTime moved it), keeping
    // any particles still dying from before; a paused one resumes; a non-looping one past its duration
    // starts again from 0; one that is emitting is left alone. A system on an inactive object or
    // disabled does not play.
    void Play(bool withChildren = true);
    // Stops emitting; time goes back to 0. StopEmitting lets live particles finish their lives;
    // StopEmittingAndClear removes them at once.
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    // Freezes the system (time and particles) until Play, which continues from there.
    void Pause(bool withChildren = true);
    // Removes every particle (playback goes on).
    void Clear(bool withChildren = true);
    // Emits count particles now (also when stopped).
    void Emit(int count);

    // Playing: emitting, or a non-looping system past its duration whose last particles still live.
    // False when stopped or paused.
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const { return state_ == State::Playing && emitting_; }
    // Particles alive, or still going to be emitted.
    bool IsAlive() const { return !particles_.empty() || isEmitting(); }

    // Playback time in seconds, 0 … duration (a looping system wraps).
    float time() const {
        CatchUp();
        return time_;
    }
    // Seeks: the particles become those of a fresh playback simulated from 0 to `seconds` (in steps of
    // at most 1/30 s, with the system's seed), whatever the state; the state itself does not change.
    void SetTime(float seconds);

    int particleCount() const {
        CatchUp();
        return static_cast<int>(particles_.size());
    }
    const std::vector<Particle>& particles() const {
        CatchUp();
        return particles_;
    }
    // Seconds of simulation owed while it could not be seen (0 while it is simulated every frame).
    double owedSeconds() const;
    // Maps particle positions to world space: the object's matrix for Local, identity for World.
    glm::mat4 particleToWorld() const;

    // Advances this system by dt seconds (the particle system calls it every frame for every live system
    // that can be seen, after working off what it owes).
    void Simulate(float dt);
    // The particle system's frame for this system: simulated when `seen` (or when its state depends on
    // it), else the time is owed.
    void Advance(float dt, bool seen);
    // Whether it can be seen by a camera at `viewProjection` (world to clip): the sphere its particles
    // can reach, around the object, touches the view.
    bool InView(const glm::mat4& viewProjection) const;

    // The particle system's frame for this system while nothing is drawn: like Advance(dt, false), but a
    // system that only owes time (looping, stopped with particles left, paused, done) goes to sleep and is
    // not visited again until something reads or changes it, or a frame is drawn; what it owes meanwhile
    // follows from the time that passed. The `loop` field of a sleeping system is read when it wakes.
    void AdvanceUnseen(float dt);
    // The systems not asleep: the ones an unseen frame visits.
    static const std::vector<ParticleSystem*>& AllAwake();

    // Every live system (enabled, on an active object), in no particular order.
    static const std::vector<ParticleSystem*>& All();

    ~ParticleSystem() override;
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    enum class State { Stopped, Playing, Paused };
    void PlayOne();
    void StopOne(ParticleStopBehavior behavior);
    void PauseOne();
    template <class F>
    void ForSelfAndChildren(bool withChildren, F&& f);
    void EmitAt(int count, float age, const glm::mat4& toWorld, glm::vec3 gravity);
    void Step(float dt);
    // Works off the owed time (a const reader may call it: particles are a cache of the playback).
    void CatchUp() const;
    void WorkOff();
    // Sleeping: off the awake list, owing (when `accrues`) the unseen time since it fell asleep.
    void Sleep(bool accrues);
    void Wake() const;
    glm::vec3 Gravity() const;
    uint64_t Seed() const;
    float Random01();

    std::vector<Particle> particles_;
    State state_ = State::Stopped;
    State pausedFrom_ = State::Stopped;
    bool emitting_ = false;
    float time_ = 0.0f;
    double emitAccumulator_ = 0.0;
    uint64_t rng_ = 0;
    int32_t liveIndex_ = -1;
    double owed_ = 0.0;      // seconds not simulated while unseen
    float owedStep_ = 0.0f;  // the last frame step owed: the replay goes in steps of it
    int32_t awakeIndex_ = -1;
    bool asleep_ = false;
    bool sleepAccrues_ = false;
    double sleptAt_ = 0.0;   // the unseen clock when it fell asleep
};

}  // namespace engine
