#include "persistence/OfflineBonus.h"

float OfflineBonus::totalOfflineMoney = 0.0f;

void OfflineBonus::ResetStatics() { totalOfflineMoney = 0.0f; }
