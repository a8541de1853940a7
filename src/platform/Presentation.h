// What only a camera or a listener would notice: the turn of a rotor, a swing into the wind, smoke, a hum,
// a screen marker. Such work is done while something can see or hear it and skipped otherwise, so a run
// that draws nothing (headless) or a part of the world out of view costs nothing for its looks; the state
// the game keeps (money, energy, sounds playing, the state JSON) is the same either way.
//
//   class Rotor : public engine::Component, public engine::Animated {
//       void OnEnable() override { StartAnimating(); }
//       void OnDisable() override { StopAnimating(); }
//       void Animate(float dt) override { transform().Rotate(axis * speed * dt); }  // dt: since the last call
//   };
//
// The backend tells, frame by frame, whether the frame is drawn (Presentation::SetFrameDrawn); a headless
// run never draws. SetSavings(false) turns the savings off: every such piece of work then runs every frame
// as if it were drawn (tests compare the state of a run both ways).
#pragma once

#include <cstdint>

namespace engine {

namespace Presentation {

// Whether the current frame is drawn (set by the backend before Engine::Frame; false by default).
void SetFrameDrawn(bool drawn);
bool FrameDrawn();
// On (the default): looks are worked out only while they can be seen or heard. Engine::Reset keeps it.
void SetSavings(bool on);
bool Savings();
// Looks are worked out this frame: it is drawn, or the savings are off.
inline bool Shown() { return FrameDrawn() || !Savings(); }
// Sounds can be heard: a sound device is there (Audio::SetBackend with a backend says so), or the savings
// are off. Unheard, no voice is handed over and looping players run on by the clock alone.
bool Heard();
void SetSoundDevicePresent(bool present);

}  // namespace Presentation

// Something whose looks follow time. While it is animating (StartAnimating .. StopAnimating), Animate runs
// once in each frame whose looks are worked out (Presentation::Shown), after LateUpdate and before the
// particles, the sound and the drawing, with the game time since its last Animate (the frame's step when
// that was the frame before; nothing is owed from before StartAnimating). Between shown frames it is not
// called at all: what it sets must follow from the time it is given, not from the number of calls.
class Animated {
public:
    virtual ~Animated();
    virtual void Animate(float dt) = 0;
    // Brings the looks up to now at once (for a reader of what Animate sets, e.g. a test or a tool).
    void AnimateNow();

protected:
    void StartAnimating();
    void StopAnimating();
    bool animating() const { return animSlot_ >= 0; }

private:
    friend struct AnimatedAccess;
    int32_t animSlot_ = -1;
    uint64_t animatedFrame_ = 0;
    double animatedAt_ = 0.0;
};

}  // namespace engine
