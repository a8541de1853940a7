// The bonus paid for the time the player was away. The bonus work gives it its panel; the save file
// already keeps what it needs: when the game was last saved and the rates it pays, worked out at each save
// from 5 % of the buildings' output.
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

    // The scene's offline bonus, which the build menu's upgrade extends; none until the offline-bonus
    // work puts it in the game scene (the menu then shows its entry locked).
    static OfflineBonus* Find() { return nullptr; }
    int32_t GetCurrentUpgradeLevel() const { return 0; }
    std::string GetMaxTimeFormatedString() const { return {}; }
    void Upgrade() {}
};
