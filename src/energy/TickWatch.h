// How many of the GameManager's ticks have ended, for the console's `ticks` command. A tick ends with its
// sale phase: from then until the next production phase the economy stands still.
//
// When GameManager counts its ticks itself (a class-wide `completedTicks`, raised right after the sale
// phase), that count is used. Until then the count is read from the sale phase: the phase visits one
// building per frame, so after a central at index k of an n-entry list sells, the phase ends n - k frames
// later. This needs an electric central in the building list (every map has one).
#pragma once

#include <cstdint>

class PObject_Base;

namespace TickWatch {

// Ticks ended since the engine was last reset (or since the GameManager's count began).
uint64_t TicksEnded();
// Whether the count comes from GameManager (otherwise from the centrals' sales).
bool CountedByGameManager();
// Called by every central's sale step.
void OnSale(const PObject_Base* central);

}  // namespace TickWatch
