#include "platform/Particles.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/LiveList.h"
#include "platform/Render.h"
#include "platform/Presentation.h"
#include "platform/Time.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kMinDuration = 0.05f;   // a shorter cycle would spin the emission loop
constexpr float kSeekStep = 1.0f / 30.0f;

// The time of every frame in which nothing was drawn (sleeping systems owe their share of it), and the
// step of the last of them.
double g_unseenClock = 0.0;
float g_unseenStep = 0.0f;

std::vector<ParticleSystem*>& AwakeList() {
    static auto* list = new std::vector<ParticleSystem*>();  // never destroyed, like the live lists
    return *list;
}

// Scatters neighboring inputs, such as consecutive slot indices, over all 64 bits so that their
// sequences do not start alike.
uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Random draws (xorshift64*: small, fast, and the same on every platform)

uint64_t ParticleSystem::Seed() const {
    // Going through uint32_t keeps a negative seed from being sign-extended: -1 becomes
    // 4294967295. Seed 0 falls back to the slot index, so emitters alive together differ while
    // each one repeats its own sequence.
    uint64_t base = randomSeed != 0 ? static_cast<uint64_t>(static_cast<uint32_t>(randomSeed))
                                    : 0x5EED0000ull + SlotIndex();
    uint64_t s = SplitMix(base);
    // Xorshift never leaves state 0, and Random01 reads 0 as not yet seeded, so 0 must not be
    // returned.
    return s ? s : 1;
}

float ParticleSystem::Random01() {
    if (rng_ == 0) rng_ = Seed();
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    uint64_t r = rng_ * 0x2545F4914F6CDD1Dull;
    // The top 24 bits fit a float exactly, so the largest result is 1 - 2^-24 and rounding cannot
    // reach 1.
    return static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);  // [0, 1)
}

// ---------------------------------------------------------------------------------------------------
// Playback

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
    f(this);
    if (!withChildren) return;
    for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(false))
        if (p != this) f(p);
}

void ParticleSystem::PlayOne() {
    WorkOff();
    switch (state_) {
        case State::Paused:
            state_ = pausedFrom_;
            if (state_ == State::Playing) break;
            [[fallthrough]];
        case State::Stopped:
            state_ = State::Playing;
            emitting_ = true;
            break;
        case State::Playing:
            if (!emitting_) {  // a non-looping system that ran out: again from the start
                time_ = 0.0f;
                emitAccumulator_ = 0.0;
                emitting_ = true;
            }
            break;
    }
}

void ParticleSystem::StopOne(ParticleStopBehavior behavior) {
    Wake();
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) owed_ = 0.0;  // nothing of it would stay
    WorkOff();
    state_ = State::Stopped;
    emitting_ = false;
    time_ = 0.0f;
    emitAccumulator_ = 0.0;
    rng_ = 0;  // the next playback draws the same sequence again
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles_.clear();
}

void ParticleSystem::PauseOne() {
    if (state_ == State::Paused) return;
    WorkOff();
    pausedFrom_ = state_;
    state_ = State::Paused;
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem* p) {
        if (p->isActiveAndEnabled()) p->PlayOne();  // a switched-off system does not play
    });
}
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForSelfAndChildren(withChildren, [&](ParticleSystem* p) { p->StopOne(behavior); });
}
void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem* p) { p->PauseOne(); });
}
void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem* p) {
        p->WorkOff();
        p->particles_.clear();
    });
}

void ParticleSystem::Emit(int count) {
    WorkOff();
    EmitAt(count, 0.0f, transform().localToWorldMatrix(), Gravity());
}

void ParticleSystem::SetTime(float seconds) {
    Wake();
    State keepState = state_;
    State keepPausedFrom = pausedFrom_;
    float target = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    owed_ = 0.0;
    particles_.clear();
    rng_ = 0;
    time_ = 0.0f;
    emitAccumulator_ = 0.0;
    state_ = State::Playing;
    emitting_ = true;
    for (float done = 0.0f; done < target;) {
        float dt = std::min(kSeekStep, target - done);
        Step(dt);
        done += dt;
    }
    float cycle = std::max(duration, kMinDuration);
    bool finished = !loop && target >= cycle;
    time_ = loop ? std::fmod(target, cycle) : std::min(target, cycle);
    state_ = keepState;
    pausedFrom_ = keepPausedFrom;
    emitting_ = (state_ == State::Playing || (state_ == State::Paused && pausedFrom_ == State::Playing)) && !finished;
}

glm::mat4 ParticleSystem::particleToWorld() const {
    return simulationSpace == ParticleSimulationSpace::Local ? transform().localToWorldMatrix() : glm::mat4(1.0f);
}

// ---------------------------------------------------------------------------------------------------
// Simulation

glm::vec3 ParticleSystem::Gravity() const {
    glm::vec3 g(0.0f, -kGravity * gravityModifier, 0.0f);
    // Local particles are turned with the emitter when drawn, so gravity is turned the opposite
    // way to keep pointing down in the world.
    if (simulationSpace == ParticleSimulationSpace::Local && gravityModifier != 0.0f)
        g = glm::inverse(transform().rotation()) * g;
    return g;
}

void ParticleSystem::EmitAt(int count, float age, const glm::mat4& toWorld, glm::vec3 gravity) {
    const bool world = simulationSpace == ParticleSimulationSpace::World;
    const float thickness = std::clamp(shape.radiusThickness, 0.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
        // Every draw happens whether or not the particle survives, so the sequence does not depend on it.
        glm::vec3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
        // Three draws are made for every shape, even if unused, so changing the shape does not
        // shift the draws for lifetime, speed and size.
        float u1 = Random01(), u2 = Random01(), u3 = Random01();
        if (shape.enabled) {
            switch (shape.shapeType) {
                case ParticleShapeType::Sphere: {
                    float z = 2.0f * u1 - 1.0f;
                    float phi = glm::two_pi<float>() * u2;
                    float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
                    dir = glm::vec3(s * std::cos(phi), s * std::sin(phi), z);
                    float inner = std::pow(1.0f - thickness, 3.0f);
                    // The cube root spreads particles evenly by volume between an inner and the
                    // outer radius. Thickness 0.5 gives inner 0.125, so u3 = 0 lands at half the
                    // radius; thickness 0 leaves just the surface.
                    pos = dir * (shape.radius * std::cbrt(inner + (1.0f - inner) * u3));
                    break;
                }
                case ParticleShapeType::Cone: {
                    float phi = glm::two_pi<float>() * u1;
                    float inner = (1.0f - thickness) * (1.0f - thickness);
                    float rf = std::sqrt(inner + (1.0f - inner) * u2);  // fraction of the radius, area-uniform
                    // Tilt grows from the axis to the rim: with an angle of 30, a particle at half
                    // the radius leans 15 degrees. A cone of radius 0 has no rim, so u3 spreads
                    // the tilt instead.
                    float tilt = glm::radians(std::clamp(shape.angle, 0.0f, 90.0f)) *
                                 (shape.radius > 0.0f ? rf : std::sqrt(u3));
                    glm::vec2 ring(std::cos(phi), std::sin(phi));
                    pos = glm::vec3(ring * (shape.radius * rf), 0.0f);
                    dir = glm::vec3(ring * std::sin(tilt), std::cos(tilt));
                    break;
                }
                case ParticleShapeType::Box:
                    pos = (glm::vec3(u1, u2, u3) - 0.5f) * shape.boxSize;
                    break;
            }
        }
        float lifetime = startLifetime.min + (startLifetime.max - startLifetime.min) * Random01();
        float speed = startSpeed.min + (startSpeed.max - startSpeed.min) * Random01();
        float size = startSize.min + (startSize.max - startSize.min) * Random01();
        // Skips a particle that would have died within this step; the loop goes on, as the next
        // may live longer.
        if (lifetime <= 0.0f || age >= lifetime) continue;

        Particle p;
        glm::vec3 vel = dir * speed;
        if (world) {
            pos = glm::vec3(toWorld * glm::vec4(pos, 1.0f));
            // Normalizing keeps the emitter's scale out of the speed. A scale of 0 makes this a
            // division by zero, caught below by dropping the velocity.
            vel = glm::normalize(glm::mat3(toWorld) * dir) * speed;
            if (!std::isfinite(vel.x)) vel = glm::vec3(0.0f);
        }
        // Born `age` seconds ago, within this step.
        p.position = pos + vel * age + 0.5f * gravity * age * age;
        p.velocity = vel + gravity * age;
        p.age = age;
        p.lifetime = lifetime;
        p.startColor = startColor;
        p.startSize = size;
        p.color = startColor;
        p.size = size;
        particles_.push_back(p);
    }
}

void ParticleSystem::Step(float dt) {
    if (dt <= 0.0f) return;
    const glm::vec3 gravity = Gravity();

    // Live particles age and move; the dead go (in order, so drawing order stays stable).
    size_t kept = 0;
    // Compacts in place: kept never passes i, so no unread particle is overwritten.
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    // Emission over [time, time + dt), cut at the end of each cycle.
    if (state_ == State::Playing && emitting_) {
        // Emission follows the movement loop, so new particles are not moved twice; EmitAt places
        // them by their age instead.
        const glm::mat4 toWorld = transform().localToWorldMatrix();
        const float cycle = std::max(duration, kMinDuration);
        const float rate = emission.enabled ? std::max(0.0f, emission.rateOverTime) : 0.0f;
        float t0 = time_;
        float elapsed = 0.0f;  // of this step
        // Splits the step where a cycle ends. With a cycle of 1, time 0.9 and dt 0.3, the segments
        // are 0.1 and 0.2. The accumulator carries over the wrap, so the rate is not interrupted.
        while (elapsed < dt) {
            if (t0 >= cycle) {
                if (!loop) {
                    emitting_ = false;
                    break;
                }
                t0 = 0.0f;
            }
            float seg = std::min(dt - elapsed, cycle - t0);
            float t1 = t0 + seg;
            if (rate > 0.0f) {
                double before = emitAccumulator_;
                emitAccumulator_ += static_cast<double>(rate) * seg;
                // Tolerance: 60 steps of 1/6 make exactly 10, not 9.999.
                int n = static_cast<int>(std::floor(emitAccumulator_ + 1e-6));
                for (int k = 1; k <= n; ++k) {
                    // The k-th particle is due when the accumulator reaches k: with 0.5 carried
                    // over and a rate of 10, the first comes 0.05 s into the segment. The clamp
                    // below absorbs the tolerance, which can push this just past the end.
                    double at = (k - before) / rate;  // seconds into the segment
                    float age = dt - (elapsed + static_cast<float>(std::clamp(at, 0.0, static_cast<double>(seg))));
                    EmitAt(1, std::max(0.0f, age), toWorld, gravity);
                }
                emitAccumulator_ -= n;
            }
            if (emission.enabled) {
                for (const ParticleBurst& b : emission.bursts) {
                    for (int c = 0; c < std::max(1, b.cycles); ++c) {
                        float bt = b.time + static_cast<float>(c) * std::max(0.0f, b.interval);
                        // The range is half-open and t1 becomes the next t0, so a burst on a
                        // border fires once, in the later segment. One timed at or past the
                        // cycle's end does not fire.
                        if (bt < t0 || bt >= t1) continue;
                        if (b.probability < 1.0f && Random01() >= b.probability) continue;
                        EmitAt(b.count, dt - (elapsed + (bt - t0)), toWorld, gravity);
                    }
                }
            }
            elapsed += seg;
            t0 = t1;
        }
        time_ = t0;
        // Ends emission in this step rather than at the next one's loop check, so the test for the
        // last particle below can already apply.
        if (!loop && time_ >= cycle) {
            time_ = cycle;
            emitting_ = false;
        }
    }

    // A non-looping system ends when its last particle is gone.
    if (state_ == State::Playing && !emitting_ && particles_.empty()) StopOne(ParticleStopBehavior::StopEmitting);
    if (!particles_.empty()) {
        for (Particle& p : particles_) {
            // EmitAt drops lifetimes of 0 or less, so the division is sound. Color and size are
            // computed from the start values, not the previous frame's, so fading does not
            // compound.
            float x = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            p.color = colorOverLifetime.enabled
                          ? p.startColor * (colorOverLifetime.start + (colorOverLifetime.end - colorOverLifetime.start) * x)
                          : p.startColor;
            p.size = sizeOverLifetime.enabled
                         ? p.startSize * (sizeOverLifetime.start + (sizeOverLifetime.end - sizeOverLifetime.start) * x)
                         : p.startSize;
        }
    }
}

void ParticleSystem::Simulate(float dt) {
    if (state_ == State::Paused) return;
    // A stopped system with particles left is still stepped, so they live out their time.
    if (state_ == State::Stopped && particles_.empty()) return;
    Step(dt);
}

void ParticleSystem::Advance(float dt, bool seen) {
    Wake();
    if (state_ == State::Paused || (state_ == State::Stopped && particles_.empty())) return;
    // A non-looping playback ends by itself (isPlaying turns false): it is never left owing.
    if (seen || (state_ == State::Playing && !loop)) {
        WorkOff();
        Simulate(dt);
        return;
    }
    owed_ += dt;
    if (dt > 0.0f) owedStep_ = dt;
}

void ParticleSystem::AdvanceUnseen(float dt) {
    if (state_ == State::Paused || (state_ == State::Stopped && particles_.empty())) return Sleep(false);
    // A non-looping playback ends by itself (isPlaying turns false): it runs on, awake.
    if (state_ == State::Playing && !loop) {
        WorkOff();
        Simulate(dt);
        return;
    }
    owed_ += dt;
    if (dt > 0.0f) owedStep_ = dt;
    Sleep(true);
}

void ParticleSystem::Sleep(bool accrues) {
    if (asleep_ || awakeIndex_ < 0) return;
    asleep_ = true;
    sleepAccrues_ = accrues;
    sleptAt_ = g_unseenClock;
    auto& list = AwakeList();
    ParticleSystem* last = list.back();
    list[static_cast<size_t>(awakeIndex_)] = last;
    last->awakeIndex_ = awakeIndex_;
    list.pop_back();
    awakeIndex_ = -1;
}

void ParticleSystem::Wake() const {
    if (!asleep_) return;
    auto* self = const_cast<ParticleSystem*>(this);
    self->asleep_ = false;
    if (sleepAccrues_ && g_unseenClock > sleptAt_) {
        self->owed_ += g_unseenClock - sleptAt_;
        if (g_unseenStep > 0.0f) self->owedStep_ = g_unseenStep;
    }
    auto& list = AwakeList();
    self->awakeIndex_ = static_cast<int32_t>(list.size());
    list.push_back(self);
}

double ParticleSystem::owedSeconds() const {
    return owed_ + (asleep_ && sleepAccrues_ ? g_unseenClock - sleptAt_ : 0.0);
}

void ParticleSystem::CatchUp() const {
    Wake();
    if (owed_ > 0.0) const_cast<ParticleSystem*>(this)->WorkOff();
}

void ParticleSystem::WorkOff() {
    Wake();
    if (owed_ <= 0.0) return;
    double owed = owed_;
    owed_ = 0.0;
    const float step = owedStep_ > 0.0f ? owedStep_ : kSeekStep;
    // Only the last longest lifetime (and a step) shows now: the time before it is skipped, its particles gone.
    const double horizon = static_cast<double>(std::max(startLifetime.min, startLifetime.max)) + step;
    if (owed > horizon) {
        const double skip = owed - horizon;
        particles_.clear();
        if (state_ == State::Playing && loop) {
            const double cycle = std::max(duration, kMinDuration);
            time_ = static_cast<float>(std::fmod(static_cast<double>(time_) + skip, cycle));
        }
        owed = horizon;
    }
    // The owed frames again, one by one: for equal frames and an object that stayed put, the very
    // particles a system simulated every frame would have.
    while (owed > 0.0 && !(state_ == State::Stopped && particles_.empty())) {
        const float dt = owed > step * 1.5 ? step : static_cast<float>(owed);
        Step(dt);
        owed -= dt;
    }
}

bool ParticleSystem::InView(const glm::mat4& viewProjection) const {
    const float life = std::max(startLifetime.min, startLifetime.max);
    const float speed = std::max(std::fabs(startSpeed.min), std::fabs(startSpeed.max));
    const float fall = 0.5f * kGravity * std::fabs(gravityModifier) * life * life;
    const float size = std::max(startSize.min, startSize.max);
    const glm::vec3 scale = transform().lossyScale();
    const float reach = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z), 1.0f});
    float radius = (std::max(shape.radius, glm::length(shape.boxSize) * 0.5f) + speed * life) * reach + fall + size;
    // The particles already out there (a World system whose object moved, a Local one that turned) count too.
    const glm::mat4 toWorld = particleToWorld();
    const glm::vec3 centre = transform().position();
    for (const Particle& p : particles_)
        radius = std::max(radius, glm::distance(centre, glm::vec3(toWorld * glm::vec4(p.position, 1.0f))) + p.size);
    // The sphere against the six planes of the view (Gribb-Hartmann, from the matrix's rows).
    const glm::mat4 m = glm::transpose(viewProjection);
    const glm::vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (const glm::vec4& plane : planes) {
        const float n = glm::length(glm::vec3(plane));
        if (n > 0.0f && (glm::dot(glm::vec3(plane), centre) + plane.w) / n < -radius) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Component hooks

const std::vector<ParticleSystem*>& ParticleSystem::All() { return LiveList<ParticleSystem>(); }
const std::vector<ParticleSystem*>& ParticleSystem::AllAwake() { return AwakeList(); }

ParticleSystem::~ParticleSystem() {
    // Covers destruction while still listed, which would leave a dangling pointer in the live
    // list.
    if (liveIndex_ >= 0) ParticleSystem::OnDisable();
}

void ParticleSystem::OnEnable() {
    AddLive(this, liveIndex_);
    if (awakeIndex_ < 0 && !asleep_) {
        awakeIndex_ = static_cast<int32_t>(AwakeList().size());
        AwakeList().push_back(this);
    }
    if (playOnAwake) PlayOne();
}

void ParticleSystem::OnDisable() {
    StopOne(ParticleStopBehavior::StopEmittingAndClear);
    RemoveLive(liveIndex_, &ParticleSystem::liveIndex_);
    Sleep(false);  // off the awake list: a disabled system is not visited
    asleep_ = false;
}

// Instantiate captures and replays fields in this order without names, so the calls must not
// depend on field values that differ between source and copy.
void ParticleSystem::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("duration", duration);
    v("loop", loop);
    v("playOnAwake", playOnAwake);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("startColor", startColor);
    v("gravityModifier", gravityModifier);
    v("simulationSpace", simulationSpace);
    v("maxParticles", maxParticles);
    v("randomSeed", randomSeed);
    v("emission", emission);
    v("shape", shape);
    v("colorOverLifetime", colorOverLifetime);
    v("sizeOverLifetime", sizeOverLifetime);
    // The material as a record; a system without one is visited with a default material and keeps none
    // unless the visitor changed it.
    Material m = material ? *material : Material();
    // The visitor works on the local copy m, and the result is stored only after the record is
    // complete.
    v.BeginRecord("material");
    m.Reflect(v);
    v.EndRecord();
    if (material) *material = m;
    else if (!(m == Material())) material = std::make_shared<Material>(m);
}

VI_REGISTER_COMPONENT(ParticleSystem);

// ---------------------------------------------------------------------------------------------------
// The particle system: after LateUpdate, before sound (900) and drawing.

namespace {
class ParticleUpdate final : public EngineSystem {
public:
    ParticleUpdate() { Engine::RegisterSystem(this, 800); }
    void AfterLateUpdate() override {
        float dt = Time::deltaTime();
        // Nothing drawn: only the systems awake are visited; the rest sleep and owe the time.
        if (!Presentation::Shown()) {
            g_unseenClock += dt;
            if (dt > 0.0f) g_unseenStep = dt;
            // Downwards: a system falling asleep swaps in one already visited.
            const auto& awake = ParticleSystem::AllAwake();
            for (size_t i = awake.size(); i-- > 0;) awake[i]->AdvanceUnseen(dt);
            return;
        }
        // Only what the main camera can see is simulated (everything while the savings are off).
        const bool drawn = Presentation::Shown();
        const bool everything = !Presentation::Savings();
        const Camera* camera = drawn && !everything ? Camera::main() : nullptr;
        const glm::mat4 view = camera ? camera->projectionMatrix() * camera->viewMatrix() : glm::mat4(1.0f);
        // Simulation runs no game code, so the list cannot change under the loop.
        for (ParticleSystem* p : ParticleSystem::All())
            p->Advance(dt, everything || (drawn && (!camera || p->InView(view))));
    }
};
[[maybe_unused]] ParticleUpdate* const g_particleUpdate = new ParticleUpdate();  // registered for the process
}  // namespace

}  // namespace engine
