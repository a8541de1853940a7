/*
 * Works out what the buildings earn at each save and turns the time since that save into an offer
 * at the next start. SaveState::Take fills the class-wide rates and returns them as the record;
 * SaveState::Give checks a record, puts it back and calls Evaluate, which builds the offer; Claim
 * pays it. The flag panelShown links the two ends: while an offer waits, Take keeps the older
 * time.
 */
#include "persistence/OfflineBonus.h"

#include <cmath>
#include <typeinfo>

#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "persistence/SaveContext.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericResearch.h"
#include "energy/SolarTechnology.h"
#include "platform/Log.h"
#include "settings/Localisation.h"

float OfflineBonus::totalOfflineMoney = 0.0f;
engine::Device::LocalDateTime OfflineBonus::lastOnlineTime{};
float OfflineBonus::maxMinutes = 30.0f;
float OfflineBonus::totalPerSecond = 0.0f;
float OfflineBonus::totalResearchPerSecond = 0.0f;
bool OfflineBonus::panelShown = false;
OfflineBonus::Offer OfflineBonus::offer{};
int OfflineBonus::revision = 0;

namespace {

constexpr float kLeastMinutes = 30.0f;

std::string Lead() {
    return Localisation::Choose("Suas construções continuaram trabalhando por ", "Your buildings kept working for ",
                                "Sus construcciones continuaron funcionando durante ");
}
std::string Joiner() { return Localisation::Choose(" e ", " and ", " y "); }

std::string HoursAndMinutes(int hours, int minutes) {
    return std::to_string(hours) + "h" + Joiner() + std::to_string(minutes) + "min";
}

// Minutes of local time from year 1, with the offset taken out (a save and a start in other time zones).
double Minutes(const engine::Device::LocalDateTime& t) {
    // There are 600,000,000 ticks of 100 nanoseconds in a minute. Taking out the offset makes
    // 12:00 at +60 minutes equal to 11:00 at 0, so travel between zones adds no time away.
    return static_cast<double>(engine::Device::Ticks(t)) / 600'000'000.0 - t.utcOffsetMinutes;
}

// A value read from a save that no game writes becomes `fallback`, said once in the log.
float Sound(const char* what, float value, float least, float most, float fallback) {
    if (std::isfinite(value) && value >= least && value <= most) return value;
    engine::Log::Warning("save: the offline bonus's {} {} is not one the game writes; {} is used", what, value, fallback);
    return fallback;
}

}  // namespace

void OfflineBonus::ResetStatics() {
    totalOfflineMoney = 0.0f;
    lastOnlineTime = {};
    maxMinutes = 30.0f;
    totalPerSecond = totalResearchPerSecond = 0.0f;
    panelShown = false;
    offer = {};
    revision = 0;
}

void OfflineBonus::Evaluate() {
    // Raised before the early returns, so the panel also refreshes when the result is no offer.
    ++revision;
    offer = {};
    panelShown = false;
    if (NeverOnline()) return;
    const double away = Minutes(engine::Device::Now()) - Minutes(lastOnlineTime);
    // A clock set back gives a negative time: no bonus.
    if (!(away >= 1.0) || (totalPerSecond == 0.0f && totalResearchPerSecond == 0.0f)) return;
    // With 95 minutes away and a cap of 30, 30 are paid: a rate of 2 per second gives 2 * 30 * 60
    // = 3600. Parts of a minute are paid but not shown, so 10.7 minutes reads as 10.
    const double paid = std::min(away, static_cast<double>(maxMinutes));
    offer.money = static_cast<float>(totalPerSecond * paid * 60.0);
    offer.research = static_cast<float>(totalResearchPerSecond * paid * 60.0);
    const int whole = static_cast<int>(paid);
    offer.hours = whole / 60;
    offer.minutes = whole % 60;
    panelShown = true;
}

std::string OfflineBonus::Message() {
    return Lead() + "<color=white>" + HoursAndMinutes(offer.hours, offer.minutes) + "</color>";
}

void OfflineBonus::Claim() {
    // Claiming clears panelShown, so a second call pays nothing and the next save may refresh the
    // time again.
    if (!panelShown) return;
    totalOfflineMoney += offer.money;
    GameManagerClasses::AddMoney(offer.money);
    GameManagerClasses::AddResearchPoints(offer.research);
    panelShown = false;
    offer = {};
    ++revision;
}

// The cast applies to the difference before the division, which is then in whole numbers: a cap of
// 40 gives 10 / 5 = level 2.
int32_t OfflineBonus::GetCurrentUpgradeLevel() { return static_cast<int32_t>(maxMinutes - kLeastMinutes) / 5; }

std::string OfflineBonus::GetMaxTimeFormatedString() {
    const int whole = static_cast<int>(maxMinutes);
    return HoursAndMinutes(whole / 60, whole % 60);
}

void OfflineBonus::Upgrade() { maxMinutes += 5.0f; }

// Changes the class-wide values as well as returning them. The rates are summed from zero at each
// save, even while a waiting offer holds the time back.
OfflineBonus::SaveState OfflineBonus::SaveState::Take(const SaveContext&) {
    if (!OfflineBonus::panelShown) OfflineBonus::lastOnlineTime = engine::Device::Now();
    OfflineBonus::totalPerSecond = OfflineBonus::totalResearchPerSecond = 0.0f;
    for (const engine::Ref<PObject_Base>& ref : GameManager::GameBuildings) {
        PObject_Base* building = ref.Get();
        if (!building) continue;
        if (auto* node = dynamic_cast<GenericEnergyTechnology*>(building); node && typeid(*node) != typeid(ElectricCentral)) {
            // Only connections in use earn: 3 outputs with 1 free and 10 per tick give 20, which
            // the 0.05 below turns into 1 per second.
            const int used = node->GetMaxOutputConnections() - node->GetAvaliableOutputCount();
            const float out = node->GetOutputPerTick() * static_cast<float>(used);
            if (out != 0.0f) {
                OfflineBonus::totalPerSecond += out;
            } else if (dynamic_cast<SolarTechnology*>(node)) {
                // A solar building whose output is 0 at the moment of saving still earns, at the
                // production rate for its level, or for Small when it has no record.
                const SO_Build* record = node->BuildRecord();
                const auto level = record ? record->Level : GameManager::BuildLevel::Small;
                OfflineBonus::totalPerSecond +=
                    GameManager::GetProductionPerSecond(GameManager::EnergyType::Solar, level) * static_cast<float>(used);
            }
        } else if (typeid(*building) == typeid(GenericResearch)) {
            OfflineBonus::totalResearchPerSecond += static_cast<GenericResearch*>(building)->capacity;
        }
    }
    OfflineBonus::totalPerSecond *= 0.05f;
    OfflineBonus::totalResearchPerSecond *= 0.05f;

    return {OfflineBonus::lastOnlineTime, OfflineBonus::totalOfflineMoney, OfflineBonus::totalPerSecond, OfflineBonus::totalResearchPerSecond, OfflineBonus::maxMinutes};
}

void OfflineBonus::SaveState::Give(const SaveContext&) const {
    constexpr float kHuge = 3.0e38f;
    OfflineBonus::lastOnlineTime = lastOnlineTime;
    OfflineBonus::totalOfflineMoney = Sound("total paid", totalOfflineMoney, 0.0f, kHuge, 0.0f);
    OfflineBonus::totalPerSecond = Sound("money rate", totalPerSecond, 0.0f, kHuge, 0.0f);
    OfflineBonus::totalResearchPerSecond = Sound("research rate", totalResearchPerSecond, 0.0f, kHuge, 0.0f);
    OfflineBonus::maxMinutes =
        Sound("cap", maxMinutes, kLeastMinutes, kLeastMinutes + 5.0f * kMostUpgrades, kLeastMinutes);
    // Must come last, as it reads the time, rates and cap restored above.
    OfflineBonus::Evaluate();
}
