#include "persistence/OfflineBonus.h"

#include "platform/Engine.h"

float OfflineBonus::totalOfflineMoney = 0.0f;

void OfflineBonus::ResetStatics() { totalOfflineMoney = 0.0f; }
VI_STATIC_RESET(OfflineBonus::ResetStatics);
