// The helicopter on a heliport's pad. Its rotors turn while the engine is on; Decola spins them up over
// 2 s and climbs 100 units at 10 units a second; Pousa comes in banked from 250 units off and 100 up,
// slows down onto the pad (about 7.6 s) and spins the rotors down over 2 s. Each trip's sound plays on one
// sound player of its own, made on first use and reused afterwards.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string_view>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Routine.h"

namespace engine {
class AudioSource;
}

class Helicoptero : public engine::Component {
    VI_COMPONENT(Helicoptero)
public:
    std::vector<engine::Ref<engine::GameObject>> helices;  // the rotors (template)
    std::vector<glm::vec3> axes;    // each rotor's spin axis in its own frame; local up where missing
    float revPerSecond = 10.0f;     // full rotor speed
    float revSpeed = 0.0f;          // present rotor speed, degrees per second
    glm::vec3 defaultPos{0.0f};     // the pose on the pad, taken at start
    glm::quat defaultRot{1.0f, 0.0f, 0.0f, 0.0f};
    bool engineOn = false;

    // Take-off and landing; each stops the other.
    void Decola();
    void Pousa();
    // Plays a clip (a resource path) on the helicopter's own sound player: fully 3D, linear roll-off,
    // heard up to 350 units away.
    void PlaySound(std::string_view clip);
    engine::AudioSource* Voice() const;
    // The flight in progress, if any ("takeoff", "landing"), else empty.
    std::string_view Flight() const { return flight_; }

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDisable() override;  // a hidden helicopter's flight stops, engine off

private:
    void TakePadPose();
    engine::Routine Decolar();
    engine::Routine Pousar();
    bool padPoseTaken_ = false;
    std::string_view flight_;
    engine::RoutineHandle flightRoutine_;
    engine::Ref<engine::AudioSource> voice_;
};
