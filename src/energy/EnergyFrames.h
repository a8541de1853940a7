// The per-frame work of the common energy buildings (transformers, solar panels, wind turbines, the
// centrals), done in one pass before the components' Update instead of one Update call per building.
//
// A building's frame work (GenericEnergyTechnology::FrameWork) reacts only to changes: the map on screen,
// links, the wind, the river, and the building's own capacity, health and sign. So a building does it
//   - in the frame it starts (from its own first Update, which then takes it off the engine's list),
//   - every frame while it needs it (NeedsFrameWork: a sign shown, health at 0, a valley building while a
//     river exists, a turbine head still turning, a central whose capacity is 0, free-port icons),
//   - in the frame after something woke it (Wake: its tick step, damage, repair, loading) or after one of
//     the shared inputs changed (map, links, wind, day, river),
//   - and at least every kSweepFrames frames (a field written from outside shows within half a second).
// Touching a thousand scattered building components every frame costs more than all their work; this
// touches the ones that have work.
//
// Classes of other subsystems that override Update keep the usual per-frame call (FramesDriven is false
// for every class not listed there).
#pragma once

#include <cstddef>
#include <cstdint>

class GenericEnergyTechnology;

namespace EnergyFrames {

constexpr uint64_t kSweepFrames = 30;

// Joins / leaves the pass (GenericEnergyTechnology's Start and OnDestroy).
void Add(GenericEnergyTechnology* node);
void Remove(GenericEnergyTechnology* node);
// The node does its frame work in the next frame.
void Wake(const GenericEnergyTechnology* node);
// Buildings in the pass, and those whose frame work ran in this frame (diagnostics, tests).
size_t Count();
size_t VisitedThisFrame();

}  // namespace EnergyFrames
