// The bonus paid for the time the player was away. Each save works out the rates it pays (5 % of the
// buildings' output per tick, every energy node but the centrals counted, so energy that passes a
// transformer counts again there) and keeps them with the time of the save; at the next start the time away,
// at least a minute and at most maxMinutes (30, and 5 more per offline-bonus upgrade), is offered on a panel
// (ui/OfflineBonusWindow) until the player claims it. A bonus left unclaimed is lost, but the time of the
// save is not refreshed while one waits, so the next start offers it again from that older time.
#pragma once

#include <cstdint>
#include <vector>

#include <string>

#include "platform/Device.h"
#include "persistence/SaveChecks.h"

struct SaveContext;

class OfflineBonus {
public:
    // All money ever credited by claimed bonuses.
    static float totalOfflineMoney;
    // When the game was last saved with no bonus waiting; year 1 (the smallest date) means never.
    static engine::Device::LocalDateTime lastOnlineTime;
    static float maxMinutes;              // the cap on the time paid for
    static float totalPerSecond;          // money per second paid while away
    static float totalResearchPerSecond;  // research points per second paid while away
    static bool panelShown;               // a bonus waits to be claimed

    static bool NeverOnline() { return lastOnlineTime.year <= 1; }

    // The bonus on offer, worked out at start-up and again once the save's record is read.
    struct Offer {
        float money = 0.0f;
        float research = 0.0f;
        int hours = 0, minutes = 0;  // the time paid for
    };
    static Offer offer;
    // Grows each time the offer is worked out again: the panel refreshes when it changes.
    static int revision;

    // Works out the offer from the record and the device's clock; panelShown says whether there is one.
    static void Evaluate();
    // The panel's message in the current language: "Your buildings kept working for <color=white>0h and
    // 10min</color>".
    static std::string Message();
    // Pays the offer (money, research, and totalOfflineMoney) and closes it; nothing without one.
    static void Claim();

    // The offline record (24 bytes). Taking it works out the rates first, and the time unless a bonus waits.
    struct SaveState {
        engine::Device::LocalDateTime lastOnlineTime{};
        float totalOfflineMoney = 0.0f;
        float totalPerSecond = 0.0f;
        float totalResearchPerSecond = 0.0f;
        float maxMinutes = 30.0f;

        template <class V>
        static void SaveRecord(V& v) {
            v.NeverDate("lastOnlineTime", &SaveState::lastOnlineTime);
            v.Float("totalOfflineMoney", &SaveState::totalOfflineMoney, {SaveChecks::NotNegative});
            v.Float("totalPerSecond", &SaveState::totalPerSecond, {SaveChecks::NotNegative});
            v.Float("totalResearchPerSecond", &SaveState::totalResearchPerSecond, {SaveChecks::NotNegative});
            v.Float("maxMinutes", &SaveState::maxMinutes, {SaveChecks::NotNegative});
        }
        static SaveState Take(const SaveContext&);
        void Give(const SaveContext&) const;
    };

    static void ResetStatics();

    // The build menu's offline-bonus upgrade: its level ((maxMinutes - 30) / 5), the cap as "0h and 30min"
    // in the current language, and one purchase (5 minutes more).
    static int32_t GetCurrentUpgradeLevel();
    static std::string GetMaxTimeFormatedString();
    static void Upgrade();

    // The cap a save may hold: from 30 minutes up to this many upgrades (each doubles the price: far more
    // than money can buy).
    static constexpr int kMostUpgrades = 200;
};
