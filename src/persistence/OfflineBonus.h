// The bonus paid for the time the player was away.
#pragma once

class OfflineBonus {
public:
    // All money ever credited by claimed bonuses.
    static float totalOfflineMoney;

    static void ResetStatics();
};
