// The heliport: carries the player between the island and the valley. The island's is bought (one at
// most: its start marks the game as having one); the valley's stands on its pad in the valley's scene.
//
// A trip (IniciaViagem, from the panel's Travel): saving off and taps locked; this helicopter spins up and
// climbs (3.5 s); the loading screen covers the swap of the map scene (LoadGame::TravelToMap); the
// destination map's heliport's helicopter lands; taps unlock; 3 s after the landing starts saving is
// allowed again. The trip runs on the game manager, which outlives both map scenes.
#pragma once

#include <string_view>

#include "energy/PObject_Base.h"
#include "platform/Routine.h"

class Helicoptero;

class Heliporto : public PObject_Base {
    VI_COMPONENT(Heliporto)
public:
    // The island's heliport is saved with the head of a building record; the valley's is part of its scene.
    SaveRecordKind SaveKind() const override { return builtMapIndex == 1 ? SaveRecordKind::Base : SaveRecordKind::None; }
    engine::Ref<engine::GameObject> helicoptero;  // the helicopter on the pad (template)
    bool travelOnGoing = false;

    // The trip's steps, as the state shows them.
    enum class Phase { None, TakeOff, Covering, Swapping, Uncovering, Landing };
    static Phase phase;
    static int trips;  // trips begun since the game started
    static bool InProgress() { return phase != Phase::None; }
    static std::string_view PhaseName(Phase p);

    // A trip can start once the loading screen is known (the end of the first load).
    static bool CanTravel();
    // Starts the trip to mapIndex unless one is under way or the game cannot travel yet.
    void IniciaViagem(int mapIndex);
    Helicoptero* Helicopter() const;
    // The heliport standing on a map (the first one found), null when the map has none.
    static Heliporto* OnMap(int mapIndex);

    void Reflect(engine::FieldVisitor& v) override {
        PObject_Base::Reflect(v);
        v("helicoptero", helicoptero);
    }
    void Start() override;

    static void ResetStatics();

private:
    static engine::Routine Journey(engine::Ref<Heliporto> from, int mapIndex);
};
