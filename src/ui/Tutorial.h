// The first-run tutorial: three short sequences of speech balloons (TutorialBalloon), one on the main
// screen at a new player's first start, one when the player first picks a building to place, one when a
// building's panel first opens. While a sequence runs, the overlay's full-screen blocker takes every tap
// the balloon does not let through. A sequence seen is not shown again in this run; once all three were
// seen, BasicTutorial = 1 is stored and the tutorial never starts again. The flag decides only which
// sequences run: the save file is applied whatever it holds.
//
// The overlay object's children are the sequences, in Tutoriais order; each sequence's children are its
// balloons, in the order they show.
#pragma once

#include <array>

#include "platform/GameObject.h"

namespace engine {
class Image;
}  // namespace engine

class TutorialBalloon;

class Tutorial : public engine::Component {
    VI_COMPONENT(Tutorial)
public:
    enum Tutoriais : int { MainScreen = 0, BuildingPanel = 1, ObjectPanel = 2, Lenght = 3 };

    engine::Ref<engine::Image> img;  // the full-screen blocker

    // While true, taps on buildings open nothing.
    static bool blockBuildingTaps;
    // Sequences already seen in this run.
    static std::array<bool, Lenght> done;

    // Starts a sequence not yet seen (through the scene's tutorial; nothing without one). With a tracked
    // object, every balloon of the sequence that takes one from its starter follows it. Asked while another
    // sequence runs (its balloon made the player pick a building), it starts when that one ends.
    static void StartTutorial(Tutoriais tutorial, engine::GameObject* trackObject = nullptr);
    void EndCurrentTutorial(int tutorial);
    static void BlockBuildingTaps(bool block) { blockBuildingTaps = block; }

    void SetBlocking(bool on);
    bool Blocking() const;
    // The balloon showing now, or null.
    TutorialBalloon* CurrentBalloon() const;
    int CurrentSequence() const;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    static void ResetStatics();

private:
    void Begin(int tutorial, engine::GameObject* trackObject);
    bool mainScreenWaits_ = false;  // the first sequence starts once the loading screen is gone
    int waiting_ = -1;              // the sequence asked for while another ran, and what it follows
    engine::Ref<engine::GameObject> waitingTrack_;
};
