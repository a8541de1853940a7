// Console commands of the energy network (testing aids that act as a player would, without paying):
//   link A B                         an output port of building A to an input port of building B (indices in
//                                    GameManager::GameBuildings), through the connection taps' checks
//   unlink A B                       breaks a link between A and B
//   destroy A                        destroys building A (not an electric central: centrals belong to the map)
//   ticks N                          advances until N more full ticks of the economy have ended: the state read
//                                    right after sits between two ticks (after a sale phase, before the next
//                                    production phase)
//   repair A                         the building panel's repair button on building A: switches automatic
//                                    repair when its record has it unlocked, else repairs 5 health for 5 % of
//                                    the price
//   sell A                           the panel's sell button on central A: sells everything waiting in it
#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "energy/BuildingActions.h"
#include "energy/ElectricCentral.h"
#include "energy/EnergyLinks.h"
#include "energy/EnergyRegistration.h"
#include "energy/GenericEnergyTechnology.h"
#include "platform/Console.h"
#include "platform/Engine.h"
#include "platform/Time.h"
#include "platform/ui/Text.h"

namespace {

using engine::ConsoleError;
namespace Console = engine::Console;

constexpr const char* kIndexMeaning = "A and B are indices in the building list of `state` (0 and 1 are the centrals)";

PObject_Base* BuildingAt(const std::string& text) {
    const long long index = Console::ParseInteger(text, "building index");
    const auto& list = GameManager::GameBuildings;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw ConsoleError{fmt::format("no building {} (the list has {})", Console::Shown(text), list.size())};
    PObject_Base* building = list[static_cast<size_t>(index)].Get();
    // One destroyed by an earlier command of this frame goes at the frame's end: it is gone already.
    if (!building || building->gameObject()->IsBeingDestroyed())
        throw ConsoleError{fmt::format("building {} no longer exists", Console::Shown(text))};
    return building;
}

void Link(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 2, 2, "link A B");
    PObject_Base* a = BuildingAt(args[0]);
    PObject_Base* b = BuildingAt(args[1]);
    const EnergyLinks::Result r = EnergyLinks::Connect(a, b, false);
    if (r.connected) {
        ctx.Print(fmt::format("linked {} to {} with cable {}", args[0], args[1], r.cable->name()));
        return;
    }
    if (!r.silentReason.empty()) throw ConsoleError{fmt::format("cannot link {} to {}: {}", args[0], args[1], r.silentReason)};
    // The alerts are the notification texts, rich-text markup and all: the console shows what the banner reads.
    for (const std::string& alert : r.alerts) ctx.Print("refused: " + engine::PlainText(alert));
}

void Unlink(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 2, 2, "unlink A B");
    if (!EnergyLinks::Disconnect(BuildingAt(args[0]), BuildingAt(args[1])))
        throw ConsoleError{fmt::format("buildings {} and {} are not linked", args[0], args[1])};
    ctx.Print(fmt::format("unlinked {} and {}", args[0], args[1]));
}

void DestroyBuilding(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 1, 1, "destroy A");
    if (!BuildingActions::Destroy(BuildingAt(args[0])))
        throw ConsoleError{fmt::format("building {} is an electric central: centrals belong to the map and are never "
                                       "destroyed", args[0])};
    ctx.Print(fmt::format("destroyed {}", args[0]));
}

void Ticks(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 1, 1, "ticks N");
    constexpr long long kMost = 1'000'000;
    const long long n = Console::ParseInteger(args[0], "N");
    if (n < 0 || n > kMost) throw ConsoleError{fmt::format("N must be from 0 to {}, got '{}'", kMost, Console::Shown(args[0]))};
    const uint64_t start = GameManager::completedTicks;
    const uint64_t target = start + static_cast<uint64_t>(n);
    // A tick: a frame per listed building in each of three phases and three waits of 0.33 s (the first also
    // waits a second). Twice that leaves room for buildings bought meanwhile.
    const double step = ctx.StepSeconds() > 0.0 ? ctx.StepSeconds() : 1.0 / 60.0;
    const long long perTick = 3 * (static_cast<long long>(GameManager::GameBuildings.size()) + 2) +
                              static_cast<long long>(std::ceil(1.2 / step)) + 3;
    const long long limit = (n + 1) * perTick * 2 + static_cast<long long>(std::ceil(1.5 / step));
    // As frames and seconds: one command runs at most Console::kMostFrames frames (a tick takes about perTick).
    if (n * perTick > Console::kMostFrames)
        throw ConsoleError{fmt::format("{} ticks of about {} frames each are more than one command runs ({} frames); "
                                       "at most {} ticks now, split longer runs",
                                       n, perTick, Console::kMostFrames, Console::kMostFrames / perTick)};
    if (!ctx.RunUntil([target] { return GameManager::completedTicks >= target; }, limit))
        throw ConsoleError{fmt::format("{} of {} ticks ended in {} frames (is the game still loading?)",
                                       GameManager::completedTicks - start, n, limit)};
    ctx.Print(fmt::format("{} ticks ended (frame {})", n, engine::Time::frameCount()));
}

void Repair(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 1, 1, "repair A");
    PObject_Base* building = BuildingAt(args[0]);
    using Outcome = BuildingActions::RepairOutcome;
    const Outcome outcome = BuildingActions::Repair(building);
    if (outcome == Outcome::NotRepairable) throw ConsoleError{fmt::format("building {} cannot be repaired", args[0])};
    const auto* node = static_cast<const GenericEnergyTechnology*>(building);
    if (outcome == Outcome::AutoRepairOn || outcome == Outcome::AutoRepairOff)
        ctx.Print(fmt::format("automatic repair of {} {}", args[0], outcome == Outcome::AutoRepairOn ? "on" : "off"));
    else if (outcome == Outcome::Repaired)
        ctx.Print(fmt::format("repaired {}: health {}", args[0], node->Health));
    else
        ctx.Print(fmt::format("not repaired {}: health {}, price {}", args[0], node->Health, node->GetRepairPrice()));
}

void Sell(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 1, 1, "sell A");
    auto* central = dynamic_cast<ElectricCentral*>(BuildingAt(args[0]));
    if (!central) throw ConsoleError{fmt::format("building {} is not an electric central", args[0])};
    ctx.Print(fmt::format("sold {}", BuildingActions::Sell(*central)));
}

}  // namespace

void RegisterEnergyCommands() {
    Console::Register("link", "link A B",
                      fmt::format("testing aid: a cable from an output port of A to an input port of B, as connection "
                                  "mode lays it; {}", kIndexMeaning),
                      Link);
    Console::Register("unlink", "unlink A B", fmt::format("testing aid: removes the cable between A and B; {}", kIndexMeaning),
                      Unlink);
    Console::Register("destroy", "destroy A",
                      "testing aid: destroys building A (an index in the building list of `state`); electric centrals "
                      "belong to the map and are refused",
                      DestroyBuilding);
    Console::Register("ticks", "ticks N",
                      fmt::format("advances until N more economy ticks (production, transport, sale; about 1 s and "
                                  "3 frames a building each) have ended, as many as {} frames allow",
                                  Console::kMostFrames),
                      Ticks);
    Console::Register("repair", "repair A",
                      "the building panel's repair button on building A (an index in the building list of `state`)",
                      Repair);
    Console::Register("sell", "sell A",
                      "the panel's sell button on electric central A (an index in the building list of `state`)", Sell);
}
