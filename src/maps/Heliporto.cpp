/*
 * Runs a trip between maps as one routine: take-off, loading screen, map swap, landing. The
 * routine runs on the GameManager and holds the departing heliport by Ref, because that heliport
 * can vanish with its map. Saving is locked for the whole trip and taps until the landing begins,
 * so each way through Journey must reach the lines that release them. The static phase and trip
 * count are shared by all heliports.
 */
#include "maps/Heliporto.h"

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "input/TapOnObject.h"
#include "maps/Helicoptero.h"
#include "maps/LoadGame.h"
#include "maps/PurchaseField.h"
#include "persistence/SaveGameManager.h"
#include "platform/SceneServices.h"

Heliporto::Phase Heliporto::phase = Heliporto::Phase::None;
int Heliporto::trips = 0;

void Heliporto::ResetStatics() {
    phase = Phase::None;
    trips = 0;
}

std::string_view Heliporto::PhaseName(Phase p) {
    switch (p) {
        case Phase::None: return "none";
        case Phase::TakeOff: return "takeoff";
        case Phase::Covering: return "covering";
        case Phase::Swapping: return "swapping";
        case Phase::Uncovering: return "uncovering";
        case Phase::Landing: return "landing";
    }
    // Reached only with a value outside the enum.
    return "none";
}

void Heliporto::Start() {
    PObject_Base::Start();
    if (builtMapIndex == 1) {
        GameManager::hasHeliport = true;  // the island has its one heliport: the build menu offers no other
        GameManagerClasses::UpdateUI_Data();
    }
}

bool Heliporto::CanTravel() { return static_cast<bool>(GameManager::loadGame); }

Helicoptero* Heliporto::Helicopter() const {
    const engine::GameObject* go = helicoptero.Get();
    return go ? go->GetComponent<Helicoptero>() : nullptr;
}

Heliporto* Heliporto::OnMap(int mapIndex) {
    // A building that is gone or of another kind fails the cast and is skipped; the first heliport
    // of that map wins.
    for (const engine::Ref<PObject_Base>& ref : GameManager::GameBuildings)
        if (auto* heliport = dynamic_cast<Heliporto*>(ref.Get()); heliport && heliport->builtMapIndex == mapIndex) return heliport;
    return nullptr;
}

void Heliporto::IniciaViagem(int mapIndex) {
    // Everything that can refuse a trip is tested before any state changes, so a refused call
    // leaves nothing to undo and is not counted in trips.
    if (travelOnGoing || InProgress() || !CanTravel()) return;
    GameManager* host = engine::SceneService<GameManager>::Get();
    if (!host) return;
    travelOnGoing = true;
    ++trips;
    phase = Phase::TakeOff;
    host->StartRoutine(Journey(engine::Ref<Heliporto>(this), mapIndex));
}

namespace {

void FlyWithSound(Helicoptero* helicopter, bool landing) {
    if (!helicopter) return;
    if (landing)
        helicopter->Pousa();
    else
        helicopter->Decola();
    helicopter->PlaySound(landing ? "SFX/Helicoptero/pousa" : "SFX/Helicoptero/decola");
}

void EndLandBuying() {
    if (PurchaseField* plots = engine::SceneService<PurchaseField>::Get()) plots->SetMode(false);
}

}  // namespace

engine::Routine Heliporto::Journey(engine::Ref<Heliporto> from, int mapIndex) {
    SaveGameManager::SafeToSaveGame = false;
    const engine::Ref<TapOnObject> tap(engine::SceneService<TapOnObject>::Get());
    if (TapOnObject* t = tap.Get()) t->LockTapDetection();
    EndLandBuying();
    if (Heliporto* origin = from.Get()) FlyWithSound(origin->Helicopter(), false);
    // Time for the 2 s spin-up and about 1.5 s of climb, some 15 units, before the screen covers
    // the view.
    co_await engine::WaitSeconds(3.5);

    // The loading screen covers the swap; it survives it (its scene stays loaded).
    const engine::Ref<LoadGame> screen = GameManager::loadGame;
    if (LoadGame* s = screen.Get()) {
        s->gameObject()->SetActive(true);
        s->TravelToMap(mapIndex);
    }
    while (screen && screen->isloading) co_await engine::NextFrame();

    // The destination map's heliport (the old map's when the swap failed) brings the player down.
    EndLandBuying();
    // Looked up only after loading has ended. If that map has no heliport, nothing lands, but the
    // locks below are still released.
    Heliporto* arrival = OnMap(GameManager::CurrentMapIndex);
    if (arrival) FlyWithSound(arrival->Helicopter(), true);
    // Matters when the old heliport is still there, as after a failed swap: it could not start
    // another trip otherwise.
    if (Heliporto* origin = from.Get()) origin->travelOnGoing = false;
    if (TapOnObject* t = tap.Get()) t->UnlockTapDetection();
    phase = Phase::Landing;
    // The helicopter lands in its own routine and is still on its approach, about 60 percent of
    // the way in, when saving is allowed again and the trip counts as over.
    co_await engine::WaitSeconds(3.0);
    SaveGameManager::SafeToSaveGame = true;
    phase = Phase::None;
}
