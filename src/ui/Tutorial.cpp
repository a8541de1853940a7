/*
 * Runs the balloon sequences one at a time, with the active child of the overlay serving as the
 * record of which one is running. Requests arrive through StartTutorial, or from Update once
 * loading is over, and meet in Begin, which starts, parks or ignores them. The balloons hand over
 * to each other and the last one calls EndCurrentTutorial, which marks the sequence as seen and
 * starts a parked one.
 */
#include "ui/Tutorial.h"

#include <utility>

#include "maps/LoadGame.h"
#include "platform/SceneServices.h"
#include "platform/Settings.h"
#include "platform/ui/Image.h"
#include "ui/TutorialBalloon.h"

bool Tutorial::blockBuildingTaps = false;
std::array<bool, Tutorial::Lenght> Tutorial::done{};

void Tutorial::ResetStatics() {
    blockBuildingTaps = false;
    done = {};
}

void Tutorial::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("img", img);
}

void Tutorial::OnEnable() { engine::SceneService<Tutorial>::Enter(this); }
void Tutorial::OnDisable() { engine::SceneService<Tutorial>::Leave(this); }

void Tutorial::Start() {
    SetBlocking(false);
    if (engine::Settings::GetInt("BasicTutorial", 0) != 0) {
        // With every entry marked as seen, Begin turns down each later request.
        done.fill(true);
        return;
    }
    mainScreenWaits_ = true;
}

// The main-screen sequence waits for the loading screen: its balloons count their half second from when
// the player can see them.
void Tutorial::Update() {
    if (!mainScreenWaits_ || LoadGame::LoadingGame) return;
    mainScreenWaits_ = false;
    Begin(MainScreen, nullptr);
}

void Tutorial::StartTutorial(Tutoriais tutorial, engine::GameObject* trackObject) {
    if (Tutorial* t = engine::SceneService<Tutorial>::Get()) t->Begin(tutorial, trackObject);
}

void Tutorial::Begin(int tutorial, engine::GameObject* trackObject) {
    if (tutorial < 0 || tutorial >= Lenght || done[static_cast<size_t>(tutorial)]) return;
    if (tutorial >= transform().childCount()) return;
    if (CurrentSequence() >= 0) {  // one sequence at a time
        // There is one waiting place: a later request replaces an earlier one, and asking again
        // for the running sequence changes nothing.
        if (tutorial != CurrentSequence()) waiting_ = tutorial, waitingTrack_ = engine::Ref<engine::GameObject>(trackObject);
        return;
    }
    engine::Transform* sequence = transform().GetChild(tutorial);
    // The sequence object is still inactive here, so its balloons have their target and only the
    // first is switched on before anything shows.
    for (int i = 0; i < sequence->childCount(); ++i) {
        engine::GameObject* balloonObject = sequence->GetChild(i)->gameObject();
        if (TutorialBalloon* balloon = balloonObject->GetComponent<TutorialBalloon>(); balloon && trackObject && balloon->setOnScript)
            balloon->trackObject = trackObject;
        balloonObject->SetActive(i == 0);
    }
    SetBlocking(true);
    sequence->gameObject()->SetActive(true);
}

void Tutorial::EndCurrentTutorial(int tutorial) {
    if (tutorial < 0 || tutorial >= Lenght) return;
    // The sequence must be inactive before Begin is called below, or CurrentSequence would still
    // find it and the waiting one would be parked again.
    if (tutorial < transform().childCount()) transform().GetChild(tutorial)->gameObject()->SetActive(false);
    SetBlocking(false);
    blockBuildingTaps = false;
    done[static_cast<size_t>(tutorial)] = true;
    // The waiting place is emptied before Begin runs, so a request is started at most once.
    if (const int next = std::exchange(waiting_, -1); next >= 0) Begin(next, std::exchange(waitingTrack_, {}).Get());
    for (const bool seen : done)
        if (!seen) return;
    engine::Settings::SetInt("BasicTutorial", 1);
    engine::Settings::Flush();
}

void Tutorial::SetBlocking(bool on) {
    if (engine::Image* blocker = img.Get()) blocker->SetEnabled(on);
}

bool Tutorial::Blocking() const {
    const engine::Image* blocker = img.Get();
    return blocker && blocker->enabled();
}

int Tutorial::CurrentSequence() const {
    // Children from index Lenght on are not sequences; the button copies that balloons append to
    // the overlay are passed over this way.
    for (int i = 0; i < transform().childCount() && i < Lenght; ++i)
        if (transform().GetChild(i)->gameObject()->activeSelf()) return i;
    return -1;
}

TutorialBalloon* Tutorial::CurrentBalloon() const {
    const int sequence = CurrentSequence();
    if (sequence < 0) return nullptr;
    const engine::Transform* s = transform().GetChild(sequence);
    for (int i = 0; i < s->childCount(); ++i)
        if (s->GetChild(i)->gameObject()->activeSelf()) return s->GetChild(i)->gameObject()->GetComponent<TutorialBalloon>();
    return nullptr;
}
