/*
 * Flies the helicopter with one routine at a time, while Update turns the rotors. The flight
 * routines write the height, the pose and revSpeed frame by frame; Update only reads revSpeed and
 * engineOn. Both flights need the pose on the pad, which is recorded once, before the first of
 * them moves anything.
 */
#include "maps/Helicoptero.h"

#include <algorithm>

#include "platform/Audio.h"
#include "platform/Time.h"

void Helicoptero::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("helices", helices);
    v("axes", axes);
    v("revPerSecond", revPerSecond);
    v("engineOn", engineOn);
}

void Helicoptero::Start() { TakePadPose(); }

// Puts back by hand what a flight resets at its end, so no flight is reported and the rotors stand
// still when the helicopter is shown again.
void Helicoptero::OnDisable() {
    flight_ = {};
    engineOn = false;
    revSpeed = 0.0f;
}

void Helicoptero::TakePadPose() {
    // Later calls may come in mid-air; the flag keeps such a pose from replacing the one on the
    // pad.
    if (padPoseTaken_) return;
    padPoseTaken_ = true;
    defaultPos = transform().localPosition();
    defaultRot = transform().localRotation();
}

void Helicoptero::Update() {
    if (!engineOn) return;
    const float degrees = engine::Time::deltaTime() * revSpeed;
    for (size_t i = 0; i < helices.size(); ++i) {
        engine::GameObject* rotor = helices[i].Get();
        if (!rotor) continue;
        const glm::vec3 axis = i < axes.size() ? axes[i] : glm::vec3(0.0f, 1.0f, 0.0f);
        engine::Transform& t = rotor->transform();
        // Multiplied on the right, so the turn is about the rotor's own axis however the
        // helicopter is banked.
        t.SetLocalRotation(t.localRotation() * glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
    }
}

void Helicoptero::Decola() {
    TakePadPose();
    if (flightRoutine_.IsRunning()) flightRoutine_.Stop();
    flightRoutine_ = StartRoutine(Decolar());
}

void Helicoptero::Pousa() {
    TakePadPose();
    if (flightRoutine_.IsRunning()) flightRoutine_.Stop();
    flightRoutine_ = StartRoutine(Pousar());
}

engine::AudioSource* Helicoptero::Voice() const { return voice_.Get(); }

void Helicoptero::PlaySound(std::string_view clip) {
    engine::AudioSource* source = voice_.Get();
    if (!source) {
        source = gameObject()->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->loop = false;
        source->spatialBlend = 1.0f;
        source->rolloffMode = engine::AudioRolloffMode::Linear;
        source->maxDistance = 350.0f;
        voice_ = engine::Ref<engine::AudioSource>(source);
    }
    // One player serves both trips, so a landing sound cuts off a take-off sound still playing.
    source->Stop();
    source->clip = std::string(clip);
    source->Play();
}

engine::Routine Helicoptero::Decolar() {
    flight_ = "takeoff";
    engineOn = true;
    const float full = revPerSecond * 360.0f;
    for (float t = 0.0f; t < 2.0f; t += engine::Time::deltaTime()) {
        // Rises evenly over 2 s: at 10 turns a second full speed is 3600 degrees per second, and
        // after 1 s it is 1800.
        revSpeed = full * t * 0.5f;
        co_await engine::NextFrame();
    }
    revSpeed = full;
    // Measured from the present height, not from the pad, so the climb is 100 units wherever it
    // begins.
    const float target = transform().position().y + 100.0f;
    while (transform().position().y < target) {
        glm::vec3 p = transform().position();
        p.y = std::min(target, p.y + engine::Time::deltaTime() * 10.0f);
        transform().SetPosition(p);
        co_await engine::NextFrame();
    }
    engineOn = false;
    flight_ = {};
}

engine::Routine Helicoptero::Pousar() {
    flight_ = "landing";
    engineOn = true;
    const float full = revPerSecond * 360.0f;
    revSpeed = full;
    // A banked approach from 250 units off and 100 up.
    const glm::vec3 here = transform().localPosition();
    // Only the height comes from the pad; x and z start from where the helicopter is now.
    const glm::vec3 startPos(here.x - 250.0f, defaultPos.y + 100.0f, here.z);
    glm::vec3 angles = transform().localEulerAngles();
    angles.z -= 40.0f;
    transform().SetLocalPosition(startPos);
    transform().SetLocalEulerAngles(angles);
    const glm::quat startRot = transform().localRotation();
    float speed = 1.0f;
    for (float t = 0.0f; t < 4.0f; t += engine::Time::deltaTime() * speed) {
        const float k = std::min(t * 0.25f, 1.0f);
        transform().SetLocalPosition(glm::mix(startPos, defaultPos, k));
        transform().SetLocalRotation(glm::slerp(startRot, defaultRot, k));
        // The pace falls by 0.125 each second, so after 4 s t is 3 and three quarters of the way
        // is done. The floor of 0.1, reached after 7.2 s, carries t over the last 0.04; without it
        // the pace would fade to nothing right at the end.
        speed = std::clamp(speed - engine::Time::deltaTime() * 0.125f, 0.1f, 1.0f);
        co_await engine::NextFrame();
    }
    // The loop ends before a step with k at 1, so the exact pad pose is set here.
    transform().SetLocalPosition(defaultPos);
    transform().SetLocalRotation(defaultRot);
    for (float t = 2.0f; t > 0.0f; t -= engine::Time::deltaTime()) {
        revSpeed = full * t * 0.5f;
        co_await engine::NextFrame();
    }
    revSpeed = 0.0f;
    engineOn = false;
    flight_ = {};
}
