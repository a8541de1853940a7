/*
 * Supplies the number of ended ticks, taken from GameManager's own counter when that class has one
 * and otherwise inferred from the centrals' sales.
 */
#include "energy/TickWatch.h"

#include <algorithm>
#include <concepts>

#include "core/GameManager.h"
#include "energy/PObject_Base.h"
#include "platform/Engine.h"
#include "platform/Time.h"

namespace TickWatch {

namespace {

template <class G>
concept CountsTicks = requires {
    { G::completedTicks } -> std::convertible_to<uint64_t>;
};

uint64_t g_salePhases = 0;    // sale phases seen
uint64_t g_phaseEnd = 0;      // frame in which the latest sale phase ends

void Reset() {
    g_salePhases = 0;
    g_phaseEnd = 0;
}
VI_STATIC_RESET(Reset);

uint64_t ObservedTicks() {
    if (g_salePhases == 0) return 0;
    // The latest phase counts once its end frame is reached: with 3 phases seen and the end at
    // frame 120, frame 119 gives 2 and frame 120 gives 3.
    return engine::Time::frameCount() >= g_phaseEnd ? g_salePhases : g_salePhases - 1;
}

template <class G>
uint64_t Count() {
    // The test depends on G, so the branch not taken is never instantiated and this compiles even
    // while GameManager has no completedTicks.
    if constexpr (CountsTicks<G>)
        return static_cast<uint64_t>(G::completedTicks);
    else
        return ObservedTicks();
}

}  // namespace

uint64_t TicksEnded() { return Count<GameManager>(); }

bool CountedByGameManager() { return CountsTicks<GameManager>; }

void OnSale(const PObject_Base* central) {
    const auto& list = GameManager::GameBuildings;
    const auto at = std::find(list.begin(), list.end(), engine::Ref<PObject_Base>(central));
    if (at == list.end()) return;  // not visited by the tick
    const uint64_t now = engine::Time::frameCount();
    if (g_salePhases == 0 || now >= g_phaseEnd) ++g_salePhases;  // the first sale of a new phase
    // Centrals in one phase agree on its end: in a list of 10, index 4 selling in frame 100 gives
    // 106, and index 7 in frame 103 gives 106 again, so the second is not counted as a new phase.
    g_phaseEnd = now + static_cast<uint64_t>(list.end() - at);
}

}  // namespace TickWatch
