// The bonus paid for the time the player was away.
#pragma once

#include <cstdint>
#include <string>

class OfflineBonus {
public:
    // All money ever credited by claimed bonuses.
    static float totalOfflineMoney;

    static void ResetStatics();

    // The scene's offline bonus, which the build menu's upgrade extends; none until the offline-bonus
    // work puts it in the game scene (the menu then shows its entry locked).
    static OfflineBonus* Find() { return nullptr; }
    int32_t GetCurrentUpgradeLevel() const { return 0; }
    std::string GetMaxTimeFormatedString() const { return {}; }
    void Upgrade() {}
};
